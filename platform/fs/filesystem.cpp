#include "filesystem.h"

#include "os.h"
#include "platform/rtl/ansitext.h"
#include "platform/rtl/asciicase.h"
#include "platform/rtl/inouterror.h"
#include "wildcard.h"
#include "windowsname.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <map>
#include <vector>

namespace quorin::fs {

namespace {

std::string joinLinux(const std::string &root, const std::vector<std::string> &components) {
    std::string path = root.empty() ? std::string("/") : root;
    for (const std::string &c : components) {
        if (path.back() != '/')
            path += '/';
        path += c;
    }
    return path;
}

std::string joinWindows(const std::vector<std::string> &components) {
    std::string out;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i)
            out += '\\';
        out += components[i];
    }
    return out;
}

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

// Entry names of a folder (empty when it cannot be read), in byte order.
std::vector<std::string> entryNames(const std::string &folder) {
    std::vector<std::string> names;
    DIR *dir = os().opendir(folder.c_str());
    if (!dir)
        return names;
    while (const struct dirent *e = os().readdir(dir)) {
        const std::string_view n(e->d_name);
        if (n != "." && n != "..")
            names.emplace_back(n);
    }
    os().closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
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

// File: a regular file (links followed); Other: a FIFO, socket, device or a
// link to nothing.
enum class Found { Directory, File, Other, Missing, Error };

struct LookupResult {
    Found kind = Found::Missing;
    std::string name; // as found on disk, or as it is to be written
    int error = 0;    // errno for Found::Error
};

Found kindOf(const struct stat &st) {
    if (S_ISDIR(st.st_mode))
        return Found::Directory;
    return S_ISREG(st.st_mode) ? Found::File : Found::Other;
}

// Looks one component up in a folder: the exact name, else the first name in
// byte order equal to it but for letter case. With `linksToo`, a symbolic
// link whose target does not exist (yet) counts as found, as Other.
LookupResult lookupOnce(const std::string &folder, const std::string &name, bool linksToo = false) {
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    const auto probe = [&](const std::string &entry) -> std::optional<LookupResult> {
        struct stat st {};
        if (os().stat((base + entry).c_str(), &st) == 0)
            return LookupResult{kindOf(st), entry, 0};
        const int err = errno;
        if (linksToo && err == ENOENT && os().lstat((base + entry).c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode))
            return LookupResult{Found::Other, entry, 0};
        errno = err;
        return std::nullopt;
    };
    if (auto found = probe(name))
        return *found;
    const int err = errno;
    if (err != ENOENT)
        return {Found::Error, name, err};
    for (const std::string &entry : entryNames(folder)) {
        if (entry != name && caseBlindEqual(entry, name)) {
            if (auto found = probe(entry))
                return *found;
        }
    }
    return {Found::Missing, name, 0};
}

// The name as it stands, then (not found) without its trailing spaces and
// dots, which do not belong to a Windows name. A name not found is kept
// without them.
LookupResult lookupTrimmed(const std::string &folder, const std::string &name) {
    LookupResult r = lookupOnce(folder, name);
    if (r.kind != Found::Missing)
        return r;
    std::size_t end = name.size();
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.'))
        --end;
    if (end == 0 || end == name.size())
        return r;
    r = lookupOnce(folder, name.substr(0, end));
    if (r.kind == Found::Missing)
        r.name = name.substr(0, end);
    return r;
}

// A name that is not UTF-8 is one of the suite's 8-bit texts: when its bytes
// name nothing, it is read as Windows-1252, the way Linux spells its letters
// (and a name to be created takes that spelling).
LookupResult lookup(const std::string &folder, const std::string &name) {
    LookupResult r = lookupTrimmed(folder, name);
    if (r.kind != Found::Missing || isValidUtf8(name))
        return r;
    return lookupTrimmed(folder, ansiToUtf8(name));
}

} // namespace

struct FileSystem::Private {
    std::map<char, std::string> drives;         // 'a'..'z' -> Linux root
    std::map<char, std::string> canonicalRoots; // the same, resolved, for prefix tests
    std::map<std::string, std::string> devices; // "lpt1" -> Linux path
    std::map<char, std::vector<std::string>> driveDirs;

    enum class Kind { Drive, Share, Unnamed } kind = Kind::Unnamed;
    char drive = 0;
    std::string shareServer, shareName, shareRoot;
    std::vector<std::string> shareDir;
    std::string unnamedCwd;

