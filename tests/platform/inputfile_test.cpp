// Files opened for reading while others may read but not write them: the
// locks that keep writers out, the kinds of object that are no file, reading
// a file that another program cuts short.
#include "platform/fs/inputfile.h"
#include "platform/fs/sharinglock.h"
#include "platform/rtl/inouterror.h"
#include "tests/platform/failingos.h"
#include "tests/support/errorcode.h"
#include "tests/support/tempdrive.h"
#include "tests/support/writelock.h"

#include <gtest/gtest.h>

#include <sys/file.h>
#include <sys/stat.h>

#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace quorin;
using fs::InputFile;
using test::ioErrorCode;

namespace {

int codeOf(const std::string &path) {
    return ioErrorCode([&] { InputFile::openShared(path); });
}

// A lock by flock(), as some writers take it instead of fcntl locks.
class FlockWriter {
public:
    explicit FlockWriter(const std::string &path) : m_fd(::open(path.c_str(), O_RDWR)) {
        m_held = m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
    }
    ~FlockWriter() { ::close(m_fd); }
    bool held() const { return m_held; }

private:
    int m_fd;
    bool m_held = false;
};

TEST(InputFile, ReadersShareWritersAreRefused) {
    test::TempDrive d;
    d.file("c/f.txt", "abc");
    const std::string path = d.c("f.txt");
    {
        InputFile first = InputFile::openShared(path);
        InputFile second = InputFile::openShared(path); // readers share
        EXPECT_TRUE(first.isOpen() && second.isOpen());
        test::WriteLock writer(path);
        EXPECT_FALSE(writer.held()); // our read lock keeps fcntl writers out
        FlockWriter flockWriter(path);
        EXPECT_FALSE(flockWriter.held()); // and flock() writers
        char buffer[8];
        EXPECT_EQ(first.read(buffer, sizeof buffer), 3u);
        EXPECT_EQ(first.id(), second.id());
    }
    {
        test::WriteLock writer(path); // the locks went with the files
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(codeOf(path), 32);
    }
    {
        FlockWriter writer(path);
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(codeOf(path), 32);
    }
    EXPECT_EQ(codeOf(path), 0);
}

// A sharing violation says in its detail who keeps the file: a writer from
// a reader, any holder from a writer.
TEST(SharingLock, AViolationSaysWhoKeepsTheFile) {
    test::TempDrive d;
    d.file("c/f.txt", "abc");
    const std::string path = d.c("f.txt");
    const std::string writing =
        "another program is writing the file and keeps readers out until it is done";
    const std::string holding =
        "another program has the file open, reading or writing it, and holds a lock on it";
    const auto detailOf = [&](fs::ShareMode mode) -> std::string {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        std::string detail = "<no error>";
        try {
            fs::takeSharingLock(fd, mode);
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.errorCode(), 32);
            detail = e.detail();
        }
        ::close(fd);
        return detail;
    };
    {
        test::WriteLock writer(path); // fcntl
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(detailOf(fs::ShareMode::ShareRead), writing);
        EXPECT_EQ(detailOf(fs::ShareMode::DenyOthers), holding);
    }
    {
        FlockWriter writer(path); // flock()
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(detailOf(fs::ShareMode::ShareRead), writing);
    }
    {
        InputFile reader = InputFile::openShared(path);
        EXPECT_EQ(detailOf(fs::ShareMode::DenyOthers), holding);
        EXPECT_EQ(detailOf(fs::ShareMode::ShareRead), "<no error>"); // readers share
    }
}

TEST(InputFile, OnlyARegularFileIsAFileToRead) {
    test::TempDrive d;
    d.file("c/f.txt", "abc");
    ASSERT_EQ(::mkfifo(d.c("fifo").c_str(), 0644), 0);
    d.link("c/zero", "/dev/zero");
    d.link("c/file-link", d.c("f.txt"));
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {d.c("f.txt"), 0},       {d.c("file-link"), 0},
        {d.c("missing.txt"), 2}, {d.c("nofolder/f.txt"), 3},
        {d.c("f.txt/x"), 3},     {d.c(), 5}, // a folder is no file to read
        {d.c("fifo"), 2},                    // nobody writes it: no wait for a writer
        {d.c("zero"), 2},                    // a device never ends: never read
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeOf(c.path), c.code) << c.path;
}

TEST(InputFile, SystemFailuresCarryTheirCodes) {
    test::TempDrive d;
    d.file("c/f.txt", "abc");
    const struct {
        int openErr, fstatErr, lockErr, code;
    } injected[] = {
        {EMFILE, 0, 0, 4},  {ENFILE, 0, 0, 4}, {EACCES, 0, 0, 5}, {EIO, 0, 0, 31},  {0, EIO, 0, 31},
        {0, 0, EAGAIN, 32}, {0, 0, ENOLCK, 0}, {0, 0, EINVAL, 0}, {0, 0, EBADF, 9},
    };
    for (const auto &c : injected) {
        test::FailingOs fake;
        fake.failOpen = c.openErr;
        fake.failFstat = c.fstatErr;
        fake.failLock = c.lockErr;
        ScopedOverride<fs::Os> use(fake);
        EXPECT_EQ(codeOf(d.c("f.txt")), c.code)
            << c.openErr << "/" << c.fstatErr << "/" << c.lockErr;
    }
}

TEST(InputFile, AFileCutShortWhileItIsReadIsAReadError) {
    test::TempDrive d;
    d.file("c/f.txt", std::string(100000, 'x'));
    InputFile file = InputFile::openShared(d.c("f.txt"));
    char buffer[4096];
    EXPECT_EQ(file.read(buffer, sizeof buffer), sizeof buffer);
    // Another program, taking no lock, cuts the file.
    ASSERT_EQ(::truncate(d.c("f.txt").c_str(), 10000), 0);
    EXPECT_EQ(ioErrorCode([&] {
                  while (file.read(buffer, sizeof buffer) > 0) {
                  }
              }),
              100);

    // A file that grows, or is read to its end, is no error.
    InputFile whole = InputFile::openShared(d.c("f.txt"));
    ASSERT_TRUE(whole.readAll(1 << 20));
    EXPECT_EQ(whole.readAll(1 << 20), std::string());
}

TEST(InputFile, ReadAllStopsAtItsLimit) {
    test::TempDrive d;
    d.file("c/f.txt", std::string(5000, 'x'));
    EXPECT_EQ(InputFile::openShared(d.c("f.txt")).readAll(5000), std::string(5000, 'x'));
    EXPECT_EQ(InputFile::openShared(d.c("f.txt")).readAll(4999), std::nullopt);
}

} // namespace
