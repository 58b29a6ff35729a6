// FailingOs: the real system calls, except those a test tells to fail.
//
//   FailingOs fake;
//   fake.failChdir = EACCES;           // every chdir fails with EACCES
//   quorin::ScopedOverride<quorin::fs::Os> use(fake);
#pragma once

#include "platform/fs/os.h"

#include <cerrno>
#include <string>

namespace quorin::test {

class FailingOs : public fs::Os {
public:
    int failOpen = 0, failRead = 0, failFstat = 0, failOpendir = 0, failReaddir = 0, failChdir = 0,
        failLock = 0, failStat = 0;
    std::string failStatSuffix; // with failStat: only paths ending so
    int readdirCalls = 0;

    int open(const char *path, int flags, mode_t mode) override {
        return failOpen ? fail(failOpen) : Os::open(path, flags, mode);
    }
    ssize_t read(int fd, void *buffer, std::size_t size) override {
        return failRead ? fail(failRead) : Os::read(fd, buffer, size);
    }
    int fstat(int fd, struct stat *st) override {
        return failFstat ? fail(failFstat) : Os::fstat(fd, st);
    }
    int stat(const char *path, struct stat *st) override {
        if (failStat && std::string(path).ends_with(failStatSuffix))
            return fail(failStat);
        return Os::stat(path, st);
    }
    DIR *opendir(const char *path) override {
        if (failOpendir) {
            errno = failOpendir;
            return nullptr;
        }
        return Os::opendir(path);
    }
    struct dirent *readdir(DIR *dir) override {
        // Fails after the first entries, as a disk that breaks mid-way.
        if (failReaddir && ++readdirCalls > 3) {
            errno = failReaddir;
            return nullptr;
        }
        return Os::readdir(dir);
    }
    int chdir(const char *path) override { return failChdir ? fail(failChdir) : Os::chdir(path); }
    int fcntlLock(int fd, int command, struct flock *lock) override {
        return failLock ? fail(failLock) : Os::fcntlLock(fd, command, lock);
    }

private:
    static int fail(int err) {
        errno = err;
        return -1;
    }
};

} // namespace quorin::test
