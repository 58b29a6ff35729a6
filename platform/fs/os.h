// Os: the system calls the file layer makes, behind one small interface.
//
// Every call of the layer (and of the output channel's shared open) goes
// through os(), never straight to the C library, so a test can put its own Os
// in front and make any call fail (EMFILE, EIO, EACCES, ...) without a broken
// disk or a non-root user. The methods keep the C library's contract exactly:
// they return what it returns and leave the error in errno.
//
//   class FailChdir : public quorin::fs::Os {
//       int chdir(const char *) override { errno = EACCES; return -1; }
//   };
//   FailChdir fake;
//   quorin::fs::ScopedOs use(fake);      // restored when `use` goes away
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

namespace quorin::fs {

class Os {
public:
    virtual ~Os() = default;

    virtual int open(const char *path, int flags, mode_t mode = 0);
    virtual ssize_t read(int fd, void *buffer, std::size_t size);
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
};

// The Os in use: the real one unless a test has put another in front.
Os &os();

// Puts `replacement` in front (nullptr: the real one again); returns the one
// that was in use.
Os *setOs(Os *replacement);

// Uses an Os for the lifetime of this object, then restores the previous one.
class ScopedOs {
public:
    explicit ScopedOs(Os &replacement) : m_previous(setOs(&replacement)) {}
    ~ScopedOs() { setOs(m_previous); }
    ScopedOs(const ScopedOs &) = delete;
    ScopedOs &operator=(const ScopedOs &) = delete;

private:
    Os *m_previous;
};

} // namespace quorin::fs
