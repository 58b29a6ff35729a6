#include "devicefile.h"

#include "devicerefusal.h"
#include "platform/fs/dosattrib.h"
#include "platform/fs/os.h"
#include "platform/fs/sharinglock.h"
#include "platform/rtl/inouterror.h"

#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <string>
#include <unistd.h>
#include <utility>

namespace quorin::device {

namespace {

using fs::os;

// A read-only file: no write permission for anyone (root included), or the
// DOS read-only attribute.
bool readOnlyFile(const std::string &linuxPath, const struct stat &st) {
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           (fs::dosAttributes(linuxPath) & fs::DosReadOnly) != 0;
}

// Opens `linuxPath` for writing; with `create` a missing file is created
// and `created` tells whether this open made it. A name that exists is opened
// as it is; a link to a file not there yet (O_EXCL refuses every link) is
// followed and its target created, though not counted as made here.
int openForWriting(const std::string &linuxPath, bool create, bool &created) {
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    auto openWith = [&](int more) {
        return retryOnEintr([&] { return os().open(linuxPath.c_str(), flags | more, 0666); });
    };
    created = false;
    if (!create)
        return openWith(0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = openWith(O_CREAT | O_EXCL);
        if (fd >= 0) {
            created = true;
            return fd;
        }
        if (errno != EEXIST)
            return -1;
        fd = openWith(0);
        if (fd >= 0 || errno != ENOENT)
            return fd;
    }
    return openWith(O_CREAT);
}

// The code of a failed connect to a UNIX stream socket.
int connectCode(int err) {
    switch (err) {
    case ECONNREFUSED: // nobody listens: the device is not ready
    case EAGAIN:       // the listener's queue is full
        return 21;
    case EPROTOTYPE: // a datagram socket: no stream to write into
        return 105;
    default:
        return EInOutError::codeFromErrno(err);
    }
}

// Connects to the listening UNIX stream socket at `linuxPath`; an invalid
// descriptor when the path is no socket. A path too long for a socket
// address is reached through the descriptor of the socket file itself.
fs::UniqueFd connectToSocket(const std::string &linuxPath) {
    fs::UniqueFd node(
        retryOnEintr([&] { return os().open(linuxPath.c_str(), O_PATH | O_CLOEXEC); }));
    struct stat st {};
    if (!node || os().fstat(node.get(), &st) != 0 || !S_ISSOCK(st.st_mode))
        return {};
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = linuxPath;
    if (name.size() >= sizeof address.sun_path)
        name = "/proc/self/fd/" + std::to_string(node.get());
    name.copy(address.sun_path, sizeof address.sun_path - 1);
    fs::UniqueFd fd(os().socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        throw EInOutError::fromErrno(errno);
    if (os().connect(fd.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        throw EInOutError(connectCode(errno));
    return fd;
}

// A port held by one writer at a time: a terminal other than the process's
// own (/dev/tty, /dev/console: major 5), which is a serial port, a USB
// serial adapter or a pseudo-terminal standing in for one, or a parallel or
// USB printer (majors 6 and 180).
enum class Hold { None, Terminal, Printer };

Hold holdFor(int fd, const struct stat &st) {
    if (!S_ISCHR(st.st_mode))
        return Hold::None;
    const unsigned kind = major(st.st_rdev);
    if (kind == 6 || kind == 180)
        return Hold::Printer;
    if (kind != 5 && ::isatty(fd))
        return Hold::Terminal;
    return Hold::None;
}

// Takes the port for this channel alone, as the system it stands in for
// opens ports: a flock() every run of this program sees (root included),
// and on a terminal its exclusive mode, which refuses other programs' opens
// too. A port another channel holds is refused with 5 (EBUSY kept as the
// cause); a device that takes no lock is written without one.
bool takePort(int fd, Hold hold) {
    if (hold == Hold::None)
        return false;
    if (retryOnEintr([&] { return os().flock(fd, LOCK_EX | LOCK_NB); }) != 0) {
        if (errno == EWOULDBLOCK)
            throw EInOutError::fromErrno(EBUSY);
        if (errno != ENOLCK && errno != EOPNOTSUPP && errno != EINVAL)
            throw EInOutError::fromErrno(errno);
    }
    return hold == Hold::Terminal && ::ioctl(fd, TIOCEXCL) == 0;
}

} // namespace

std::unique_ptr<DeviceFile> DeviceFile::open(const std::string &linuxPath,
                                             const OpenOptions &options) {
    // Every failure below closes the object again (UniqueFd) after the
    // exception has taken its code from errno.
    bool created = false;
    fs::UniqueFd fd(openForWriting(linuxPath, options.create, created));
    if (!fd) {
        const int err = errno;
        if (err == ENXIO)
            fd = connectToSocket(linuxPath); // a socket cannot be opened, only connected to
        if (!fd) {
            EInOutError e = EInOutError::fromErrno(err, options.create);
            if (err == EACCES || err == EPERM) {
                if (const auto refusal = DeviceRefusal::of(linuxPath, err))
                    e.because(refusal->cause());
            }
            throw e;
        }
    }

    struct stat st {};
    if (os().fstat(fd.get(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISREG(st.st_mode) ||
                                            S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        throw EInOutError(105);

    if (S_ISREG(st.st_mode)) {
        if (options.notThis && *options.notThis == fs::FileId{st.st_dev, st.st_ino})
            throw EInOutError(32);
        if (!created && readOnlyFile(linuxPath, st))
            throw EInOutError(5);
        fs::takeSharingLock(fd.get(), fs::ShareMode::DenyOthers);
        if (options.create && st.st_size > 0 &&
            retryOnEintr([&] { return os().ftruncate(fd.get(), 0); }) != 0)
            throw EInOutError::fromErrno(errno);
    }

    const bool exclusive = takePort(fd.get(), holdFor(fd.get(), st));

    const int current = os().fcntlInt(fd.get(), F_GETFL, 0);
    if (current < 0 || os().fcntlInt(fd.get(), F_SETFL, current & ~O_NONBLOCK) != 0)
        throw EInOutError::fromErrno(errno);
    auto file = std::unique_ptr<DeviceFile>(new DeviceFile(std::move(fd), st));
    file->m_exclusive = exclusive;
    return file;
}

DeviceFile::DeviceFile(fs::UniqueFd fd, const struct stat &st)
    : m_fd(std::move(fd)), m_id{st.st_dev, st.st_ino}, m_characterDevice(S_ISCHR(st.st_mode)) {
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        m_pipeWasPending = sigismember(&pending, SIGPIPE) == 1;
        m_pipeMasked = pthread_sigmask(SIG_BLOCK, &pipe, &m_oldMask) == 0;
    }
}

DeviceFile::~DeviceFile() {
    abandon();
}

void DeviceFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n =
            retryOnEintr([&] { return os().write(m_fd.get(), bytes.data(), bytes.size()); });
        if (n < 0) {
            const int err = errno;
            if (err == EPIPE)
                m_gotPipe = true;
            throw EInOutError::fromErrno(err);
        }
        if (n == 0)
            throw EInOutError(101);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void DeviceFile::leavePort() noexcept {
    // The terminal's exclusive mode outlives this descriptor when another
    // one is open on it: it is left before closing.
    if (std::exchange(m_exclusive, false) && m_fd)
        ::ioctl(m_fd.get(), TIOCNXCL);
}

void DeviceFile::release() noexcept {
    if (!m_pipeMasked)
        return;
    m_pipeMasked = false;
    if (m_gotPipe && !m_pipeWasPending) {
        // Take back the SIGPIPE our failed write left pending, so that
        // unblocking it does not end the program after all.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec none{0, 0};
        retryOnEintr([&] { return sigtimedwait(&pipe, nullptr, &none); });
    }
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

void DeviceFile::close() {
    leavePort();
    try {
        m_fd.close();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void DeviceFile::abandon() noexcept {
    leavePort();
    m_fd.reset();
    release();
}

} // namespace quorin::device
