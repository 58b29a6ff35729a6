#include "sharedfile.h"

#include "os.h"
#include "platform/rtl/inouterror.h"

#include <cerrno>

namespace quorin::fs {

void UniqueFd::reset(int fd) noexcept {
    if (m_fd >= 0)
        os().close(m_fd);
    m_fd = fd;
}

void UniqueFd::close() {
    const int fd = release();
    if (fd >= 0 && os().close(fd) != 0 && errno != EINTR)
        throw EInOutError::fromErrno(errno);
}

namespace {

// True when the folder holding `path` is missing or is no folder.
bool folderOnTheWayMissing(const std::string &path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false; // the current directory
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (os().stat(parent.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return !S_ISDIR(st.st_mode);
}

} // namespace

UniqueFd openReadShared(const std::string &linuxPath) {
    int fd;
    do {
        fd = os().open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int err = errno;
        throw EInOutError::fromErrno(err, err == ENOENT && folderOnTheWayMissing(linuxPath));
    }
    UniqueFd file(fd);

    struct stat st {};
    if (os().fstat(fd, &st) != 0)
        throw EInOutError::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        throw EInOutError(5); // a folder is not a file to read

    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file, however long it grows
    lock.l_pid = 0; // required for OFD locks
    int rc;
    do {
        rc = os().fcntlLock(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int err = errno;
        if (err == EAGAIN || err == EACCES)
            throw EInOutError(32); // another holds a write lock: sharing violation
        if (err != ENOLCK && err != EOPNOTSUPP && err != EINVAL)
            throw EInOutError::fromErrno(err);
        // This file system cannot lock: nothing to share or refuse.
    }
    return file;
}

} // namespace quorin::fs
