// Listing a directory the way the file-list control shows it.
//
// Listed: the entries of the directory itself (no subdirectories searched)
//   - whose name matches the mask (wildcard.h: case-blind, * and ?),
//   - that are plain files: regular files, or symbolic links to regular files
//     (directories, links to directories, dangling links, devices, FIFOs and
//     sockets are left out),
//   - whose user.DOSATTRIB has neither the hidden nor the system bit
//     (dosattrib.h); read-only files are listed.
// Each name is bare and exactly as stored (bytes and letter case unchanged).
//
// Order (compareNames): the system's collation of the current locale
// (QCollator on QLocale(), case-insensitive, numeric mode off), so digits are
// characters: "Tmp9.IMP" comes after "Tmp10.IMP", "TMP002.IMP" after
// "tmp001.imp". Names that collate equal (they differ only in letter case, or
// in bytes the collation ignores) are ordered by their bytes, so the order is
// total and stable. Names are decoded as UTF-8 for the collation (invalid
// bytes collate as U+FFFD; the byte tie-break still tells them apart).
//
// Two entry points:
//   listFiles  the whole sorted list (for a list control showing "*.*");
//   lastFile   the last name of that order in one pass over the directory,
//              keeping only the best name so far: memory does not grow with
//              the number of entries, nothing is sorted, and the type and
//              attribute checks run only for a name that beats the best.
// Both throw EInOutError (errno table of inouterror.h) when the directory
// cannot be opened or read. All calls go through os() (os.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::fs {

std::vector<std::string> listFiles(const std::string &linuxDir, std::string_view mask);
std::optional<std::string> lastFile(const std::string &linuxDir, std::string_view mask);

// <0, 0, >0 by the listing order above (0 only for identical bytes).
int compareNames(std::string_view a, std::string_view b);

} // namespace quorin::fs
