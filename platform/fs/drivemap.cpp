/*
 * Turns a folder of links into lookup tables for drives, devices and shares. Places reads the
 * environment and ranks the candidate folders; the DriveMap constructor lists the winner once,
 * fills the drive and device tables, then adds built-in devices where the folder gave none. Shares
 * differ: share() looks them up on demand and remembers the answer. A listing failure does not
 * leave the constructor but is kept in m_readError, from which folderProblem() feeds warnings()
 * and whyNoDrive().
 */
#include "drivemap.h"

#include "caseblindlookup.h"
#include "directoryreader.h"
#include "os.h"
#include "platform/rtl/asciicase.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/scopedoverride.h"
#include "windowsname.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace quorin::fs {

namespace {

std::optional<std::string> envValue(const char *name) {
    const char *v = std::getenv(name);
    if (!v || !*v)
        return std::nullopt;
    return std::string(v);
}

bool isDirectory(const std::string &path) {
    struct stat st {};
    return os().stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// realpath fails when a part of the path does not exist, so nullopt is an ordinary answer here;
// entryTarget() then keeps the unresolved path.
std::optional<std::string> canonical(const std::string &path) {
    char buffer[PATH_MAX];
    if (!os().realpath(path.c_str(), buffer))
        return std::nullopt;
    return std::string(buffer);
}

// A map entry's target: the link's target (relative ones taken from the
// folder holding the link), or the entry itself when it is no link.
// Folders (drives, shares) are resolved when they exist, so their paths read
// plainly; devices keep the link's own text (/dev/stdout stays so).
std::string entryTarget(const std::string &folder, const std::string &name, bool resolve) {
    const std::string path = folder + "/" + name;
    char buffer[PATH_MAX];
    // readlink writes no closing NUL, so the target is built from the length n. It also fails for
    // an entry that is no link, and then the entry's own path is the target.
    const ssize_t n = os().readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return resolve ? canonical(path).value_or(path) : path;
    std::string target(buffer, std::size_t(n));
    // With the folder /srv/map, a link text of ../data becomes /srv/map/../data, which canonical()
    // turns into /srv/data if that exists.
    if (target.empty() || target.front() != '/')
        target = folder + "/" + target;
    return resolve ? canonical(target).value_or(target) : target;
}

} // namespace

DriveMap::Places DriveMap::Places::fromEnvironment() {
    Places places;
    char buffer[PATH_MAX];
    const std::string start = os().getcwd(buffer, sizeof buffer) ? std::string(buffer) : "/";
    const auto absolute = [&](std::optional<std::string> v) {
        if (v && v->front() != '/')
            v = start + "/" + *v;
        return v;
    };
    places.quorinDosdevices = absolute(envValue("QUORIN_DOSDEVICES"));
    places.winePrefix = absolute(envValue("WINEPREFIX"));
    places.home = envValue("HOME");
    return places;
}

std::vector<DriveMap::Places::Candidate> DriveMap::Places::candidates() const {
    std::vector<Candidate> list;
    const auto add = [&](std::string name, std::optional<std::string> folder) {
        Candidate c{std::move(name), std::move(folder)};
        c.exists = c.folder && isDirectory(*c.folder);
        list.push_back(std::move(c));
    };
    add("$QUORIN_DOSDEVICES", quorinDosdevices);
    add("$WINEPREFIX/dosdevices",
        winePrefix ? std::optional(*winePrefix + "/dosdevices") : std::nullopt);
    add("~/.wine/dosdevices", home ? std::optional(*home + "/.wine/dosdevices") : std::nullopt);
    if (!systemFolder.empty())
        add("the system-wide map", systemFolder);
    // $QUORIN_DOSDEVICES is taken even when it does not exist; the others
    // only when they do.
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Index 0 is $QUORIN_DOSDEVICES, which depends on add() being called for it first.
        // Reordering the list would move this exception to another place.
        if (list[i].folder && (i == 0 || list[i].exists)) {
            list[i].wins = true;
            break;
        }
    }
    return list;
}

std::optional<std::string> DriveMap::Places::folder() const {
    for (const Candidate &c : candidates())
        if (c.wins)
            return c.folder;
    return std::nullopt;
}

