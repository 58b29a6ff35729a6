/*
 * Translates Windows names to Linux paths and keeps the current folders that relative names start
 * from. resolve() does the shared work: it picks a root, folds the dots, walks the disk case-blind
 * and records in Resolved where the walk stopped. The path, existence and change-folder methods
 * each judge that record by their own rules. The state in Private is set by initCurrent() and then
 * by enter() after a successful chdir, so that it follows the process's working folder.
 */
#include "filesystem.h"

#include "caseblindlookup.h"
#include "os.h"
#include "platform/rtl/asciicase.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/scopedoverride.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <map>
#include <vector>

namespace quorin::fs {

namespace {

// A slash is added only where the path lacks one, so the root "/" with "a" and "b" gives "/a/b",
// not "//a/b". An empty root counts as "/".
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

bool isDirectory(const std::string &path) {
    struct stat st {};
    return os().stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

using Found = CaseBlindLookup::Found;

} // namespace

// The current folder, and one remembered folder per drive, so that a name like D:x starts from
// where D: was last left. kind tells which fields are current: drive with its entry in driveDirs,
// the share fields, or unnamedCwd when no drive holds the start-up folder.
struct FileSystem::Private {
    std::map<char, std::vector<std::string>> driveDirs;

    enum class Kind { Drive, Share, Unnamed } kind = Kind::Unnamed;
    char drive = 0;
    std::string shareServer, shareName, shareRoot;
    std::vector<std::string> shareDir;
    std::string unnamedCwd;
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
    std::string stopCause; // a folder on the way that cannot be listed
};

namespace {
struct Holder {
    std::unique_ptr<FileSystem> fs;
    unsigned generation = 0;
};
Holder &holder() {
    static Holder h;
    return h;
}
} // namespace

// The generation number shows whether the map in use has changed since the object was built. A
// rebuild destroys the previous FileSystem and its remembered folders, so a reference from here
// must not be kept across an override's start or end.
FileSystem &FileSystem::instance() {
    Holder &h = holder();
    const unsigned generation = ScopedOverride<DriveMap>::generation();
    if (!h.fs || h.generation != generation) {
        h.fs.reset(new FileSystem(DriveMap::current()));
        h.generation = generation;
        h.fs->initCurrent();
    }
    return *h.fs;
}

FileSystem::FileSystem(const DriveMap &map) : m_map(map), d(std::make_unique<Private>()) {}
FileSystem::~FileSystem() = default;

// Finds the drive whose root holds the working folder. With c: at / and d: at /srv/data, the
// folder /srv/data/in is held by both; d: has the longer root and wins, with "in" as its current
// folder.
void FileSystem::initCurrent() {
    char buffer[PATH_MAX];
    const std::string cwd = os().getcwd(buffer, sizeof buffer) ? std::string(buffer) : "/";
    char best = 0;
    std::size_t bestLength = 0;
    for (const auto &[letter, root] : m_map.canonicalRoots()) {
        // The character after the root must be a slash, or /srv/data would claim /srv/database.
        // The canonical roots are used because getcwd returns a path free of links.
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
    const std::string &root = m_map.canonicalRoots().at(best);
    std::vector<std::string> components;
    std::string rest = root == "/" ? cwd : cwd.substr(root.size());
    std::size_t i = 0;
    // Splits at slashes and skips empty parts, so "/in/new" gives "in" and "new", and a working
    // folder equal to the root gives none.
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

// Works in three steps: choose the root and base folder, fold "." and ".." in the text alone, then
// look up each component on disk. A component that is not found is no exception here; the stop
// fields tell the caller, who decides whether it matters.
FileSystem::Resolved FileSystem::resolve(const WindowsPath &name) const {
    using Kind = WindowsPath::Kind;
    if (name.error() != 0)
        throw EInOutError(name.error());
    if (name.kind() == Kind::Device)
        throw EInOutError(IoCode::PathNotFound); // a device is no path

    Resolved r;
    std::vector<std::string> base;
    switch (name.kind()) {
    case Kind::Unc: {
        const std::optional<DriveMap::Share> share = m_map.share(name.server(), name.share());
        if (!share)
            throw EInOutError(IoCode::PathNotFound);
        r.root = Resolved::Root::Share;
        r.server = share->server;
        r.share = share->share;
        r.rootPath = share->root;
        break;
    }
    case Kind::DriveAbsolute:
    case Kind::DriveRelative: {
        const auto it = m_map.drives().find(name.drive());
        if (it == m_map.drives().end()) {
            EInOutError e(IoCode::PathNotFound);
            e.because(m_map.whyNoDrive(name.drive()));
            throw e;
        }
        r.root = Resolved::Root::Drive;
        r.drive = name.drive();
        r.rootPath = it->second;
        // A drive that has not been entered yet has no entry, and its relative names start at its
        // root.
        if (auto dir = d->driveDirs.find(name.drive()); dir != d->driveDirs.end())
            base = dir->second;
        break;
    }
    case Kind::Rooted:
    case Kind::Relative:
    case Kind::Device:
        switch (d->kind) {
        case Private::Kind::Drive:
            r.root = Resolved::Root::Drive;
            r.drive = d->drive;
            r.rootPath = m_map.drives().at(d->drive);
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
            if (name.kind() == Kind::Rooted)
                throw EInOutError(IoCode::PathNotFound); // no drive to take the root of
            r.root = Resolved::Root::Unnamed;
            r.rootPath = d->unnamedCwd;
            break;
        }
        break;
    }

    // Device names were refused above, so this leaves UNC, drive-absolute and rooted names; for
    // them the base folder is ignored and the components start empty.
    const bool absolute = name.kind() != Kind::DriveRelative && name.kind() != Kind::Relative;
    std::vector<std::string> components = absolute ? std::vector<std::string>{} : base;
    for (const std::string &c : name.components()) {
        if (c == "..") {
            // ".." removes the component before it; at the root of a drive or share it is dropped,
            // so C:\..\x means C:\x. Under an unnamed base it is kept, as there is no root to stop
            // at.
            if (!components.empty() && components.back() != "..")
                components.pop_back();
            else if (r.root == Resolved::Root::Unnamed)
                components.emplace_back(c); // above the start-up folder
        } else if (c != ".") {
            components.emplace_back(c);
        }
    }

    // Case-blind lookup, folder by folder, as far as the folders exist.
    if (!isDirectory(r.rootPath))
        r.rootMissing = true;
    r.stopAt = components.size();
    std::string folder = r.rootPath;
    // With the root missing the loop does not run and stopAt keeps the full size, which otherwise
    // means that everything was found. Callers must therefore test rootMissing first.
    for (std::size_t k = 0; k < components.size() && !r.rootMissing; ++k) {
        if (components[k] == "..") {
            folder = joinLinux(folder, {".."});
            continue;
        }
        CaseBlindLookup::Result found = CaseBlindLookup::name(folder, components[k]);
        // The name from the lookup replaces the typed one, so it is what linuxPath and
        // currentDirectory() show.
        components[k] = found.name;
        if (found.kind != Found::Directory) {
            r.stopAt = k;
            r.stopKind = found.kind;
            r.stopError = found.error;
            r.stopCause = found.cause;
            // The rest is kept as written, trailing spaces and dots dropped.
            for (std::size_t m = k + 1; m < components.size(); ++m) {
                std::string &c = components[m];
                std::size_t end = c.size();
                while (end > 0 && (c[end - 1] == ' ' || c[end - 1] == '.'))
                    --end;
                // "report. " becomes "report", but a component made up only of dots and spaces
                // stays whole, as cutting it would leave an empty name.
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
    return toLinuxPath(WindowsPath::classify(winName));
}

std::string FileSystem::toLinuxPath(const WindowsPath &name) const {
    const Resolved r = resolve(name);
    // A folder on the way that cannot be listed leaves the rest unknown: the
    // path written would lead nowhere, so its error is told instead. The
    // last part may still be made or opened by its name as written (a
    // folder one may write to but not list).
    if (!r.stopCause.empty() && r.stopAt + 1 < r.components.size()) {
        EInOutError e = EInOutError::fromErrno(r.stopError);
        e.because(r.stopCause);
        throw e;
    }
    return r.linuxPath;
}

bool FileSystem::fileExists(std::string_view winName) const {
    try {
        const Resolved r = resolve(WindowsPath::classify(winName));
        // The stop must be at the last component: for a.txt\b, where a.txt is a file, the walk
        // stops one early and the answer is false. The empty test comes first because size() - 1
        // would wrap around.
        return !r.rootMissing && !r.components.empty() && r.stopAt == r.components.size() - 1 &&
               r.stopKind == Found::File;
    } catch (const EInOutError &) {
        return false;
    }
}

bool FileSystem::directoryExists(std::string_view winName) const {
    try {
        const Resolved r = resolve(WindowsPath::classify(winName));
        // A bare root has no components, so stopAt and the size are both 0 and the root counts as
        // an existing folder.
        return !r.rootMissing && r.stopAt == r.components.size();
    } catch (const EInOutError &) {
        return false;
    }
}

void FileSystem::setCurrentDirectory(std::string_view winName) {
    const Resolved r = resolve(WindowsPath::classify(winName));
    try {
        // Only errors from enter() get the folder added, since the Linux path is not known until
        // resolve() has returned.
        enter(r);
    } catch (EInOutError &e) {
        e.about("enter folder", r.linuxPath);
        throw;
    }
}

void FileSystem::enter(const Resolved &r) {
    if (r.rootMissing) {
        EInOutError e(IoCode::NotReady); // the drive is not ready
        if (r.root == Resolved::Root::Drive)
            e.because(m_map.whyDriveUnreachable(r.drive));
        throw e;
    }
    if (r.stopAt < r.components.size()) {
        const bool last = r.stopAt + 1 == r.components.size();
        switch (r.stopKind) {
        case Found::Missing:
            // For C:\a\b, a missing b is FileNotFound, while a missing a is PathNotFound.
            throw EInOutError(last ? IoCode::FileNotFound : IoCode::PathNotFound);
        case Found::File:
        case Found::Other:
            throw EInOutError(IoCode::PathNotFound); // a file where a folder should be
        case Found::Error: {
            EInOutError e = EInOutError::fromErrno(r.stopError, !last && r.stopError == ENOENT);
            if (!r.stopCause.empty())
                e.because(r.stopCause);
            throw e;
        }
        case Found::Directory:
            break;
        }
    }
    // chdir comes before any change to the state, so a failure leaves both the process and the
    // remembered folders where they were.
    if (os().chdir(r.linuxPath.c_str()) != 0)
        throw EInOutError::fromErrno(errno);

    switch (r.root) {
    case Resolved::Root::Drive:
        d->kind = Private::Kind::Drive;
        d->drive = r.drive;
        // Only this drive's entry changes; the folders remembered for other drives stay.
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
        // kind needs no change: resolve() gives an unnamed root only when the state is already
        // Unnamed.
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
    // Without a drive or share there is no Windows spelling, so the Linux path itself is returned.
    return d->unnamedCwd;
}

} // namespace quorin::fs
