// The DOS attributes of a file, as Samba and the Windows-compatibility layers
// keep them in the extended attribute "user.DOSATTRIB".
//
// Its value starts with the attributes as text: "0x" and hex digits, e.g.
// "0x22" (hidden | archive). Newer Samba versions follow that text with a NUL
// and a binary block, which is ignored. The parse is forgiving: leading
// blanks are skipped, the digits end at the first non-hex byte; a value that
// does not start that way, has no digits or does not fit in 32 bits counts as
// no attribute at all. A file without the attribute, or whose attribute
// cannot be read (no xattr support, access refused, ...), is a plain file.
//
// Listings leave out files with the hidden (0x2) or system (0x4) bit;
// read-only (0x1) and archive (0x20) files are listed.
#pragma once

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

// Parses the attribute's value; nullopt when it is not in the form above.
std::optional<std::uint32_t> parseDosAttrib(std::string_view value);

// The file's attributes from its xattr (through os()); 0 when absent or
// unreadable.
std::uint32_t dosAttributes(const std::string &linuxPath);

// True when the hidden or system bit is set.
bool isHiddenOrSystem(const std::string &linuxPath);

} // namespace quorin::fs