    struct Share {
        std::string server, share, root;
    };
    mutable std::map<std::string, std::optional<Share>> shares; // "server\share" folded
};

// A Windows name taken apart and resolved against the state.
struct FileSystem::Resolved {
    enum class Root { Drive, Share, Unnamed } root = Root::Drive;
    char drive = 0;
    std::string server, share;
    std::string rootPath; // Linux path of the root (or the unnamed base)
    std::vector<std::string> components;
    std::string linuxPath;
    bool rootMissing = false;
    std::size_t stopAt = 0;            // index of the first component not found as a folder
    Found stopKind = Found::Directory; // what was found there (Directory: all found)
    int stopError = 0;
};

namespace {
std::unique_ptr<FileSystem> &holder() {
    static std::unique_ptr<FileSystem> fs;
    return fs;
}
} // namespace

FileSystem &FileSystem::instance() {
    auto &fs = holder();
    if (!fs) {
        fs.reset(new FileSystem());
        fs->readMap();
        fs->initCurrent();
    }
    return *fs;
}

void FileSystem::reset() {
    holder().reset();
}

FileSystem::FileSystem() : d(std::make_unique<Private>()) {}
FileSystem::~FileSystem() = default;

void FileSystem::readMap() {
    std::optional<std::string> folder = envValue("QUORIN_DOSDEVICES");
    if (!folder) {
        if (auto prefix = envValue("WINEPREFIX"); prefix && isDirectory(*prefix + "/dosdevices"))
            folder = *prefix + "/dosdevices";
        else if (auto home = envValue("HOME"); home && isDirectory(*home + "/.wine/dosdevices"))
            folder = *home + "/.wine/dosdevices";
    }

    if (folder) {
        m_mapFolder = *folder;
        while (m_mapFolder.size() > 1 && m_mapFolder.back() == '/')
            m_mapFolder.pop_back();
        // Byte order, first one kept: "C:" wins over "c:".
        for (const std::string &name : entryNames(m_mapFolder)) {
            const std::string key = lowerAscii(name);
            if (key.size() == 2 && key[1] == ':' && isDriveLetter(key[0])) {
                d->drives.emplace(key[0], entryTarget(m_mapFolder, name, true));
            } else if (const auto device = reservedDeviceName(name)) {
                d->devices.emplace(*device, entryTarget(m_mapFolder, name, false));
            }
        }
    } else {
        d->drives.emplace('c', "/");
        d->drives.emplace('z', "/");
    }

    for (char n = '1'; n <= '9'; ++n) {
        d->devices.emplace(std::string("lpt") + n, std::string("/dev/lp") + char(n - 1));
        d->devices.emplace(std::string("com") + n, std::string("/dev/ttyS") + char(n - 1));
    }
    d->devices.emplace("nul", "/dev/null");
    d->devices.emplace("con", "/dev/tty");
    d->devices.emplace("prn", d->devices.at("lpt1"));
    d->devices.emplace("aux", d->devices.at("com1"));

    for (const auto &[letter, root] : d->drives)
        if (auto c = canonical(root))
            d->canonicalRoots.emplace(letter, *c);
}

void FileSystem::initCurrent() {
    char buffer[PATH_MAX];
    const std::string cwd = os().getcwd(buffer, sizeof buffer) ? std::string(buffer) : "/";
    char best = 0;
    std::size_t bestLength = 0;
    for (const auto &[letter, root] : d->canonicalRoots) {
        const bool holds =
            root == "/" || cwd == root ||
            (cwd.starts_with(root) && cwd.size() > root.size() && cwd[root.size()] == '/');
        // Longest root wins; on a tie the first letter, as the map is ordered.
        if (holds && (best == 0 || root.size() > bestLength)) {
            best = letter;
            bestLength = root.size();
        }
    }
    if (best == 0) {
        d->kind = Private::Kind::Unnamed;
        d->unnamedCwd = cwd;
        return;
    }
    d->kind = Private::Kind::Drive;
    d->drive = best;
    const std::string &root = d->canonicalRoots.at(best);
    std::vector<std::string> components;
    std::string rest = root == "/" ? cwd : cwd.substr(root.size());
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == '/')
            ++i;
        std::size_t j = i;
        while (j < rest.size() && rest[j] != '/')
            ++j;
        if (j > i)
            components.push_back(rest.substr(i, j - i));
        i = j;
    }
    d->driveDirs[best] = std::move(components);
}