DriveMap::DriveMap(const Places &places) : m_candidates(places.candidates()) {
    if (const std::optional<std::string> folder = places.folder()) {
        m_folder = *folder;
        // Trailing slashes go so that paths built as folder + "/" + name have a single one; a
        // folder of just "/" is kept.
        while (m_folder.size() > 1 && m_folder.back() == '/')
            m_folder.pop_back();
        // Byte order, first one kept: "C:" wins over "c:".
        std::vector<std::string> names;
        try {
            DirectoryReader dir(m_folder);
            while (const struct dirent *e = dir.next())
                names.emplace_back(e->d_name);
        } catch (const EInOutError &e) {
            // A failure without a system error is stored as EIO, since 0 means the folder was
            // listed. Names read before the failure are dropped, so a partly read folder maps no
            // drive instead of some.
            m_readError = e.systemError() ? e.systemError() : EIO;
            names.clear();
        }
        std::sort(names.begin(), names.end());
        for (const std::string &name : names) {
            const std::string key = lowerAscii(name);
            if (key.size() == 2 && key[1] == ':' && isDriveLetter(key[0])) {
                // emplace leaves an existing key alone and reports whether it inserted. The
                // spelling is stored only for the winner, so m_driveEntries names the entry that
                // m_drives was made from.
                if (m_drives.emplace(key[0], entryTarget(m_folder, name, true)).second)
                    m_driveEntries.emplace(key[0], name);
            } else if (const auto device = reservedDeviceName(name)) {
                if (m_devices.emplace(*device, entryTarget(m_folder, name, false)).second)
                    m_deviceEntries.emplace(*device, name);
            }
        }
    } else {
        m_drives.emplace('c', "/");
        m_drives.emplace('z', "/");
    }

    // The folder's devices are already in the table and emplace does not replace them, so these
    // lines fill gaps only. Linux counts from zero: '1' - 1 is '0', so lpt1 becomes /dev/lp0 and
    // com9 becomes /dev/ttyS8.
    for (char n = '1'; n <= '9'; ++n) {
        m_devices.emplace(std::string("lpt") + n, std::string("/dev/lp") + char(n - 1));
        m_devices.emplace(std::string("com") + n, std::string("/dev/ttyS") + char(n - 1));
    }
    m_devices.emplace("nul", "/dev/null");
    m_devices.emplace("con", "/dev/tty");
    // These two must come after the loop, which guarantees that lpt1 and com1 exist; at() would
    // throw otherwise. They copy whatever target the folder or the built-in gave.
    m_devices.emplace("prn", m_devices.at("lpt1"));
    m_devices.emplace("aux", m_devices.at("com1"));

    // A root that cannot be resolved gets no entry, so a drive in m_drives may be absent from
    // m_canonicalRoots.
    for (const auto &[letter, root] : m_drives)
        if (auto c = canonical(root))
            m_canonicalRoots.emplace(letter, *c);
}

std::string DriveMap::driveEntry(char letter) const {
    const auto it = m_driveEntries.find(lowerAscii(letter));
    return it == m_driveEntries.end() ? std::string() : it->second;
}

// What keeps the map's folder from giving drives; empty when nothing does.
std::string DriveMap::folderProblem() const {
    if (m_readError == 0)
        return {};
    if (m_readError == ENOENT)
        return "the drive map " + m_folder + " does not exist";
    return "the drive map " + m_folder + " cannot be read: " + std::strerror(m_readError) +
           " (let its users list it: chmod a+rx " + m_folder + ")";
}

bool DriveMap::mapsDevice(std::string_view reservedName) const {
    return m_deviceEntries.contains(std::string(reservedName));
}

std::vector<std::string> DriveMap::warnings() const {
    std::vector<std::string> lines;
    const Places::Candidate *inUse = nullptr;
    for (const Places::Candidate &c : m_candidates) {
        // The candidates are in order of precedence, so inUse is still null for those ahead of the
        // winner, and only existing folders after it are reported as hidden.
        if (c.wins)
            inUse = &c;
        else if (inUse && c.exists)
            lines.push_back("the drive map " + m_folder + " (" + inUse->name +
                            ") hides the drive map " + *c.folder + " (" + c.name +
                            "), which is not read");
    }
    if (const std::string problem = folderProblem(); !problem.empty())
        lines.push_back(problem + ": no drive is mapped");
    return lines;
}

