// The spool lookup: which directory holds the spool files, entering it, and
// the last spool file there.
//
//   LocalizaSpool(form)   the whole lookup: spoolDirectoryText(); the file
//                         list "FL1" on the main form (showing the start-up
//                         directory); enterDirectory(); lastSpoolFile(); the
//                         list taken off again. When entering fails, the list
//                         stays on the form (it shows after the error box).
//   spoolDirectoryText()  "C:\"; "C:\RODEDOROD\" when that directory exists;
//                         the first line of "C:\QuoRin.txt" when that exists
//                         and is a regular file (the pointer file wins; a
//                         FIFO or a device of that name counts as absent).
//   enterDirectory(text)  the directory rules below; afterwards the process's
//                         current directory is the spool directory.
//   lastSpoolFile()       the last "Tmp*.IMP" of the current directory by the
//                         listing rules of platform/fs/directorylisting.h,
//                         exactly as stored; none when there is none.
//
// Pointer file line (pointerLine): every byte from the start up to, not
// including, the first CR (13) or Ctrl-Z (26), or to the end of the file. LF
// is content; nothing is trimmed; any length; the rest of the file is never
// read. The file is opened read-only and shared for reading
// (platform/fs/inputfile.h): a writer holding a write lock makes it fail with
// EInOutError 32; open and read failures raise EInOutError with their code.
//
// Directory rules (enterDirectory):
//   - the text is a Windows name read once (platform/fs/windowspath.h): it
//     ends at its first NUL, as every Windows name does, so a line padded
//     with NULs names what comes before them;
//   - an empty text (or one that starts with a NUL) changes nothing;
//   - otherwise the name is entered by the path rules of
//     platform/fs/filesystem.h (drive or "\\server\share" prefix, absolute or
//     relative, final backslash ignored);
//   - when its last component names an existing file, or contains * or ?, the
//     directory is the part before that component;
//   - the directory is entered (process's current directory, drive's current
//     directory). Failure: EInOutError 2 "File not found" (the directory is
//     missing), 3 "Invalid filename" (a folder on the way is missing, or not
//     a folder), 5 "File access denied", "I/O error %d" for the others.
#pragma once

#include "app/core/jobform.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

inline constexpr std::size_t PointerLineMax = 32767;

std::optional<std::string> LocalizaSpool(JobForm &form);
std::string spoolDirectoryText();
void enterDirectory(std::string_view text);
std::optional<std::string> lastSpoolFile();

// The first line of a file by the pointer-file rule above.
std::string pointerLine(const std::string &linuxPath);

} // namespace quorin
