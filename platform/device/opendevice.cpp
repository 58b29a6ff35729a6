#include "opendevice.h"

#include "describedtarget.h"

#include "platform/cups/cupsjob.h"
#include "platform/cups/printer.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/os.h"
#include "platform/fs/windowspath.h"
#include "platform/rtl/inouterror.h"

#include <cerrno>
#include <climits>

namespace quorin::device {

namespace {

using fs::os;

constexpr int MaxLinks = 40; // as the kernel follows them

bool underDev(const std::string &path) {
    return path == "/dev" || path.rfind("/dev/", 0) == 0;
}

std::string folderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The object a path finally names: its links followed one by one (relative
// ones against the link's own folder), also when the last leads nowhere;
// then the folder it lies in resolved. `exists` tells whether it is there.
struct Final {
    std::string path;
    bool exists = false;
    bool regular = false;
};

// True when `path` lies in the kernel's process file system (/proc, which
// /dev/stdout, /dev/fd/N and /proc/self/fd/N lead to): its links are the
// kernel's own, which the open follows to the object itself (a pipe, a
// socket, a deleted file), and whose text ("pipe:[4242]") is no path.
bool kernelLink(const std::string &path) {
    char resolved[PATH_MAX];
    if (!os().realpath(folderOf(path).c_str(), resolved))
        return false;
    const std::string folder(resolved);
    return folder == "/proc" || folder.rfind("/proc/", 0) == 0;
}

Final finalTarget(std::string path) {
    for (int hops = 0; hops <= MaxLinks; ++hops) {
        struct stat st {};
        if (os().lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && kernelLink(path)) {
            Final f;
            f.path = path;
            f.exists = os().stat(path.c_str(), &st) == 0;
            f.regular = f.exists && S_ISREG(st.st_mode);
            return f;
        }
        if (S_ISLNK(st.st_mode)) {
            char buffer[PATH_MAX];
            const ssize_t n = os().readlink(path.c_str(), buffer, sizeof buffer - 1);
            if (n < 0)
                throw EInOutError::fromErrno(errno);
            std::string target(buffer, std::size_t(n));
            path =
                !target.empty() && target.front() == '/' ? target : folderOf(path) + "/" + target;
            continue;
        }
        Final f;
        f.exists = os().stat(path.c_str(), &st) == 0;
        f.regular = f.exists && S_ISREG(st.st_mode);
        char resolved[PATH_MAX];
        if (os().realpath(folderOf(path).c_str(), resolved)) {
            const std::string folder(resolved);
            const std::string base = path.substr(path.rfind('/') + 1);
            f.path = folder == "/" ? "/" + base : folder + "/" + base;
        } else {
            f.path = path; // a folder on the way is missing: the open says so
        }
        return f;
    }
    throw EInOutError(IoCode::PathNotFound); // too many links: no such path
}

// Decided by what the name finally is, wherever the links lead: a regular
// file is emptied (create-always), a device, FIFO or socket is just opened,
// nothing under /dev is "File not found" and nothing is created there;
// nothing elsewhere is a file to be created.
std::unique_ptr<OutputTarget> openResolved(const std::string &linuxPath,
                                           const DeviceRequest &request) {
    std::string path = linuxPath;
    try {
        const Final f = finalTarget(linuxPath);
        path = f.path;
        if (!f.exists && underDev(f.path))
            throw EInOutError(IoCode::FileNotFound);
        return std::make_unique<DescribedTarget>(
            DeviceFile::open(f.path, {!f.exists || f.regular, request.notThis}), f.path);
    } catch (EInOutError &e) {
        e.about("open for writing", path);
        throw;
    }
}

} // namespace

namespace {

// Why Windows refuses a name, for the error's detail.
std::string refusalOf(int code) {
    switch (code) {
    case 2:
        return "the device namespace holds nothing by that name";
    case 3:
        return "no such drive or share in the drive map, or an incomplete network name";
    case 53:
        return "the network path was not found (no such server)";
    case 67:
        return "the network name cannot be found (no such share)";
    case 123:
        return "a name Windows cannot create: a character it does not allow (< > : \" | * ? "
               "or a control character), a stream name, a final separator or a last part of "
               "blanks and dots";
    default:
        return "the name is refused";
    }
}

EInOutError refused(int code, std::string_view name) {
    EInOutError e(code);
    e.about("open for writing", std::string(name));
    e.because(refusalOf(code));
    return e;
}

} // namespace

std::unique_ptr<OutputTarget> openDevice(std::string_view name, const DeviceRequest &request) {
    const fs::WindowsPath path = fs::WindowsPath::classify(name);
    const fs::FileSystem &files = fs::FileSystem::instance();
    if (const std::optional<std::string> &device = path.device()) {
        if (std::optional<std::string> target = files.map().device(*device))
            return openResolved(*target, request);
    }
    if (const auto queue = TPrinter::instance().destinationForPort(name))
        return std::make_unique<cups::CupsJob>(queue->server, queue->name, request.jobTitle);
    if (path.error() != 0)
        throw refused(path.error(), name);
    if (path.isShareRoot()) {
        if (const auto share = files.map().share(path.server(), path.share()))
            return openResolved(share->root, request);
        return std::make_unique<cups::CupsJob>(path.server(), path.share(), request.jobTitle);
    }
    if (const int code = path.fileError())
        throw refused(code, name);
    std::string linuxPath;
    try {
        linuxPath = files.toLinuxPath(path);
    } catch (EInOutError &e) {
        e.about("open for writing", std::string(name));
        e.because(refusalOf(e.errorCode()));
        throw;
    }
    return openResolved(linuxPath, request);
}

} // namespace quorin::device
