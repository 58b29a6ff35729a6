// UniqueFd: owns one file descriptor and closes it (through os()) when it
// goes away.
#pragma once

#include <utility>

namespace quorin::fs {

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
    // Closes the held descriptor and reports a failing close as EInOutError
    // (a close interrupted by a signal has released it all the same).
    void close();

private:
    int m_fd = -1;
};

} // namespace quorin::fs
