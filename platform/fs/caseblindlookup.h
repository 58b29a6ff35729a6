// CaseBlindLookup: one component of a Windows name found in a Linux folder.
//
// once(folder, name): the exact name first, else the first entry in byte
//   order equal to it but for letter case (wildcard.h's caseBlindEqual), as
//   read by the one directory reader (directoryreader.h). With `linksToo`, a
//   symbolic link whose target does not exist (yet) counts as found, as
//   Other. Still nothing: a name of the form BASE~N[.EXT] is taken as the
//   8.3 alias of a long name of the folder, as shortname.h works it out
//   ("PROGRA~1" finds "Program Files").
// name(folder, name): as Windows finds a component:
//   - once(); not found and ending in spaces or dots: once more without
//     them, which do not belong to a Windows name (a name not found is kept
//     without them);
//   - a name that is not valid UTF-8 (one of the suite's 8-bit texts) and
//     whose bytes name nothing: the same again with the name read as
//     Windows-1252 spelt in UTF-8 ("RELAT\xD3RIOS" finds "RELATÓRIOS"; a name
//     to be created takes that spelling).
//
// What is found: Directory, File (a regular file, links followed), Other (a
// FIFO, socket, device, or with `linksToo` a dangling link), Missing, or
// Error with the errno of a probe that failed otherwise than ENOENT, or of a
// folder that cannot be listed for the case-blind search (the folder is not
// taken to hold nothing: `cause` names it and the fix, directoryreader.h).
#pragma once

#include <string>

namespace quorin::fs {

class CaseBlindLookup {
public:
    enum class Found { Directory, File, Other, Missing, Error };

    struct Result {
        Found kind = Found::Missing;
        std::string name;  // as found on disk, or as it is to be written
        int error = 0;     // errno for Found::Error
        std::string cause; // for Found::Error: the folder that cannot be listed,
                           // and the fix ("the folder F cannot be listed (...)")
    };

    static Result once(const std::string &folder, const std::string &name, bool linksToo = false);
    static Result name(const std::string &folder, const std::string &name);
};

} // namespace quorin::fs