std::string DriveMap::whyNoDrive(char letter) const {
    const std::string drive = "drive " + std::string{upperAscii(letter), ':'} + " is not mapped: ";
    if (m_folder.empty())
        return drive + "no drive map is in use, and without one only C: and Z: are (both /)";
    if (const std::string problem = folderProblem(); !problem.empty())
        return drive + problem;
    const std::string link = m_folder + "/" + std::string{lowerAscii(letter), ':'};
    return drive + "the drive map " + m_folder + " has no link " + link +
           " (make it: ln -s FOLDER " + link + ")";
}

std::string DriveMap::whyDriveUnreachable(char letter) const {
    const std::string drive{upperAscii(letter), ':'};
    const auto root = m_drives.find(lowerAscii(letter));
    if (root == m_drives.end())
        return whyNoDrive(letter);
    struct stat st {};
    // The error is stat's errno, 0 for a folder, or ENOTDIR when the target exists but is
    // something else; it picks the ending of the sentence.
    const int error = os().stat(root->second.c_str(), &st) != 0 ? errno
                      : S_ISDIR(st.st_mode)                     ? 0
                                                                : ENOTDIR;
    std::string text = "drive " + drive + " is ";
    const std::string entry = driveEntry(letter);
    if (entry.empty()) {
        text += "the built-in " + root->second;
    } else {
        const std::string link = m_folder + "/" + entry;
        char buffer[PATH_MAX];
        const ssize_t n = os().readlink(link.c_str(), buffer, sizeof buffer - 1);
        text += n >= 0 ? "the link " + link + " -> " + std::string(buffer, std::size_t(n)) +
                             " of the drive map " + m_folder
                       : "the folder " + link + " of the drive map " + m_folder;
        // The mapped root is added when it differs from the link's own text, for example "../data"
        // followed by "(/srv/data)".
        if (n >= 0 && root->second != std::string(buffer, std::size_t(n)))
            text += " (" + root->second + ")";
    }
    return text + (error ? ": " + std::string(std::strerror(error)) : ": a folder");
}

DriveMap &DriveMap::current() {
    // With an override active the environment is not read here, because a function's static is
    // built only when control first reaches it. The map named unused has no places, not even the
    // system-wide one, and serves as the argument inUse() needs.
    if (ScopedOverride<DriveMap>::active()) {
        static DriveMap unused(Places{{}, {}, {}, std::string()});
        return ScopedOverride<DriveMap>::inUse(unused);
    }
    static DriveMap real(Places::fromEnvironment());
    return ScopedOverride<DriveMap>::inUse(real);
}

std::optional<std::string> DriveMap::device(std::string_view reservedName) const {
    const auto it = m_devices.find(std::string(reservedName));
    if (it == m_devices.end())
        return std::nullopt;
    return it->second;
}

std::optional<DriveMap::Share> DriveMap::share(std::string_view server,
                                               std::string_view share) const {
    // The key is folded, so SRV\Data and srv\DATA share one entry, "srv\data".
    const std::string key = lowerAscii(server) + "\\" + lowerAscii(share);
    if (auto it = m_shares.find(key); it != m_shares.end())
        return it->second;

    using Found = CaseBlindLookup::Found;
    std::optional<Share> found;
    // "." and ".." are refused because joined to the unc folder they would lead to that folder
    // itself or out of it.
    if (!m_folder.empty() && isValidWindowsName(server) && isValidWindowsName(share) &&
        server != "." && server != ".." && share != "." && share != "..") {
        const auto unc = CaseBlindLookup::once(m_folder, "unc");
        if (unc.kind == Found::Directory) {
            const std::string uncFolder = m_folder + "/" + unc.name;
            const auto srv = CaseBlindLookup::once(uncFolder, std::string(server));
            if (srv.kind == Found::Directory) {
                const std::string serverFolder = uncFolder + "/" + srv.name;
                const auto shr = CaseBlindLookup::once(serverFolder, std::string(share), true);
                // The unc and server levels must be folders, but the share itself may be anything
                // found, since a share can stand for a file or device.
                if (shr.kind != Found::Missing && shr.kind != Found::Error)
                    found = Share{srv.name, shr.name, entryTarget(serverFolder, shr.name, true)};
            }
        }
    }
    // Misses are stored as well, so once a name has been asked for, this map no longer sees
    // changes to its entry in the unc folder.
    m_shares.emplace(key, found);
    return found;
}

} // namespace quorin::fs
