// DriveMap: which Linux places the Windows drives, devices and shares are.
//
// A folder of symbolic links:
//   - drive letters with a colon ("c:", "D:") -> the drive's root folder;
//   - device names ("lpt1", "com1", "prn", "aux", "nul", "con") -> the
//     device (or a file, a FIFO, a socket);
//   - unc/SERVER/SHARE (a folder "unc" with one folder per server holding a
//     link, or a folder, per share) -> a shared folder, or the file or device
//     a shared printer stands for.
// Names are matched case-blind; when two fold together the first in byte
// order wins. Relative link targets are taken relative to the folder holding
// the link. With a folder in use, its drives are the only drives; a device
// name the folder lacks still falls back to its built-in default (prn and
// aux follow the folder's lpt1 and com1).
// Built-in defaults (no folder): c: -> /, z: -> /, lptN -> /dev/lp(N-1),
// comN -> /dev/ttyS(N-1), prn -> lpt1, aux -> com1, nul -> /dev/null,
// con -> /dev/tty.
//
// Where the folder is (Places, first that applies):
//   1. $QUORIN_DOSDEVICES when set, even when it does not exist (then no
//      drive is mapped);
//   2. $WINEPREFIX/dosdevices when that folder exists;
//   3. ~/.wine/dosdevices when that folder exists;
//   4. the system-wide /etc/quorin/dosdevices when that folder exists, so one
//      map set up by the administrator serves every user without a map of
//      their own;
//   5. the built-in defaults.
// A relative $QUORIN_DOSDEVICES or $WINEPREFIX is taken against the folder
// the program started in, once, when the map is read (before the file layer
// enters any folder).
//
// What the map says about itself, for an administrator (standard error, an
// error's detail, the program's diagnosis):
//   - warnings(): a map folder that hides another one further down the
//     places (~/.wine/dosdevices hiding /etc/quorin/dosdevices), a map
//     folder that is missing or cannot be read (no drive is then mapped);
//   - whyNoDrive(X): why the map has no drive X (the folder cannot be read,
//     has no link "x:", or no folder is in use);
//   - whyDriveUnreachable(X): drive X's link, its target and the system's
//     text for reaching that target.
//
// current() is the map in use: the one read from the environment at first
// use, unless a test has put its own in front with ScopedOverride<DriveMap>
// (platform/rtl/scopedoverride.h); the current folders (filesystem.h) start
// afresh whenever the map in use changes.
//
//   DriveMap map(DriveMap::Places{.quorinDosdevices = "/tmp/t/map"});
//   ScopedOverride<DriveMap> use(map);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::fs {

class DriveMap {
public:
    struct Places {
        std::optional<std::string> quorinDosdevices; // $QUORIN_DOSDEVICES
        std::optional<std::string> winePrefix;       // $WINEPREFIX
        std::optional<std::string> home;             // $HOME
        std::string systemFolder = "/etc/quorin/dosdevices";

        // The environment's values (empty ones unset), relative ones taken
        // against the current folder.
        static Places fromEnvironment();
        // The folder the map comes from, nullopt for the built-ins.
        std::optional<std::string> folder() const;

        // One of the places above, in their order.
        struct Candidate {
            std::string name;                  // "$QUORIN_DOSDEVICES", "~/.wine/dosdevices", ...
            std::optional<std::string> folder; // none when its variable is not set
            bool exists = false;               // the folder is a folder
            bool wins = false;                 // the map comes from it
        };
        std::vector<Candidate> candidates() const;
    };

    struct Share {
        std::string server, share; // as spelt in the map
        std::string root;          // the link's target, or the folder itself
    };

    explicit DriveMap(const Places &places);
    static DriveMap &current();

    // The folder the map was read from; empty for the built-in defaults.
    const std::string &folder() const noexcept { return m_folder; }
    // The places tried, the one in use marked.
    const std::vector<Places::Candidate> &candidates() const noexcept { return m_candidates; }
    // The system's error when the folder could not be listed (0: it was).
    int readError() const noexcept { return m_readError; }
    // The map entry that makes drive X ("c:" in the folder), as spelt there;
    // empty for a built-in drive or one the map lacks.
    std::string driveEntry(char letter) const;

    // Sentences for an administrator, as described above (no final period).
    std::vector<std::string> warnings() const;
    std::string whyNoDrive(char letter) const;
    std::string whyDriveUnreachable(char letter) const;
    // 'a'..'z' -> the drive's root, as the link gives it (resolved when it
    // exists); the same resolved for prefix tests.
    const std::map<char, std::string> &drives() const noexcept { return m_drives; }
    const std::map<char, std::string> &canonicalRoots() const noexcept { return m_canonicalRoots; }
    // A reserved device name in lower case ("lpt1") -> the map's target for
    // it, the link's own text made absolute (not followed); nullopt for
    // other names.
    std::optional<std::string> device(std::string_view reservedName) const;
    // Every reserved device name ("aux", "com1", ...) -> its target, as
    // device() gives it.
    const std::map<std::string, std::string> &devices() const noexcept { return m_devices; }
    // Whether the map's folder has a link (or file) for the device itself,
    // rather than the built-in default.
    bool mapsDevice(std::string_view reservedName) const;
    // The map's unc/SERVER/SHARE (case-blind): the link's target (also when it
    // does not exist yet: a file to be created), or the folder itself;
    // nullopt when the map has no such share.
    std::optional<Share> share(std::string_view server, std::string_view share) const;

private:
    std::string folderProblem() const;

    std::string m_folder;
    std::vector<Places::Candidate> m_candidates;
    int m_readError = 0;
    std::map<char, std::string> m_driveEntries;         // 'c' -> "c:"
    std::map<std::string, std::string> m_deviceEntries; // "lpt1" -> "LPT1"
    std::map<char, std::string> m_drives;
    std::map<char, std::string> m_canonicalRoots;
    std::map<std::string, std::string> m_devices;
    mutable std::map<std::string, std::optional<Share>> m_shares; // "server\share" folded
};

} // namespace quorin::fs
