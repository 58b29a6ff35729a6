/*
 * Checks what a shared read open allows other holders of the file to do, and which error codes its
 * failures carry. The first test keeps descriptors and a write lock in separate scopes, because
 * leaving a scope releases the locks the next step needs gone. The second takes real bad paths
 * first, then failures injected through a fake OS.
 */
#include "platform/fs/sharedfile.h"
#include "platform/rtl/inouterror.h"
#include "tests/platform/failingos.h"
#include "tests/support/tempdrive.h"
#include "tests/support/writelock.h"

#include <gtest/gtest.h>

using namespace quorin;
using fs::openReadShared;

namespace {

// Turns the outcome into a number: the code of a thrown EInOutError, or 0 when the open succeeds.
// The descriptor is a discarded temporary, so a successful probe keeps no lock.
int codeOf(const std::string &path) {
    try {
        openReadShared(path);
    } catch (const EInOutError &e) {
        return e.errorCode();
    }
    return 0;
}

using test::WriteLock;

TEST(SharedFile, ReadersShareWritersAreRefused) {
    test::TempDrive d;
    d.file("c/f.txt", "abc");
    const std::string path = d.c("f.txt");
    {
        fs::UniqueFd first = openReadShared(path);
        fs::UniqueFd second = openReadShared(path); // readers share
        EXPECT_TRUE(first && second);
        WriteLock writer(path);
        EXPECT_FALSE(writer.held()); // our read lock keeps writers out
        char buffer[8];
        EXPECT_EQ(::read(first.get(), buffer, sizeof buffer), 3);
    }
    {
        WriteLock writer(path); // the read locks went with the descriptors
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(codeOf(path), 32);
    }
    EXPECT_EQ(codeOf(path), 0);
}

TEST(SharedFile, OpenFailuresCarryTheirCodes) {
    test::TempDrive d;
    d.file("c/f.txt", "abc");
    const struct {
        std::string path;
        int code;
    } cases[] = {
        {d.c("missing.txt"), 2},
        {d.c("nofolder/f.txt"), 3},
        {d.c("f.txt/x"), 3},
        {d.c(), 5}, // a folder is no file to read
    };
    for (const auto &c : cases)
        EXPECT_EQ(codeOf(c.path), c.code) << c.path;

    // A nonzero errno makes that call fail. A lock failing with ENOLCK or EINVAL expects 0: the
    // file still opens, whereas EAGAIN gives 32.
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
        fs::ScopedOs use(fake);
        EXPECT_EQ(codeOf(d.c("f.txt")), c.code)
            << c.openErr << "/" << c.fstatErr << "/" << c.lockErr;
    }
}

} // namespace
