// Helpers of the raw copy tests: a spool folder on a temporary drive, the
// spool file's fingerprint, a recording system-call seam.
#pragma once

#include "platform/fs/os.h"
#include "platform/rtl/inouterror.h"
#include "tests/support/tempdrive.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quorin::test {

inline std::string readAll(const std::string &path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return "<missing>";
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return text;
}

// Reads a FIFO to its end in a thread of its own. The read end is opened
// before the FIFO's writer comes (a writer finds a reader and does not fail
// with "not ready"), and reading starts once a writer is there.
class FifoReader {
public:
    explicit FifoReader(const std::string &path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {
        EXPECT_GE(m_fd, 0) << path;
        m_thread = std::thread([this] {
            for (;;) {
                pollfd pf{m_fd, POLLIN, 0};
                if (::poll(&pf, 1, 10000) <= 0)
                    return; // nobody came: the test fails on the text
                char buffer[65536];
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                    return;
                if (n > 0)
                    m_text.append(buffer, static_cast<std::size_t>(n));
            }
        });
    }
    ~FifoReader() {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    // Everything the writer wrote, once it has closed its end.
    std::string text() {
        if (m_thread.joinable())
            m_thread.join();
        return m_text;
    }

private:
    int m_fd;
    std::thread m_thread;
    std::string m_text;
};

// The error a call raises: {code, message}; {0, ""} when it raises nothing.
struct Raised {
    int code = 0;
    std::string message;
    bool operator==(const Raised &) const = default;
};
inline std::ostream &operator<<(std::ostream &os, const Raised &r) {
    return os << r.code << " \"" << r.message << "\"";
}
inline Raised raisedBy(const std::function<void()> &f) {
    try {
        f();
    } catch (const EInOutError &e) {
        return {e.errorCode(), e.message()};
    }
    return {};
}

// A drive C: whose folder "spool" is the current directory, holding the
// spool file TmpA.IMP; check() verifies the spool file is as written.
class SpoolFolder {
public:
    explicit SpoolFolder(const std::string &content = "") {
        drive.mkdir("c/spool");
        drive.startIn("c/spool");
        setSpool(content);
    }
    void setSpool(const std::string &content) {
        m_content = content;
        drive.file("c/spool/TmpA.IMP", content);
        // An mtime in the past, so that any write would show.
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, spool().c_str(), times, 0);
    }
    std::string spool() const { return drive.c("spool/TmpA.IMP"); }
    std::string out(const std::string &name = "out.prn") const { return drive.c("spool/" + name); }
    // The spool file's bytes and mtime are unchanged.
    void check() const {
        struct stat st {};
        ASSERT_EQ(::stat(spool().c_str(), &st), 0) << "spool file gone";
        EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << "spool file touched";
        EXPECT_EQ(readAll(spool()), m_content) << "spool file changed";
    }

    TempDrive drive;

private:
    std::string m_content;
};

// Real calls, with failures and a record of what was written where.
class RecordingOs : public fs::Os {
public:
    int failOpen = 0, failWrite = 0, failClose = 0, failFstat = 0;
    mode_t fakeMode = 0;    // nonzero: fstat reports this type
    int failWriteAfter = 0; // with failWrite: the first N writes succeed
    int writes = 0, reads = 0, closes = 0;
    std::vector<std::size_t> writeSizes;

    int open(const char *path, int flags, mode_t mode) override {
        if (failOpen) {
            errno = failOpen;
            return -1;
        }
        return fs::Os::open(path, flags, mode);
    }
    ssize_t read(int fd, void *buffer, std::size_t size) override {
        ++reads;
        return fs::Os::read(fd, buffer, size);
    }
    ssize_t write(int fd, const void *buffer, std::size_t size) override {
        if (failWrite && writes >= failWriteAfter) {
            errno = failWrite;
            return -1;
        }
        ++writes;
        writeSizes.push_back(size);
        return fs::Os::write(fd, buffer, size);
    }
    int close(int fd) override {
        ++closes;
        const int rc = fs::Os::close(fd);
        if (failClose) {
            errno = failClose;
            return -1;
        }
        return rc;
    }
    int fstat(int fd, struct stat *st) override {
        if (failFstat) {
            errno = failFstat;
            return -1;
        }
        const int rc = fs::Os::fstat(fd, st);
        if (fakeMode)
            st->st_mode = (st->st_mode & ~S_IFMT) | fakeMode;
        return rc;
    }
};

} // namespace quorin::test
