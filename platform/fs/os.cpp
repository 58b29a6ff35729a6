/*
 * Forwards each call unchanged to the C library, and os() picks the object that callers reach.
 * Nothing is retried or translated here, so callers handle EINTR and must read errno before making
 * another call.
 */
#include "os.h"

#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>

namespace quorin::fs {

int Os::open(const char *path, int flags, mode_t mode) {
    // The leading :: is needed: a bare open would find this member and recurse. The mode is passed
    // every time, but the system uses it only when the flags can create a file.
    return ::open(path, flags, mode);
}
ssize_t Os::read(int fd, void *buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t Os::write(int fd, const void *buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}
int Os::ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}
int Os::close(int fd) {
    return ::close(fd);
}
int Os::stat(const char *path, struct stat *st) {
    return ::stat(path, st);
}
int Os::lstat(const char *path, struct stat *st) {
    return ::lstat(path, st);
}
int Os::fstat(int fd, struct stat *st) {
    return ::fstat(fd, st);
}
DIR *Os::opendir(const char *path) {
    return ::opendir(path);
}
struct dirent *Os::readdir(DIR *dir) {
    return ::readdir(dir);
}
int Os::closedir(DIR *dir) {
    return ::closedir(dir);
}
ssize_t Os::getxattr(const char *path, const char *name, void *value, std::size_t size) {
    return ::getxattr(path, name, value, size);
}
int Os::chdir(const char *path) {
    return ::chdir(path);
}
char *Os::getcwd(char *buffer, std::size_t size) {
    return ::getcwd(buffer, size);
}
ssize_t Os::readlink(const char *path, char *buffer, std::size_t size) {
    return ::readlink(path, buffer, size);
}
char *Os::realpath(const char *path, char *resolved) {
    return ::realpath(path, resolved);
}
// fcntl is variadic, taking a pointer or an int depending on the command, so each form has its own
// typed virtual method.
int Os::fcntlLock(int fd, int command, struct flock *lock) {
    return ::fcntl(fd, command, lock);
}

int Os::fcntlInt(int fd, int command, int argument) {
    return ::fcntl(fd, command, argument);
}
int Os::flock(int fd, int operation) {
    return ::flock(fd, operation);
}
int Os::socket(int domain, int type, int protocol) {
    return ::socket(domain, type, protocol);
}
int Os::connect(int fd, const struct sockaddr *address, socklen_t length) {
    return ::connect(fd, address, length);
}

Os &os() {
    // Built on the first call and kept for the life of the process; it is the fallback when no
    // override is in place.
    static Os real;
    return ScopedOverride<Os>::inUse(real);
}

} // namespace quorin::fs
