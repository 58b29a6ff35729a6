/*
 * Takes two non-blocking locks on an open descriptor, first the OFD lock and then flock, turning a
 * conflict on either into a sharing violation. If the second fails, the first is not undone here;
 * it lasts until the caller closes the descriptor.
 */
#include "sharinglock.h"

#include "os.h"
#include "platform/rtl/inouterror.h"

#include <sys/file.h>

#include <cerrno>
#include <fcntl.h>

namespace quorin::fs {

namespace {

bool cannotLockHere(int err) {
    return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL;
}

// 32, with who keeps the file from this open.
EInOutError sharingViolation(ShareMode mode) {
    EInOutError e(IoCode::SharingViolation);
    e.because(
        mode == ShareMode::ShareRead
            ? "another program is writing the file and keeps readers out until it is done"
            : "another program has the file open, reading or writing it, and holds a lock on it");
    return e;
}

} // namespace

void takeSharingLock(int fd, ShareMode mode) {
    const bool exclusive = mode == ShareMode::DenyOthers;
    struct flock lock {};
    // A write lock needs a descriptor open for writing and a read lock one open for reading;
    // otherwise fcntl fails with EBADF, which is thrown.
    lock.l_type = exclusive ? F_WRLCK : F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file, however long it grows
    lock.l_pid = 0; // required for OFD locks
    if (retryOnEintr([&] { return os().fcntlLock(fd, F_OFD_SETLK, &lock); }) != 0) {
        const int err = errno;
        // POSIX lets a conflicting lock be reported with either code.
        if (err == EAGAIN || err == EACCES)
            throw sharingViolation(mode);
        if (!cannotLockHere(err))
            throw EInOutError::fromErrno(err);
    }
    // Tried even when the file system refused the first kind, since it may support only one.
    if (retryOnEintr([&] { return os().flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); }) !=
        0) {
        const int err = errno;
        if (err == EWOULDBLOCK)
            throw sharingViolation(mode);
        if (!cannotLockHere(err))
            throw EInOutError::fromErrno(err);
    }
}

} // namespace quorin::fs
