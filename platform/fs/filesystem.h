// FileSystem: Windows names on a Linux file system.
//
// The program speaks of Windows names ("C:\QuoRin.txt", "C:\RODEDOROD\",
// "LPT1", "\\SERVER\SHARE\x"). This layer maps them onto Linux paths, keeps
// the current drive and one current directory per drive, and enters
// directories. All system calls go through os() (os.h).
//
// Drive and device map
//   A folder of symbolic links, read once per run (reset() reads it again):
//     $QUORIN_DOSDEVICES when set (even when it does not exist: then no
//     drive is mapped), else $WINEPREFIX/dosdevices when that exists, else
//     ~/.wine/dosdevices when that exists, else the built-in defaults.
//   Link names: drive letters with a colon ("c:"), device names ("lpt1",
//   "com1", "prn", "aux", "nul", "con"), and shares as unc/SERVER/SHARE
//   (a folder "unc" with one folder per server holding a link, or a folder,
//   per share). Names are matched case-blind; when two fold together the
//   first in byte order wins. Relative link targets are taken relative to
//   the folder holding the link.
//   Built-in defaults: z: -> /, c: -> /, lptN -> /dev/lp(N-1),
//   comN -> /dev/ttyS(N-1), prn -> lpt1, aux -> com1, nul -> /dev/null,
//   con -> /dev/tty. With a folder in use, its drives are the only drives;
//   a device name the folder lacks still falls back to its default (prn and
//   aux follow the folder's lpt1 and com1).
//
// Path rules (toLinuxPath, fileExists, directoryExists, setCurrentDirectory)
//   - "X:" selects drive X; "\\server\share" selects a share through the map
//     (unknown drive or share: EInOutError 3; a server "." or ".." is a bad
//     network path, 53, a share "." or "..", a bad network name, 67, so no
//     name ever climbs out of the map). Neither: the current drive.
//   - The rest is absolute when it starts with "\" or "/" (both are
//     separators), else relative to that drive's current directory; an empty
//     rest is that directory. Repeated separators count as one; a final one
//     changes nothing. "." stays, ".." goes up but never above the root.
//   - Each component is looked up case-blind: the exact name first, else the
//     entry equal to it but for letter case (several: the first in byte
//     order). As on Windows, a component that is found by neither way and
//     ends in spaces or dots is looked up once more without them. A component
//     that is not valid UTF-8 (a name from the suite's 8-bit files) and whose
//     bytes name nothing is then looked up as Windows-1252 text spelt in
//     UTF-8 ("RELAT\xD3RIOS" finds "RELATÓRIOS"). A component that is not
//     found is kept as written, an 8-bit one in its UTF-8 spelling.
//   - A component holding a control byte (1-31) or one of < > : " | * ? is
//     not a valid Windows name: EInOutError 123 ("I/O error 123").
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
//   unknown drive or share                   3  (toLinuxPath too)
//   invalid character in a name            123  (toLinuxPath too)
//   drive whose target is missing           21  "I/O error 21" (not ready)
//   a folder on the way is missing           3  "Invalid filename"
//   the directory itself is missing          2  "File not found"
//   a folder on the way, or the name, is a file  3
//   access refused                           5  "File access denied"
//   anything else                            the errno table (inouterror.h)
//
// fileExists/directoryExists never throw: any failure, an unknown drive or
// an invalid name included, is simply "does not exist". Only a regular file
// (links followed) is a file: a FIFO, a socket or a device under a name is no
// file, as no such thing can stand in a Windows folder.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::fs {

class FileSystem {
public:
    // Process-wide; the drive map is read on first use.
    static FileSystem &instance();
    // Tests: forgets the map and the current drives; the next instance()
    // reads the environment again and starts from the process's current
    // directory.
    static void reset();

    // The Linux path for a Windows name (case-blind lookup as above); the
    // path need not exist. Throws EInOutError 3 for an unknown drive or
    // share, 123 for an invalid name.
    std::string toLinuxPath(std::string_view winName) const;
    // An existing regular file (links followed).
    bool fileExists(std::string_view winName) const;
    bool directoryExists(std::string_view winName) const;
    // Enters the directory: the process's current directory follows, the
    // drive becomes current and keeps the directory as its current one.
    void setCurrentDirectory(std::string_view winName);
    // Windows form of the current directory: "C:\", "C:\RODEDOROD",
    // "\\SERVER\SHARE\x" (names with their letter case as found on disk).
    std::string currentDirectory() const;

    // A name that stands for a DOS device (windowsname.h: "LPT1", "lpt1:",
    // "LPT1.", "\\.\LPT1", "C:\SAIDA\LPT1.txt", ...) -> the Linux path the map
    // or the defaults give that device; nullopt when it names no device.
    std::optional<std::string> deviceTarget(std::string_view name) const;
    // The map's unc/SERVER/SHARE (case-blind): the link's target (also when
    // that target does not exist yet: a file to be created), or the folder
    // itself; nullopt when the map has no such share.
    std::optional<std::string> uncTarget(std::string_view server, std::string_view share) const;

    // The folder the map was read from; empty for the built-in defaults.
    const std::string &mapFolder() const { return m_mapFolder; }

    ~FileSystem();
    FileSystem(const FileSystem &) = delete;
    FileSystem &operator=(const FileSystem &) = delete;

private:
    FileSystem();
    struct Private;
    struct Resolved;
    Resolved resolve(std::string_view winName) const;
    void readMap();
    void initCurrent();

    std::unique_ptr<Private> d;
    std::string m_mapFolder;
};

} // namespace quorin::fs
