#include "app/core/copiaspool.h"
#include "tests/app/copytestutil.h"

#include "tests/support/writelock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace quorin;
using namespace std::string_literals;
using test::Raised;
using test::raisedBy;
using test::readAll;
using test::RecordingOs;
using test::SpoolFolder;

namespace {

struct ByteCase {
    const char *what;
    std::string in, out;
};

// Every line rule of the copy, as spool bytes and the bytes the device gets.
std::vector<ByteCase> byteCases() {
    const std::string longLine(10000, 'x');
    const std::string block(300, 'y'); // longer than a buffer
    return {
        {"empty file", "", ""},
        {"CR LF lines unchanged", "A\r\nB\r\n", "A\r\nB\r\n"},
        {"last line without end", "A\r\nB", "A\r\nB\r\n"},
        {"bare CR ends lines", "A\rB\r", "A\r\nB\r\n"},
        {"lone CR then CR LF: empty line", "A\r\r\nB", "A\r\n\r\nB\r\n"},
        {"empty line kept", "A\r\n\r\nB\r\n", "A\r\n\r\nB\r\n"},
        {"line of one LF dropped", "A\r\n\n\r\nB\r\n", "A\r\nB\r\n"},
        {"LF line at the end dropped", "A\r\n\n", "A\r\n"},
        {"LF is content", "A\nB\n\r\n", "A\nB\n\r\n"},
        {"LF-only file is one line", "A\nB\n", "A\nB\n\r\n"},
        {"Ctrl-Z after a line end",
         "A\r\n\x1a"
         "B\r\n",
         "A\r\n"},
        {"Ctrl-Z inside a line",
         "A\x1a"
         "B",
         "A\r\n"},
        {"Ctrl-Z first",
         "\x1a"
         "A\r\n",
         ""},
        {"two LFs are content", "\n\n\r\n", "\n\n\r\n"},
        {"LF after CR LF is a line", "A\r\n\nB", "A\r\n\nB\r\n"},
        {"NUL bytes pass", "A\0B\r\n\0\r\n"s, "A\0B\r\n\0\r\n"s},
        {"high bytes pass", "\xe7\xe3o\xff\r\n", "\xe7\xe3o\xff\r\n"},
        {"long line whole", longLine + "\r\nB", longLine + "\r\nB\r\n"},
        {"CR LF split over a buffer edge", std::string(127, 'a') + "\r\nB",
         std::string(127, 'a') + "\r\nB\r\n"},
        {"many long lines", block + "\r" + block + "\n" + block + "\r\n",
         block + "\r\n" + block + "\n" + block + "\r\n"},
    };
}

void makeRaw(int fd) {
    termios t{};
    ASSERT_EQ(::tcgetattr(fd, &t), 0);
    ::cfmakeraw(&t);
    ASSERT_EQ(::tcsetattr(fd, TCSANOW, &t), 0);
}

// A pseudo-terminal: a character device whose output the test reads back.
struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(master, 0);
        ::grantpt(master);
        ::unlockpt(master);
        slave = ::ptsname(master);
        // Keep the slave open ourselves, so the line discipline stays set up
        // between the copy's open and close, and keep it raw (no CR/LF
        // translation).
        holder = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        makeRaw(holder);
    }
    ~Pty() {
        ::close(holder);
        ::close(master);
    }
    // Reads what is there now, waiting up to `ms` for the first byte.
    std::string readAvailable(int ms) const {
        std::string got;
        pollfd pf{master, POLLIN, 0};
        while (::poll(&pf, 1, got.empty() ? ms : 50) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Reads until `want` bytes have come or `ms` pass without any.
    std::string readBytes(std::size_t want, int ms) const {
        std::string got;
        while (got.size() < want) {
            const std::string more = readAvailable(ms);
            if (more.empty())
                break;
            got += more;
        }
        return got;
    }
    int holder = -1;
};

} // namespace

TEST(CopiaSpool, ByteCasesIntoARegularFile) {
    for (const auto &c : byteCases()) {
        SpoolFolder s(c.in);
        s.drive.file("c/spool/out.prn", "old content, longer than the new one\r\n");
        CopiaSpool("out.prn", "TmpA.IMP");
        EXPECT_EQ(readAll(s.out()), c.out) << c.what;
        s.check();
    }
}

TEST(CopiaSpool, ByteCasesIntoAFifo) {
    for (const auto &c : byteCases()) {
        SpoolFolder s(c.in);
        ASSERT_EQ(::mkfifo(s.out("pipe").c_str(), 0600), 0);
        auto reader = std::async(std::launch::async, [&] { return readAll(s.out("pipe")); });
        CopiaSpool("C:\\SPOOL\\PIPE", "tmpa.imp"); // names case-blind
        EXPECT_EQ(reader.get(), c.out) << c.what;
        s.check();
    }
}

