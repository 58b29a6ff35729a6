// FileSystem: Windows names on a Linux file system.
//
// The program speaks of Windows names ("C:\QuoRin.txt", "C:\RODEDOROD\",
// "LPT1", "\\SERVER\SHARE\x"). This layer maps them onto Linux paths, keeps
// the current drive and one current directory per drive, and enters
// directories. All system calls go through os() (os.h).
//
// The drive map (drivemap.h) says where drives, devices and shares are;
// every name is read once by WindowsPath::classify (windowspath.h), which
// decides the errors a name carries whatever it names; components are found
// case-blind (caseblindlookup.h). This class keeps the current folders.
//
// Path rules (toLinuxPath, fileExists, directoryExists, setCurrentDirectory)
//   - The name's own error (windowspath.h: 3, 53, 67, 123, and 2 or 3 for
//     a namespace name that is nothing) is raised first; a device in the
//     namespace ("\\.\LPT1") is no path: 3.
//   - "X:" (also "\\.\X:\", "\\?\X:\") selects drive X; "\\server\share"
//     selects a share through the map (unknown drive or share: EInOutError
//     3). Neither: the current drive or share.
//   - The rest is absolute when it starts with "\" or "/" (both are
//     separators), else relative to that drive's current directory; an empty
//     rest is that directory. Repeated separators count as one; a final one
//     changes nothing. "." stays, ".." goes up but never above the root.
//   - Each component is looked up by CaseBlindLookup::name; one that is not
//     found is kept as written, an 8-bit one in its UTF-8 spelling, and the
//     components after it without their trailing spaces and dots.
//   - Symbolic links inside a drive are followed by the system.
//
// Start-up state
//   The current drive is the one whose target (canonical) is the longest
//   prefix of the process's current directory; on a tie (c: and z: both at
//   "/" by default) the first letter in alphabetical order wins, so
//   /home/ana is C:\home\ana. That drive's current directory is the rest of
//   the path; every other drive starts at its root. When no drive holds the
//   start-up directory, relative names resolve against the Linux directory
//   itself and currentDirectory() returns it unchanged until a directory is
//   entered.
//
// Error codes of setCurrentDirectory (and toLinuxPath, where noted)
//   the name's own error (windowspath.h)        (toLinuxPath too)
//   unknown drive or share                   3  (toLinuxPath too)
//   drive whose target is missing           21  "I/O error 21" (not ready)
//   a folder on the way is missing           3  "Invalid filename"
//   the directory itself is missing          2  "File not found"
//   a folder on the way, or the name, is a file  3
//   access refused                           5  "File access denied"
//   a folder on the way that cannot be listed  the errno table (5 when it
//     may not be listed; toLinuxPath too), with the folder and the fix as
//     its cause (directoryreader.h); a last part in such a folder is kept
//     as written by toLinuxPath (it may be made there)
//   anything else                            the errno table (inouterror.h)
// An unknown drive's error and a missing drive target's carry the map's own
// account of it as their cause (drivemap.h: whyNoDrive, whyDriveUnreachable),
// which names the map, the link and its target.
//
// fileExists/directoryExists never throw: any failure, an unknown drive or
// an invalid name included, is simply "does not exist". Only a regular file
// (links followed) is a file: a FIFO, a socket or a device under a name is no
// file, as no such thing can stand in a Windows folder.
#pragma once

#include "drivemap.h"
#include "windowspath.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::fs {

class FileSystem {
public:
    // Process-wide: the current folders on the map in use
    // (DriveMap::current()). When that map changes (a test installs its own)
    // they start afresh from the process's current directory.
    static FileSystem &instance();

    // The Linux path for a Windows name (case-blind lookup as above); the
    // path need not exist. Throws EInOutError with the name's error, 3 for
    // an unknown drive or share, or the error of a folder on the way that
    // cannot be listed.
    std::string toLinuxPath(std::string_view winName) const;
    std::string toLinuxPath(const WindowsPath &name) const;
    // An existing regular file (links followed).
    bool fileExists(std::string_view winName) const;
    bool directoryExists(std::string_view winName) const;
    // Enters the directory: the process's current directory follows, the
    // drive becomes current and keeps the directory as its current one.
    void setCurrentDirectory(std::string_view winName);
    // Windows form of the current directory: "C:\", "C:\RODEDOROD",
    // "\\SERVER\SHARE\x" (names with their letter case as found on disk).
    std::string currentDirectory() const;

    // The map the current folders are kept on.
    const DriveMap &map() const noexcept { return m_map; }

    ~FileSystem();
    FileSystem(const FileSystem &) = delete;
    FileSystem &operator=(const FileSystem &) = delete;

private:
    explicit FileSystem(const DriveMap &map);
    struct Private;
    struct Resolved;
    Resolved resolve(const WindowsPath &name) const;
    void enter(const Resolved &r);
    void initCurrent();

    const DriveMap &m_map;
    std::unique_ptr<Private> d;
};

} // namespace quorin::fs
