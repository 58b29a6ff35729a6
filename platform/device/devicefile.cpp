#include "devicefile.h"

#include "platform/fs/os.h"
#include "platform/rtl/inouterror.h"

#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <utility>

namespace quorin::device {

namespace {

using fs::os;

// True when another open holds a lock of any kind on the file.
bool lockedByAnother(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    probe.l_pid = 0;
    if (os().fcntlLock(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return true;
    if (retryOnEintr([&] { return os().flock(fd, LOCK_EX | LOCK_NB); }) != 0)
        return errno == EWOULDBLOCK;
    os().flock(fd, LOCK_UN);
    return false;
}

} // namespace

std::unique_ptr<DeviceFile> DeviceFile::open(const std::string &linuxPath,
                                             const OpenOptions &options) {
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (options.create ? O_CREAT : 0);
    // Every failure below closes the object again (UniqueFd) after the
    // exception has taken its code from errno.
    fs::UniqueFd fd(retryOnEintr([&] { return os().open(linuxPath.c_str(), flags, 0666); }));
    if (!fd)
        throw EInOutError::fromErrno(errno, options.create);

    struct stat st {};
    if (os().fstat(fd.get(), &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISREG(st.st_mode) ||
                                            S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)))
        throw EInOutError(105);

    if (S_ISREG(st.st_mode)) {
        if (options.notThis && *options.notThis == fs::FileId{st.st_dev, st.st_ino})
            throw EInOutError(32);
        if (options.create && st.st_size > 0) {
            if (lockedByAnother(fd.get()))
                throw EInOutError(32);
            if (retryOnEintr([&] { return os().ftruncate(fd.get(), 0); }) != 0)
                throw EInOutError::fromErrno(errno);
        }
    }

    const int current = os().fcntlInt(fd.get(), F_GETFL, 0);
    if (current < 0 || os().fcntlInt(fd.get(), F_SETFL, current & ~O_NONBLOCK) != 0)
        throw EInOutError::fromErrno(errno);
    return std::unique_ptr<DeviceFile>(new DeviceFile(std::move(fd), st));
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
    try {
        m_fd.close();
    } catch (...) {
        release();
        throw;
    }
    release();
}

void DeviceFile::abandon() noexcept {
    m_fd.reset();
    release();
}

} // namespace quorin::device