TEST(CopiaSpool, ByteCasesIntoAPseudoTerminal) {
    for (const auto &c : byteCases()) {
        SpoolFolder s(c.in);
        Pty pty;
        s.drive.link("map/lpt3", pty.slave);
        s.drive.use();
        std::thread copy([&] { CopiaSpool("lpt3:", "TmpA.IMP"); });
        const std::string got = pty.readBytes(c.out.size(), 2000);
        copy.join();
        EXPECT_EQ(got + pty.readAvailable(50), c.out) << c.what;
        s.check();
    }
}

TEST(CopiaSpool, CharacterDeviceGetsEachLineBeforeTheNextIsRead) {
    SpoolFolder s;
    // The spool file is a FIFO that the test feeds one line at a time.
    ::unlink(s.spool().c_str());
    ASSERT_EQ(::mkfifo(s.spool().c_str(), 0600), 0);
    Pty pty;
    s.drive.link("map/com2", pty.slave);
    s.drive.use();
    std::thread copy([&] { CopiaSpool("COM2", "TmpA.IMP"); });
    const int feed = ::open(s.spool().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(feed, 0);
    // A line of one LF is dropped, so nothing arrives for it.
    const char *lines[] = {"first\r\n", "second\r\n", "\n\r\n", "third\r\n"};
    const char *expected[] = {"first\r\n", "second\r\n", "", "third\r\n"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(::write(feed, lines[i], strlen(lines[i])), ssize_t(strlen(lines[i])));
        const std::string want = expected[i];
        EXPECT_EQ(pty.readBytes(want.size(), want.empty() ? 200 : 5000), want)
            << "after line " << i;
    }
    ::close(feed);
    copy.join();
    EXPECT_EQ(pty.readAvailable(200), "");
}

TEST(CopiaSpool, BlocksOnFilesAndPipesLinesOnCharacterDevices) {
    const std::string text = "short\r\n" + std::string(200, 'L') + "\r\nend";
    {
        SpoolFolder s(text);
        RecordingOs os;
        ScopedChannelOs use(os);
        CopiaSpool("out.prn", "TmpA.IMP");
        // 7 + 202 + 5 = 214 bytes: one full block, then the rest at close.
        EXPECT_EQ(os.writeSizes, (std::vector<std::size_t>{128, 86}));
    }
    {
        SpoolFolder s(text);
        Pty pty;
        s.drive.link("map/lpt1", pty.slave);
        s.drive.use();
        RecordingOs os;
        ScopedChannelOs use(os);
        std::thread drain([&] { pty.readBytes(214, 3000); });
        CopiaSpool("LPT1", "TmpA.IMP");
        drain.join();
        // Line by line; within a line a full buffer is passed on at once.
        EXPECT_EQ(os.writeSizes, (std::vector<std::size_t>{7, 128, 74, 5}));
    }
}

TEST(CopiaSpool, DeviceNameIsCutTo259Characters) {
    SpoolFolder s("A\r\n");
    const std::string folder(100, 'a');
    s.drive.mkdir("c/spool/sub");
    s.drive.mkdir("c/spool/sub/" + folder);
    const std::string name = "sub\\" + folder + "\\" + std::string(154, 'b');
    ASSERT_EQ(name.size(), 259u);
    CopiaSpool(name + std::string(41, 'c'), "TmpA.IMP");
    EXPECT_EQ(readAll(s.out("sub/" + folder + "/" + std::string(154, 'b'))), "A\r\n");
    s.check();
}

TEST(CopiaSpool, DeviceThatCannotBeOpenedStopsBeforeReading) {
    struct Case {
        const char *what;
        std::string device;
        int openErr;
        Raised raised;
    };
    const Case cases[] = {
        {"missing folder", "C:\\nofolder\\out.prn", 0, {3, "Invalid filename"}},
        {"no access", "out.prn", EACCES, {5, "File access denied"}},
        {"port whose device is absent", "LPT2", 0, {2, "File not found"}},
        {"folder as device", "C:\\spool", 0, {5, "File access denied"}},
        {"unknown drive", "Q:\\out.prn", 0, {3, "Invalid filename"}},
        {"invalid name", "out?.prn", 0, {123, "I/O error 123"}},
        {"too many open files", "out.prn", EMFILE, {4, "Too many open files"}},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\n");
        s.drive.link("map/lpt2", "/dev/quorin-absent-port");
        s.drive.use();
        RecordingOs os;
        os.failOpen = c.openErr;
        ScopedChannelOs use(os);
        EXPECT_EQ(raisedBy([&] { CopiaSpool(c.device, "TmpA.IMP"); }), c.raised) << c.what;
        EXPECT_EQ(os.reads, 0) << c.what;
        EXPECT_EQ(::access("/dev/quorin-absent-port", F_OK), -1) << "a port was created";
        s.check();
    }
}

TEST(CopiaSpool, OutputOfUnknownKindIsClosedAgainWith105) {
    for (int variant = 0; variant < 2; ++variant) {
        SpoolFolder s("A\r\n");
        RecordingOs os;
        if (variant == 0)
            os.fakeMode = S_IFBLK; // a disk: refused
        else
            os.failFstat = EIO;
        ScopedChannelOs use(os);
        EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpA.IMP"); }),
                  (Raised{105, "I/O error 105"}));
        EXPECT_EQ(os.closes, 1);
        EXPECT_EQ(os.reads, 0);
        s.check();
    }
}

