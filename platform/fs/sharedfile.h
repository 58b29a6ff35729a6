// Opening a file for reading "allowing others to read but not write".
//
// Linux has no share modes, so the layer emulates them with open-file-
// description locks (fcntl F_OFD_SETLK): the file is opened read-only and a
// read lock is placed on the whole file. A writer that follows the same rule
// (a write lock while it writes) then excludes us and we exclude it:
//
//   another open file description holds a write lock  -> EInOutError 32
//                                                        ("I/O error 32")
//   the name is missing                               -> 2, or 3 when a folder
//                                                        on the way is missing
//   the name is a directory                           -> 5
//   any other failure                                 -> the errno table of
//                                                        inouterror.h
//
// OFD locks belong to the open file description, not the process: two opens
// in one process conflict too, and the lock lasts exactly as long as the
// returned UniqueFd. Where the file system cannot lock at all (ENOLCK,
// EOPNOTSUPP, EINVAL from the lock call), the file is still opened, without
// the lock, as nothing could be shared or refused there.
//
// All calls go through os() (os.h).
#pragma once

#include <string>
#include <utility>

namespace quorin::fs {

// Owns one file descriptor and closes it (through os()) when it goes away.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}
    UniqueFd &operator=(UniqueFd &&other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }
    explicit operator bool() const noexcept { return valid(); }

    // Gives the descriptor up without closing it.
    int release() noexcept { return std::exchange(m_fd, -1); }
    // Closes the held descriptor (errors ignored) and holds `fd` instead.
    void reset(int fd = -1) noexcept;
    // Closes the held descriptor and reports a failing close as EInOutError.
    void close();

private:
    int m_fd = -1;
};

// Opens `linuxPath` read-only (O_CLOEXEC) with a shared read lock; see above.
UniqueFd openReadShared(const std::string &linuxPath);

} // namespace quorin::fs
