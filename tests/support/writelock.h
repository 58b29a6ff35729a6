// WriteLock: a write lock held on a file by another open file description, as
// a program writing the file would hold it. Shared reads of the file are
// refused while it lives.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace quorin::test {

class WriteLock {
public:
    explicit WriteLock(const std::string &path) : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC)) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        m_held = m_fd >= 0 && ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
    }
    ~WriteLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

} // namespace quorin::test