TEST(CopiaSpool, SpoolFileGoneOrLockedAfterTheDeviceWasOpened) {
    {
        SpoolFolder s("A\r\n");
        s.drive.file("c/spool/out.prn", "earlier report");
        EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpGone.IMP"); }),
                  (Raised{2, "File not found"}));
        EXPECT_EQ(readAll(s.out()), ""); // emptied: the device came first
        s.check();
    }
    {
        SpoolFolder s("A\r\n");
        s.drive.file("c/spool/out.prn", "earlier report");
        {
            const test::WriteLock writer(s.spool());
            ASSERT_TRUE(writer.held());
            EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpA.IMP"); }),
                      (Raised{32, "I/O error 32"}));
        }
        EXPECT_EQ(readAll(s.out()), "");
        s.check();
    }
}

TEST(CopiaSpool, WriteReadAndCloseFailuresStopTheCopy) {
    const std::string text = std::string(300, 'x') + "\r\nlast\r\n";
    {
        SpoolFolder s(text);
        s.drive.link("map/lpt1", "/dev/full");
        s.drive.use();
        EXPECT_EQ(raisedBy([&] { CopiaSpool("lpt1", "TmpA.IMP"); }), (Raised{101, "Disk full"}));
        s.check();
    }
    struct Case {
        const char *what;
        int writeErr, writeAfter, closeErr;
        Raised raised;
        std::string written;
    };
    const Case cases[] = {
        {"disk full at the second block", ENOSPC, 1, 0, {101, "Disk full"}, std::string(128, 'x')},
        {"I/O error at once", EIO, 0, 0, {31, "I/O error 31"}, ""},
        {"quota", EDQUOT, 2, 0, {101, "Disk full"}, std::string(256, 'x')},
        {"close fails", 0, 0, EIO, {31, "I/O error 31"}, text},
    };
    for (const auto &c : cases) {
        SpoolFolder s(text);
        RecordingOs os;
        os.failWrite = c.writeErr;
        os.failWriteAfter = c.writeAfter;
        os.failClose = c.closeErr;
        ScopedChannelOs use(os);
        EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpA.IMP"); }), c.raised) << c.what;
        EXPECT_EQ(readAll(s.out()), c.written) << c.what;
        s.check();
    }
    {
        // A read failure in the loop: what was converted before it is
        // written out as the device channel is closed.
        struct FailingRead : RecordingOs {
            ssize_t read(int fd, void *b, std::size_t n) override {
                if (++reads > 1) {
                    errno = EIO;
                    return -1;
                }
                return ChannelOs::read(fd, b, n);
            }
        } os;
        SpoolFolder s("A\r\n" + std::string(200, 'z'));
        ScopedChannelOs use(os);
        EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpA.IMP"); }),
                  (Raised{31, "I/O error 31"}));
        EXPECT_EQ(readAll(s.out()), "A\r\n");
        s.check();
    }
}

TEST(CopiaSpool, ReaderGoingAwayIsAnIOErrorNotASignal) {
    SpoolFolder s(std::string(1 << 20, 'p') + "\r\n");
    ASSERT_EQ(::mkfifo(s.out("pipe").c_str(), 0600), 0);
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, nullptr, &before);
    std::thread reader([&] {
        const int fd = ::open(s.out("pipe").c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[64];
        (void)!::read(fd, buffer, sizeof buffer);
        ::close(fd);
    });
    // Under the default disposition a SIGPIPE would end the test program.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    struct sigaction old {};
    sigaction(SIGPIPE, &dfl, &old);
    const Raised r = raisedBy([&] { CopiaSpool("pipe", "TmpA.IMP"); });
    reader.join();
    EXPECT_EQ(r, (Raised{109, "I/O error 109"}));
    sigset_t pending, after;
    sigpending(&pending);
    EXPECT_FALSE(sigismember(&pending, SIGPIPE));
    pthread_sigmask(SIG_SETMASK, nullptr, &after);
    EXPECT_EQ(sigismember(&after, SIGPIPE), sigismember(&before, SIGPIPE));
    sigaction(SIGPIPE, &old, nullptr);
    s.check();
}
