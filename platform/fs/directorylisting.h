// Listing a directory the way the file-list control shows it.
//
// Listed: the entries of the directory itself (no subdirectories searched)
//   - whose name Windows can spell (windowsname.h: no control byte, none of
//     < > : " | * ? \); other names cannot exist in a Windows folder and are
//     never listed, so a name that is listed can always be opened again;
//   - whose name matches the mask (wildcard.h: case-blind, * and ?),
//   - that are plain files: regular files, or symbolic links to regular files
//     (directories, links to directories, dangling links, devices, FIFOs and
//     sockets are left out),
//   - whose user.DOSATTRIB has neither the hidden nor the system bit
//     (dosattrib.h); read-only files are listed.
// Each name is bare and exactly as stored (bytes and letter case unchanged).
//
// Order (compareNames): case-blind alphabetical order with digits compared as
// characters, "Tmp9.IMP" after "Tmp10.IMP", "TMP002.IMP" after "tmp001.imp";
// a word sort, as a sorted list box orders its items:
//   - hyphens and apostrophes ("-", "'") are passed over, so "Tmp-9.IMP"
//     sorts after "Tmp5.IMP" and "Tmp'1.IMP" beside "Tmp1.IMP"; only names
//     equal without them are ordered by them (as by the collation below);
//     every other punctuation mark sorts as the collation places it;
//   - the collation of the current locale (QCollator, case-insensitive,
//     numeric mode off); under a locale that has no collation of its own
//     ("C", "POSIX", or none set, as services and many launchers run), the
//     root collation of the Unicode collation algorithm, never code-point
//     order, so "Tmpé.IMP" sorts before "Tmpf.IMP" and "Tmp_1.IMP" before
//     "Tmp1.IMP" whatever the environment;
//   - a name is read as UTF-8 when it is valid UTF-8, else as Windows-1252
//     (platform/rtl/ansitext.h), as the names are shown, so it sorts where
//     its letters belong;
//   - names that collate equal (they differ only in letter case, or in what
//     the collation ignores) are ordered by their bytes, so the order is total.
//
// Two entry points:
//   listFiles  the whole sorted list (for a list control showing "*.*");
//   lastFile   the last name of that order in one pass over the directory.
//              Each entry costs the same whatever the order the directory
//              lists them in: its sort key is made once and compared by bytes,
//              a handful of the best names are kept (no list of the whole
//              directory), and the type and attribute checks run only for
//              those, at the end, best first. Should all of them fail the
//              checks, the directory is read once more with the checks on
//              every name that could win.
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
