// The DOS attributes of a file, as Samba and the Windows-compatibility layers
// keep them in the extended attribute "user.DOSATTRIB".
//
// The value is a text part, ended by a NUL when a binary part follows:
//   - text: the attributes as "0x" and hex digits, e.g. "0x22" (hidden |
//     archive). Leading blanks are skipped, the digits end at the first byte
//     that is no hex digit; no "0x", no digits or more than 32 bits: no
//     attributes from the text. Samba's current versions leave it empty.
//   - binary: Samba's NDR layout, little-endian and aligned from the head
//     of the value: after the NUL, padding to an even offset, the version as
//     uint16 twice (the version, then the union's discriminant), padding to
//     a multiple of four, then for versions 3, 4 and 5 the uint32 valid flags
//     and the uint32 attributes (after them come sizes and times, which are
//     not needed here). The attributes count when bit 0x1 of the valid flags
//     (attributes valid) is set. E.g. Samba's version 5 for a hidden archive
//     file: 00 | 00 | 05 00 05 00 | 00 00 | 01 00 00 00 22 00 00 00 | times.
// The binary attributes win when the block has them; otherwise the text's
// count; otherwise the file has none. A file without the attribute, or whose
// attribute cannot be read (no xattr support, access refused, ...), is a
// plain file.
//
// Listings leave out files with the hidden (0x2) or system (0x4) bit;
// read-only (0x1) and archive (0x20) files are listed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::fs {

enum DosAttribute : std::uint32_t {
    DosReadOnly = 0x1,
    DosHidden = 0x2,
    DosSystem = 0x4,
    DosDirectory = 0x10,
    DosArchive = 0x20,
};

inline constexpr const char *kDosAttribXattr = "user.DOSATTRIB";
// The binary part's valid flag for the attributes.
inline constexpr std::uint32_t DosValidAttrib = 0x1;

// The attributes the value holds by the rules above; nullopt when neither
// part gives them.
std::optional<std::uint32_t> parseDosAttrib(std::string_view value);

// The file's attributes from its xattr (through os()); 0 when absent or
// unreadable.
std::uint32_t dosAttributes(const std::string &linuxPath);

// True when the hidden or system bit is set.
bool isHiddenOrSystem(const std::string &linuxPath);

} // namespace quorin::fs
