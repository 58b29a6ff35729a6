// Os: the system calls of the file and device layers, behind one small
// interface.
//
// Every file and device call of the platform layers goes through os(), never
// straight to the C library, so a test can put its own Os in front and make
// any call fail (EMFILE, EIO, EACCES, ENOSPC, ...) without a broken disk, a
// full disk or a non-root user. The methods keep the C library's contract
// exactly: they return what it returns and leave the error in errno.
//
//   class FailChdir : public quorin::fs::Os {
//       int chdir(const char *) override { errno = EACCES; return -1; }
//   };
//   FailChdir fake;
//   quorin::ScopedOverride<quorin::fs::Os> use(fake);  // until `use` goes away
//
// A call interrupted by a signal is made again with retryOnEintr()
// (platform/rtl/retryoneintr.h).
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>

#include "platform/rtl/retryoneintr.h"
#include "platform/rtl/scopedoverride.h"

#include <cstddef>

namespace quorin::fs {

class Os {
public:
    virtual ~Os() = default;

    virtual int open(const char *path, int flags, mode_t mode = 0);
    virtual ssize_t read(int fd, void *buffer, std::size_t size);
    virtual ssize_t write(int fd, const void *buffer, std::size_t size);
    virtual int ftruncate(int fd, off_t length);
    virtual int close(int fd);
    virtual int stat(const char *path, struct stat *st);
    virtual int lstat(const char *path, struct stat *st);
    virtual int fstat(int fd, struct stat *st);
    virtual DIR *opendir(const char *path);
    virtual struct dirent *readdir(DIR *dir); // errno 0 and nullptr at the end
    virtual int closedir(DIR *dir);
    virtual ssize_t getxattr(const char *path, const char *name, void *value, std::size_t size);
    virtual int chdir(const char *path);
    virtual char *getcwd(char *buffer, std::size_t size);
    virtual ssize_t readlink(const char *path, char *buffer, std::size_t size);
    virtual char *realpath(const char *path, char *resolved);       // resolved: PATH_MAX bytes
    virtual int fcntlLock(int fd, int command, struct flock *lock); // fcntl(fd, command, lock)
    virtual int fcntlInt(int fd, int command, int argument);        // fcntl(fd, command, argument)
    virtual int flock(int fd, int operation);
    virtual int socket(int domain, int type, int protocol);
    virtual int connect(int fd, const struct sockaddr *address, socklen_t length);
};

// The Os in use: the real one unless a test has put another in front
// (ScopedOverride<Os>).
Os &os();

} // namespace quorin::fs