FileSystem::Resolved FileSystem::resolve(std::string_view name) const {
    Resolved r;
    std::string_view rest = name;
    std::vector<std::string> base;
    const bool uncPrefix = rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1]);

    if (uncPrefix) {
        // \\server\share\...
        rest.remove_prefix(2);
        auto part = [&]() {
            const std::size_t end = std::min(rest.find_first_of("\\/"), rest.size());
            std::string_view p = rest.substr(0, end);
            rest.remove_prefix(end);
            return p;
        };
        const std::string_view server = part();
        while (!rest.empty() && isSeparator(rest[0]))
            rest.remove_prefix(1);
        const std::string_view share = part();
        if (server.empty() || share.empty())
            throw EInOutError(3);
        if (const int code = badNetworkName(server, share))
            throw EInOutError(code);
        if (!isValidWindowsName(server) || !isValidWindowsName(share))
            throw EInOutError(123);
        auto target = uncTarget(server, share);
        if (!target)
            throw EInOutError(3);
        const auto &found = *d->shares.at(lowerAscii(server) + "\\" + lowerAscii(share));
        r.root = Resolved::Root::Share;
        r.server = found.server;
        r.share = found.share;
        r.rootPath = *target;
    } else if (rest.size() >= 2 && rest[1] == ':' && isDriveLetter(rest[0])) {
        const char letter = lowerAscii(rest[0]);
        const auto it = d->drives.find(letter);
        if (it == d->drives.end())
            throw EInOutError(3);
        rest.remove_prefix(2);
        r.root = Resolved::Root::Drive;
        r.drive = letter;
        r.rootPath = it->second;
        if (auto dir = d->driveDirs.find(letter); dir != d->driveDirs.end())
            base = dir->second;
    } else {
        switch (d->kind) {
        case Private::Kind::Drive:
            r.root = Resolved::Root::Drive;
            r.drive = d->drive;
            r.rootPath = d->drives.at(d->drive);
            base = d->driveDirs[d->drive];
            break;
        case Private::Kind::Share:
            r.root = Resolved::Root::Share;
            r.server = d->shareServer;
            r.share = d->shareName;
            r.rootPath = d->shareRoot;
            base = d->shareDir;
            break;
        case Private::Kind::Unnamed:
            if (!rest.empty() && isSeparator(rest[0]))
                throw EInOutError(3); // no drive to take the root of
            r.root = Resolved::Root::Unnamed;
            r.rootPath = d->unnamedCwd;
            break;
        }
    }

    const bool absolute = uncPrefix || (!rest.empty() && isSeparator(rest[0]));
    std::vector<std::string> components = absolute ? std::vector<std::string>{} : base;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && isSeparator(rest[i]))
            ++i;
        std::size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j]))
            ++j;
        if (j > i) {
            const std::string_view c = rest.substr(i, j - i);
            if (!isValidWindowsName(c))
                throw EInOutError(123);
            if (c == "..") {
                if (!components.empty() && components.back() != "..")
                    components.pop_back();
                else if (r.root == Resolved::Root::Unnamed)
                    components.emplace_back(c); // above the start-up folder
            } else if (c != ".") {
                components.emplace_back(c);
            }
        }
        i = j;
    }

    // Case-blind lookup, folder by folder, as far as the folders exist.
    if (!isDirectory(r.rootPath))
        r.rootMissing = true;
    r.stopAt = components.size();
    std::string folder = r.rootPath;
    for (std::size_t k = 0; k < components.size() && !r.rootMissing; ++k) {
        if (components[k] == "..") {
            folder = joinLinux(folder, {".."});
            continue;
        }
        LookupResult found = lookup(folder, components[k]);
        components[k] = found.name;
        if (found.kind != Found::Directory) {
            r.stopAt = k;
            r.stopKind = found.kind;
            r.stopError = found.error;
            // The rest is kept as written, trailing spaces and dots dropped.
            for (std::size_t m = k + 1; m < components.size(); ++m) {
                std::string &c = components[m];
                std::size_t end = c.size();
                while (end > 0 && (c[end - 1] == ' ' || c[end - 1] == '.'))
                    --end;
                if (end > 0)
                    c.resize(end);
            }
            break;
        }
        folder = joinLinux(folder, {components[k]});
    }
    r.components = std::move(components);
    r.linuxPath = joinLinux(r.rootPath, r.components);
    return r;
}

