#include "drivemap.h"

#include "caseblindlookup.h"
#include "directoryreader.h"
#include "os.h"
#include "platform/rtl/asciicase.h"
#include "platform/rtl/scopedoverride.h"
#include "windowsname.h"

#include <climits>
#include <cstdlib>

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
    const ssize_t n = os().readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n < 0)
        return resolve ? canonical(path).value_or(path) : path;
    std::string target(buffer, std::size_t(n));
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

std::optional<std::string> DriveMap::Places::folder() const {
    if (quorinDosdevices)
        return quorinDosdevices;
    if (winePrefix && isDirectory(*winePrefix + "/dosdevices"))
        return *winePrefix + "/dosdevices";
    if (home && isDirectory(*home + "/.wine/dosdevices"))
        return *home + "/.wine/dosdevices";
    if (!systemFolder.empty() && isDirectory(systemFolder))
        return systemFolder;
    return std::nullopt;
}

DriveMap::DriveMap(const Places &places) {
    if (const std::optional<std::string> folder = places.folder()) {
        m_folder = *folder;
        while (m_folder.size() > 1 && m_folder.back() == '/')
            m_folder.pop_back();
        // Byte order, first one kept: "C:" wins over "c:".
        for (const std::string &name : DirectoryReader::namesOf(m_folder)) {
            const std::string key = lowerAscii(name);
            if (key.size() == 2 && key[1] == ':' && isDriveLetter(key[0]))
                m_drives.emplace(key[0], entryTarget(m_folder, name, true));
            else if (const auto device = reservedDeviceName(name))
                m_devices.emplace(*device, entryTarget(m_folder, name, false));
        }
    } else {
        m_drives.emplace('c', "/");
        m_drives.emplace('z', "/");
    }

    for (char n = '1'; n <= '9'; ++n) {
        m_devices.emplace(std::string("lpt") + n, std::string("/dev/lp") + char(n - 1));
        m_devices.emplace(std::string("com") + n, std::string("/dev/ttyS") + char(n - 1));
    }
    m_devices.emplace("nul", "/dev/null");
    m_devices.emplace("con", "/dev/tty");
    m_devices.emplace("prn", m_devices.at("lpt1"));
    m_devices.emplace("aux", m_devices.at("com1"));

    for (const auto &[letter, root] : m_drives)
        if (auto c = canonical(root))
            m_canonicalRoots.emplace(letter, *c);
}

DriveMap &DriveMap::current() {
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
    const std::string key = lowerAscii(server) + "\\" + lowerAscii(share);
    if (auto it = m_shares.find(key); it != m_shares.end())
        return it->second;

    using Found = CaseBlindLookup::Found;
    std::optional<Share> found;
    if (!m_folder.empty() && isValidWindowsName(server) && isValidWindowsName(share) &&
        server != "." && server != ".." && share != "." && share != "..") {
        const auto unc = CaseBlindLookup::once(m_folder, "unc");
        if (unc.kind == Found::Directory) {
            const std::string uncFolder = m_folder + "/" + unc.name;
            const auto srv = CaseBlindLookup::once(uncFolder, std::string(server));
            if (srv.kind == Found::Directory) {
                const std::string serverFolder = uncFolder + "/" + srv.name;
                const auto shr = CaseBlindLookup::once(serverFolder, std::string(share), true);
                if (shr.kind != Found::Missing && shr.kind != Found::Error)
                    found = Share{srv.name, shr.name, entryTarget(serverFolder, shr.name, true)};
            }
        }
    }
    m_shares.emplace(key, found);
    return found;
}

} // namespace quorin::fs
