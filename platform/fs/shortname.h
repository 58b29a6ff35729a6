// ShortName: the 8.3 alias ("PROGRA~1") Windows gives a long name, and the
// long name in a folder that such an alias stands for.
//
// Linux keeps no aliases, so they are worked out from the folder's names as
// Windows generates them when a file is created (NTFS's default):
//   - a name that is a valid 8.3 name already (1 to 8 characters, at most
//     one dot and then 1 to 3, all of them valid in 8.3 names, letter case
//     aside) has no alias;
//   - otherwise the alias is made of the name's characters uppercased, with
//     blanks and all dots but the last removed (leading dots too), the
//     characters  + , ; = [ ]  and every non-ASCII character (one per UTF-8
//     sequence; Windows would try the OEM code page first) turned into "_":
//     the first 6 characters before the last dot, "~N", then a dot and the
//     first 3 after it when there are any ("Program Files" -> PROGRA~1,
//     "index.html" -> INDEX~1.HTM, "Relatório mensal.txt" -> RELAT_~1.TXT);
//   - N counts the names of the folder that share the same 6 + 3 characters.
//     Windows numbers them in the order they were created, ~1 to ~4, and
//     from the fifth on uses a different form (two characters, four hex
//     digits of a hash of the name, ~1). Linux records no creation order a
//     program can rely on, so the names sharing the stem are numbered ~1 to
//     ~4 in byte order of their names ("Program Files" before
//     "Program Files (x86)", as a system installs them), a number passed
//     over when a name of the folder is that alias already (Windows does not
//     give an alias twice). The hashed form and ~5 onwards are not built:
//     such an alias resolves to nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorin::fs {

class ShortName {
public:
    // The alias's stem: its 6 + 3 characters as "PROGRA" / "" or "INDEX" /
    // "HTM"; nullopt when the name is an 8.3 name itself.
    struct Stem {
        std::string base;
        std::string extension;
        bool operator==(const Stem &) const = default;
    };
    static std::optional<Stem> stemOf(const std::string &longName);

    // The alias of `longName` among `names` (the folder's names, the long
    // name among them), or nullopt when it has none or it would be past ~4.
    static std::optional<std::string> aliasOf(const std::string &longName,
                                              const std::vector<std::string> &names);

    // The name among `names` whose alias is `alias` (letter case aside), or
    // nullopt. `alias` must have the form BASE~N[.EXT].
    static std::optional<std::string> resolve(const std::string &alias,
                                              const std::vector<std::string> &names);
};

} // namespace quorin::fs