std::string FileSystem::toLinuxPath(std::string_view winName) const {
    return resolve(winName).linuxPath;
}

bool FileSystem::fileExists(std::string_view winName) const {
    try {
        const Resolved r = resolve(winName);
        return !r.rootMissing && !r.components.empty() && r.stopAt == r.components.size() - 1 &&
               r.stopKind == Found::File;
    } catch (const EInOutError &) {
        return false;
    }
}

bool FileSystem::directoryExists(std::string_view winName) const {
    try {
        const Resolved r = resolve(winName);
        return !r.rootMissing && r.stopAt == r.components.size();
    } catch (const EInOutError &) {
        return false;
    }
}

void FileSystem::setCurrentDirectory(std::string_view winName) {
    const Resolved r = resolve(winName);
    if (r.rootMissing)
        throw EInOutError(21); // the drive is not ready
    if (r.stopAt < r.components.size()) {
        const bool last = r.stopAt + 1 == r.components.size();
        switch (r.stopKind) {
        case Found::Missing:
            throw EInOutError(last ? 2 : 3);
        case Found::File:
        case Found::Other:
            throw EInOutError(3); // a file where a folder should be
        case Found::Error:
            throw EInOutError::fromErrno(r.stopError, !last && r.stopError == ENOENT);
        case Found::Directory:
            break;
        }
    }
    if (os().chdir(r.linuxPath.c_str()) != 0)
        throw EInOutError::fromErrno(errno);

    switch (r.root) {
    case Resolved::Root::Drive:
        d->kind = Private::Kind::Drive;
        d->drive = r.drive;
        d->driveDirs[r.drive] = r.components;
        break;
    case Resolved::Root::Share:
        d->kind = Private::Kind::Share;
        d->shareServer = r.server;
        d->shareName = r.share;
        d->shareRoot = r.rootPath;
        d->shareDir = r.components;
        break;
    case Resolved::Root::Unnamed:
        d->unnamedCwd = r.linuxPath;
        break;
    }
}

std::string FileSystem::currentDirectory() const {
    switch (d->kind) {
    case Private::Kind::Drive: {
        std::string out{upperAscii(d->drive), ':', '\\'};
        auto it = d->driveDirs.find(d->drive);
        if (it != d->driveDirs.end())
            out += joinWindows(it->second);
        return out;
    }
    case Private::Kind::Share:
        return "\\\\" + d->shareServer + "\\" + d->shareName + "\\" + joinWindows(d->shareDir);
    case Private::Kind::Unnamed:
        break;
    }
    return d->unnamedCwd;
}

std::optional<std::string> FileSystem::deviceTarget(std::string_view name) const {
    const std::optional<std::string> device = dosDeviceName(name);
    if (!device)
        return std::nullopt;
    const auto it = d->devices.find(*device);
    if (it == d->devices.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::string> FileSystem::uncTarget(std::string_view server,
                                                 std::string_view share) const {
    const std::string key = lowerAscii(server) + "\\" + lowerAscii(share);
    if (auto it = d->shares.find(key); it != d->shares.end())
        return it->second ? std::optional<std::string>(it->second->root) : std::nullopt;

    std::optional<Private::Share> found;
    if (!m_mapFolder.empty() && isValidWindowsName(server) && isValidWindowsName(share) &&
        badNetworkName(server, share) == 0) {
        const LookupResult unc = lookupOnce(m_mapFolder, "unc");
        if (unc.kind == Found::Directory) {
            const std::string uncFolder = m_mapFolder + "/" + unc.name;
            const LookupResult srv = lookupOnce(uncFolder, std::string(server));
            if (srv.kind == Found::Directory) {
                const std::string serverFolder = uncFolder + "/" + srv.name;
                const LookupResult shr = lookupOnce(serverFolder, std::string(share), true);
                if (shr.kind != Found::Missing && shr.kind != Found::Error)
                    found = Private::Share{srv.name, shr.name,
                                           entryTarget(serverFolder, shr.name, true)};
            }
        }
    }
    d->shares.emplace(key, found);
    return found ? std::optional<std::string>(found->root) : std::nullopt;
}

} // namespace quorin::fs
