#include "app/core/copiaspool.h"
#include "app/core/textchannel.h"
#include "tests/app/copytestutil.h"

#include "tests/support/writelock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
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
        {"line of one LF first dropped", "\n\r\nA\r\n", "A\r\n"},
        {"lines of one LF among CR LF lines dropped", "A\r\nB\r\n\n\r\n\n\r\nC\r\nD\r\n",
         "A\r\nB\r\nC\r\nD\r\n"},
        {"CR LF lines after a bare CR", "A\rB\r\nC\r\n", "A\r\nB\r\nC\r\n"},
        {"CR LF lines, then Ctrl-Z inside a line", "A\r\nB\r\nC\x1a\r\n", "A\r\nB\r\nC\r\n"},
        {"CR LF lines, then a CR before Ctrl-Z", "A\r\nB\r\x1a\n", "A\r\nB\r\n"},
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

// The reader's blocks may end anywhere: inside a line, between CR and LF,
// right before a Ctrl-Z or inside a line of one LF. Every byte case read a
// few bytes at a time, and reports whose edges fall on the real block size,
// give the same bytes as read whole.
TEST(CopiaSpool, ByteCasesWithReadBlocksEndingAnywhere) {
    struct ShortReads : RecordingOs {
        std::size_t most = 1;
        ssize_t read(int fd, void *buffer, std::size_t size) override {
            return RecordingOs::read(fd, buffer, std::min(size, most));
        }
    };
    for (const std::size_t most : {1, 2, 3, 5}) {
        for (const auto &c : byteCases()) {
            SpoolFolder s(c.in);
            {
                ShortReads os;
                os.most = most;
                ScopedOverride<fs::Os> use(os);
                CopiaSpool("out.prn", "TmpA.IMP");
            }
            EXPECT_EQ(readAll(s.out()), c.out) << c.what << ", reads of " << most;
            s.check();
        }
    }
    const std::size_t block = TextReader::ReadBlockSize;
    const std::string a(block, 'a');
    const std::string b = a.substr(0, block - 1), c = a.substr(0, block - 2),
                      d = a.substr(0, block - 3);
    const ByteCase edges[] = {
        {"CR ends the block, LF begins the next", b + "\r\nB", b + "\r\nB\r\n"},
        {"CR ends the block and the file", b + "\r", b + "\r\n"},
        {"CR ends the block, Ctrl-Z begins the next", b + "\r\x1aZ", b + "\r\n"},
        {"Ctrl-Z begins the next block", c + "\r\n\x1aZ", c + "\r\n"},
        {"a line over a block edge ends at Ctrl-Z", a + "\x1aZ", a + "\r\n"},
        {"a line of one LF over a block edge is dropped", d + "\r\n\n\r\nB", d + "\r\nB\r\n"},
        {"a line over three blocks", a + a + "xy\rB", a + a + "xy\r\nB\r\n"},
        {"the file is one block", c + "\r\n", c + "\r\n"},
    };
    for (const auto &e : edges) {
        SpoolFolder s(e.in);
        CopiaSpool("out.prn", "TmpA.IMP");
        EXPECT_TRUE(readAll(s.out()) == e.out) << e.what;
        s.check();
    }
}

TEST(CopiaSpool, ByteCasesIntoAFifo) {
    for (const auto &c : byteCases()) {
        SpoolFolder s(c.in);
        ASSERT_EQ(::mkfifo(s.out("pipe").c_str(), 0600), 0);
        test::FifoReader reader(s.out("pipe"));
        CopiaSpool("C:\\SPOOL\\PIPE", "tmpa.imp"); // names case-blind
        EXPECT_EQ(reader.text(), c.out) << c.what;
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

// Hands the spool file's bytes over one line per read, each only when the
// test allows it, as a slow disk or network would.
class LineByLineSpool : public fs::Os {
public:
    explicit LineByLineSpool(std::vector<std::string> lines) : m_lines(std::move(lines)) {}
    int open(const char *path, int flags, mode_t mode) override {
        const int fd = fs::Os::open(path, flags, mode);
        if (std::string_view(path).ends_with("TmpA.IMP"))
            m_spoolFd = fd;
        return fd;
    }
    ssize_t read(int fd, void *buffer, std::size_t size) override {
        if (fd != m_spoolFd)
            return fs::Os::read(fd, buffer, size);
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_allowed > m_given; });
        if (m_given == m_lines.size())
            return 0;
        const std::string &line = m_lines[m_given++];
        std::memcpy(buffer, line.data(), std::min(size, line.size()));
        return ssize_t(std::min(size, line.size()));
    }
    // Lets one more read through (the end of the file after the last line).
    void allowOne() {
        std::lock_guard lock(m_mutex);
        ++m_allowed;
        m_changed.notify_all();
    }

private:
    std::vector<std::string> m_lines;
    int m_spoolFd = -1;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_allowed = 0, m_given = 0;
};

TEST(CopiaSpool, CharacterDeviceGetsEachLineBeforeTheNextIsRead) {
    // A line of one LF is dropped, so nothing arrives for it.
    const std::vector<std::string> lines = {"first\r\n", "second\r\n", "\n\r\n", "third\r\n"};
    const char *expected[] = {"first\r\n", "second\r\n", "", "third\r\n"};
    SpoolFolder s("first\r\nsecond\r\n\n\r\nthird\r\n");
    Pty pty;
    s.drive.link("map/com2", pty.slave);
    s.drive.use();
    LineByLineSpool spool(lines);
    ScopedOverride<fs::Os> use(spool);
    std::thread copy([&] { CopiaSpool("COM2", "TmpA.IMP"); });
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The copy may read one more line; while it waits for the next, the
        // line it holds must already be on the device. (The dropped line
        // shows only as nothing arriving before the next.)
        spool.allowOne();
        const std::string want = expected[i];
        if (!want.empty()) {
            EXPECT_EQ(pty.readBytes(want.size(), 5000), want) << "line " << i;
        }
    }
    spool.allowOne(); // the end of the file
    copy.join();
    EXPECT_EQ(pty.readAvailable(200), "");
    s.check();
}

TEST(CopiaSpool, LargeBlocksOnFilesAndPipesLinesOnCharacterDevices) {
    const std::string text = "short\r\n" + std::string(200, 'L') + "\r\nend";
    {
        // 7 + 202 + 5 = 214 bytes: one write when the channel closes.
        SpoolFolder s(text);
        RecordingOs os;
        ScopedOverride<fs::Os> use(os);
        CopiaSpool("out.prn", "TmpA.IMP");
        EXPECT_EQ(os.writeSizes, (std::vector<std::size_t>{214}));
    }
    // Long reports: full blocks, then the rest; blocks stay whole also when
    // converted lines (a line of one LF, a bare CR) stand among unchanged
    // CR LF lines.
    std::string lines;
    while (lines.size() < 150000)
        lines += std::string(98, 'b') + "\r\n";
    const ByteCase longReports[] = {
        {"CR LF lines", lines, lines},
        {"converted lines first", "head\r\n\n\r" + lines + "tail", "head\r\n" + lines + "tail\r\n"},
    };
    for (const auto &c : longReports) {
        SpoolFolder s(c.in);
        RecordingOs os;
        ScopedOverride<fs::Os> use(os);
        CopiaSpool("out.prn", "TmpA.IMP");
        ASSERT_EQ(os.writeSizes.size(), 3u) << c.what;
        EXPECT_EQ(os.writeSizes[0], TextWriter::BlockSize) << c.what;
        EXPECT_EQ(os.writeSizes[1], TextWriter::BlockSize) << c.what;
        EXPECT_TRUE(readAll(s.out()) == c.out) << c.what;
    }
    {
        SpoolFolder s(text);
        Pty pty;
        s.drive.link("map/lpt1", pty.slave);
        s.drive.use();
        RecordingOs os;
        ScopedOverride<fs::Os> use(os);
        std::thread drain([&] { pty.readBytes(214, 3000); });
        CopiaSpool("LPT1", "TmpA.IMP");
        drain.join();
        // Line by line; within a line a full 128-byte buffer is passed on.
        EXPECT_EQ(os.writeSizes, (std::vector<std::size_t>{7, 128, 74, 5}));
    }
}

// A name of up to 259 characters is written; a longer one is refused as
// Windows refuses it (206) before anything is opened: cut, it would name
// another file (a ".prn" name losing its extension).
TEST(CopiaSpool, DeviceNamesLongerThan259CharactersAreRefused) {
    const std::string folder(100, 'a');
    const std::string sub = "sub\\" + folder + "\\";
    const struct {
        std::string base; // the last component
        bool written;
    } cases[] = {
        {std::string(154, 'b'), true},           // 259 in all
        {std::string(155, 'b'), false},          // 260
        {std::string(154, 'b') + ".prn", false}, // its first 259: no extension
        {std::string(154, 'b') + std::string(41, 'c'), false},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\n");
        s.drive.mkdir("c/spool/sub");
        s.drive.mkdir("c/spool/sub/" + folder);
        const std::string name = sub + c.base;
        ASSERT_EQ(name.size() <= 259, c.written) << name.size();
        EXPECT_EQ(raisedBy([&] { CopiaSpool(name, "TmpA.IMP"); }),
                  (c.written ? Raised{} : Raised{206, "I/O error 206"}))
            << name.size();
        std::vector<std::string> made;
        for (const auto &e :
             std::filesystem::directory_iterator(s.drive.path("c/spool/sub/" + folder)))
            made.push_back(e.path().filename().string());
        EXPECT_EQ(made, c.written ? std::vector<std::string>{c.base} : std::vector<std::string>{})
            << name.size();
        s.check();
    }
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
        {"FIFO that nobody reads", "pipe", 0, {21, "I/O error 21"}},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\n");
        s.drive.link("map/lpt2", "/dev/quorin-absent-port");
        s.drive.use();
        ASSERT_EQ(::mkfifo(s.out("pipe").c_str(), 0600), 0);
        RecordingOs os;
        os.failOpen = c.openErr;
        ScopedOverride<fs::Os> use(os);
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
        ScopedOverride<fs::Os> use(os);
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
    const std::string text = std::string(200000, 'x') + "\r\nlast\r\n";
    {
        SpoolFolder s(text);
        s.drive.link("map/lpt1", "/dev/full");
        s.drive.use();
        EXPECT_EQ(raisedBy([&] { CopiaSpool("lpt1", "TmpA.IMP"); }), (Raised{101, "Disk full"}));
        s.check();
    }
    const std::size_t block = TextWriter::BlockSize;
    struct Case {
        const char *what;
        int writeErr, writeAfter, closeErr;
        Raised raised;
        std::string written;
    };
    const Case cases[] = {
        {"disk full at the second block",
         ENOSPC,
         1,
         0,
         {101, "Disk full"},
         std::string(block, 'x')},
        {"I/O error at once", EIO, 0, 0, {31, "I/O error 31"}, ""},
        {"quota", EDQUOT, 2, 0, {101, "Disk full"}, std::string(2 * block, 'x')},
        {"close fails", 0, 0, EIO, {31, "I/O error 31"}, text},
    };
    for (const auto &c : cases) {
        SpoolFolder s(text);
        RecordingOs os;
        os.failWrite = c.writeErr;
        os.failWriteAfter = c.writeAfter;
        os.failClose = c.closeErr;
        ScopedOverride<fs::Os> use(os);
        Raised raised;
        std::string detail;
        try {
            CopiaSpool("out.prn", "TmpA.IMP");
        } catch (const EInOutError &e) {
            raised = {e.errorCode(), e.message()};
            detail = e.detail();
        }
        EXPECT_EQ(raised, c.raised) << c.what;
        // Standard error then names the operation, the file and the system's
        // text (the spool file is closed first, so a failing close is its).
        EXPECT_EQ(detail, c.closeErr ? "close " + s.spool() + ": " + std::strerror(c.closeErr)
                                     : "write to " + s.out() + ": " + std::strerror(c.writeErr))
            << c.what;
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
                return fs::Os::read(fd, b, n);
            }
        } os;
        SpoolFolder s("A\r\n" + std::string(200, 'z'));
        ScopedOverride<fs::Os> use(os);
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
    // The reader is there before the copy opens the FIFO, takes a little and
    // goes away.
    const int fd = ::open(s.out("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::thread reader([&] {
        pollfd pf{fd, POLLIN, 0};
        ::poll(&pf, 1, 10000);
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

TEST(CopiaSpool, ADestinationThatIsTheSpoolFileItselfIsRefusedUntouched) {
    // Whatever name leads to it, the spool file is never emptied: the copy
    // fails as a sharing violation before anything is written.
    const struct {
        const char *what;
        std::string device;
    } cases[] = {
        {"its own name", "TmpA.IMP"},
        {"another letter case", "tmpa.imp"},
        {"a full name", "C:\\SPOOL\\TMPA.IMP"},
        {"a symbolic link", "link.prn"},
        {"a hard link", "hard.prn"},
        {"a port mapped to it", "LPT3"},
        {"a shared printer mapped to it", "\\\\SRV\\Q"},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\nB\r\n");
        s.drive.link("c/spool/link.prn", s.spool());
        ASSERT_EQ(::link(s.spool().c_str(), s.out("hard.prn").c_str()), 0);
        s.drive.link("map/lpt3", s.spool());
        s.drive.mkdir("map/unc");
        s.drive.mkdir("map/unc/SRV");
        s.drive.link("map/unc/SRV/Q", s.spool());
        s.drive.use();
        EXPECT_EQ(raisedBy([&] { CopiaSpool(c.device, "TmpA.IMP"); }), (Raised{32, "I/O error 32"}))
            << c.what;
        s.check();
    }
}

TEST(CopiaSpool, ADestinationThatOthersReadIsNotEmptied) {
    // Readers that share a file for reading only (a lock of either kind)
    // keep it from being emptied, as the spool channel keeps writers out.
    for (int kind = 0; kind < 2; ++kind) {
        SpoolFolder s("A\r\n");
        s.drive.file("c/spool/out.prn", "another program reads this\r\n");
        const int fd = ::open(s.out().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        if (kind == 0) {
            struct flock lock {};
            lock.l_type = F_RDLCK;
            lock.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(fd, F_OFD_SETLK, &lock), 0);
        } else {
            ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        }
        EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpA.IMP"); }),
                  (Raised{32, "I/O error 32"}))
            << kind;
        EXPECT_EQ(readAll(s.out()), "another program reads this\r\n");
        ::close(fd);
        CopiaSpool("out.prn", "TmpA.IMP"); // once it has gone, the copy goes through
        EXPECT_EQ(readAll(s.out()), "A\r\n");
        s.check();
    }
}

TEST(CopiaSpool, ASpoolFileWrittenUnderAFlockIsNotRead) {
    SpoolFolder s("A\r\n");
    s.drive.file("c/spool/out.prn", "earlier report");
    const int fd = ::open(s.spool().c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpA.IMP"); }), (Raised{32, "I/O error 32"}));
    ::close(fd);
    s.check();
}

// Cuts the spool file short after its first read, as a program that takes no
// lock would.
class TruncatingOs : public fs::Os {
public:
    TruncatingOs(std::string path, off_t length) : m_path(std::move(path)), m_length(length) {}
    ssize_t read(int fd, void *buffer, std::size_t size) override {
        const ssize_t n = fs::Os::read(fd, buffer, size);
        if (!m_done && n > 0) {
            m_done = true;
            EXPECT_EQ(::truncate(m_path.c_str(), m_length), 0);
        }
        return n;
    }

private:
    std::string m_path;
    off_t m_length;
    bool m_done = false;
};

TEST(CopiaSpool, AReportCutShortWhileItIsCopiedIsAReadError) {
    // Three read blocks, cut to one and a half after the first read.
    const std::size_t block = TextReader::ReadBlockSize;
    std::string report;
    for (int i = 0; report.size() < 3 * block; ++i)
        report += "line " + std::to_string(i) + std::string(60, '.') + "\r\n";
    SpoolFolder s(report);
    const std::size_t kept = block + block / 2;
    TruncatingOs cutter(s.spool(), off_t(kept));
    {
        ScopedOverride<fs::Os> use(cutter);
        EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpA.IMP"); }),
                  (Raised{100, "Read beyond end of file"}));
    }
    // What was read before the cut was written, as for any failure part-way.
    const std::string written = readAll(s.out());
    EXPECT_GT(written.size(), TextReader::ReadBlockSize / 2);
    EXPECT_LE(written.size(), kept);
    EXPECT_EQ(written, report.substr(0, written.size()));
}

TEST(CopiaSpool, DosDeviceNamesAsWindowsReadsThemReachThePort) {
    for (const char *name : {"LPT1", "lpt1:", "LPT1 ", "LPT1.", "LPT1: ", "\\\\.\\LPT1", "LPT1.txt",
                             "C:\\SAIDA\\LPT1", "PRN"}) {
        SpoolFolder s("A\r\n");
        s.drive.link("map/lpt1", s.drive.c("port.txt"));
        s.drive.use();
        CopiaSpool(name, "TmpA.IMP");
        EXPECT_EQ(readAll(s.drive.c("port.txt")), "A\r\n") << name;
        for (const char *file : {"LPT1", "lpt1", "LPT1.txt", "LPT1."})
            EXPECT_EQ(::access(s.out(file).c_str(), F_OK), -1) << name << " made a file " << file;
        s.check();
    }
}

TEST(CopiaSpool, SharedPrintersMappedToAFileThatDoesNotExistYet) {
    SpoolFolder s("A\r\n");
    s.drive.mkdir("map/unc");
    s.drive.mkdir("map/unc/SRV");
    s.drive.link("map/unc/SRV/Q", s.drive.c("queue.prn")); // not there yet
    s.drive.use();
    CopiaSpool("\\\\SRV\\Q", "TmpA.IMP");
    EXPECT_EQ(readAll(s.drive.c("queue.prn")), "A\r\n");
    s.check();
}

// Where a map link leads is decided by what it finally names, however the
// links are written: nothing under /dev is "File not found" and nothing is
// created there; a regular file, wherever it lives, is emptied first.
TEST(CopiaSpool, MapLinksAreDecidedByWhatTheyFinallyName) {
    const std::string tag = "/dev/quorin-test-" + std::to_string(::getpid());
    {
        SpoolFolder s("A\r\n");
        // lpt1 -> ../../../../dev/..., written relative to the map folder.
        std::string up;
        for (const char c : s.drive.path("map"))
            if (c == '/')
                up += "../";
        s.drive.link("map/lpt1", up + tag.substr(1) + "-rel");
        s.drive.link("run-x", tag + "-chain"); // lpt2 -> run-x -> /dev/...
        s.drive.link("map/lpt2", s.drive.path("run-x"));
        s.drive.use();
        for (const char *device : {"LPT1", "LPT2"}) {
            EXPECT_EQ(raisedBy([&] { CopiaSpool(device, "TmpA.IMP"); }),
                      (Raised{2, "File not found"}))
                << device;
        }
        EXPECT_EQ(::access((tag + "-rel").c_str(), F_OK), -1) << "a file was created in /dev";
        EXPECT_EQ(::access((tag + "-chain").c_str(), F_OK), -1) << "a file was created in /dev";
        ::unlink((tag + "-rel").c_str());
        ::unlink((tag + "-chain").c_str());
        s.check();
    }
    {
        SpoolFolder s("A\r\n");
        const std::string shm = "/dev/shm/quorin-test-" + std::to_string(::getpid());
        s.drive.link("map/lpt1", shm);
        s.drive.link("map/lpt3", s.drive.path("hop")); // lpt3 -> hop -> out.prn (relative)
        s.drive.link("hop", "c/spool/out.prn");
        s.drive.use();
        for (const auto &[device, path] :
             {std::pair<const char *, std::string>{"LPT1", shm}, {"LPT3", s.out()}}) {
            {
                std::ofstream old(path, std::ios::binary);
                old << std::string(500, 'X');
            }
            CopiaSpool(device, "TmpA.IMP");
            EXPECT_EQ(readAll(path), "A\r\n") << device << ": the old text is left";
        }
        ::unlink(shm.c_str());
        s.check();
    }
}

// Names Windows cannot create give its error and create nothing; the
// namespaces name the plain file.
TEST(CopiaSpool, NamesReadAsWindowsReadsThem) {
    const struct {
        std::string device;
        Raised raised;
        const char *written; // below C:\spool, or null
    } cases[] = {
        {"   ", {123, "I/O error 123"}, nullptr},
        {"...", {123, "I/O error 123"}, nullptr},
        {"C:\\spool\\SAIDA\\ . ", {123, "I/O error 123"}, nullptr},
        {"C:\\spool\\SAIDA\\tb.txt\\", {123, "I/O error 123"}, nullptr},
        {"C:\\spool\\SAIDA\\LPT1\\", {123, "I/O error 123"}, nullptr},
        {"\\\\?\\C:\\spool\\SAIDA\\q.txt", {}, "SAIDA/q.txt"},
        {"\\\\.\\C:\\spool\\SAIDA\\x.txt", {}, "SAIDA/x.txt"},
        {"\\\\?\\C:\\spool\\SAIDA\\..\\q.txt", {123, "I/O error 123"}, nullptr},
        {std::string("out.prn\0\0junk", 14), {}, "out.prn"}, // a name ends at a NUL
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\n");
        s.drive.mkdir("c/spool/SAIDA");
        s.drive.file("c/spool/SAIDA/tb.txt", "keep");
        EXPECT_EQ(raisedBy([&] { CopiaSpool(c.device, "TmpA.IMP"); }), c.raised) << c.device;
        EXPECT_EQ(readAll(s.out("SAIDA/tb.txt")), "keep") << c.device;
        std::vector<std::string> names;
        for (const char *folder : {"c/spool", "c/spool/SAIDA"})
            for (const auto &e : std::filesystem::directory_iterator(s.drive.path(folder)))
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = {"SAIDA", "TmpA.IMP", "tb.txt"};
        if (c.written) {
            EXPECT_EQ(readAll(s.out(c.written)), "A\r\n") << c.device;
            const std::string name = std::filesystem::path(c.written).filename().string();
            expected.push_back(name);
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(names, expected) << c.device;
        s.check();
    }
}

TEST(CopiaSpool, NetworkNamesThatClimbOutAreBadNetworkNames) {
    const struct {
        const char *device;
        Raised raised;
    } cases[] = {
        {"\\\\..\\..\\escaped.txt", {53, "I/O error 53"}},
        {"\\\\..\\Q", {53, "I/O error 53"}},
        {"\\\\.\\Q", {2, "File not found"}}, // the device namespace holds no Q
        {"\\\\SRV\\..", {67, "I/O error 67"}},
        {"//srv/.", {67, "I/O error 67"}},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\n");
        EXPECT_EQ(raisedBy([&] { CopiaSpool(c.device, "TmpA.IMP"); }), c.raised) << c.device;
        EXPECT_EQ(::access(s.drive.path("escaped.txt").c_str(), F_OK), -1);
        s.check();
    }
}

// Every refused name says why beside the Windows text, for standard error:
// the name as given and what is wrong with it.
TEST(CopiaSpool, RefusedNamesSayWhyInTheirDetail) {
    const struct {
        std::string device;
        int code;
        const char *why;
    } cases[] = {
        {"out?.prn", 123, "a name Windows cannot create"},
        {"out.txt:stream", 123, "a stream name"},
        {"C:\\spool\\SAIDA\\", 123, "a final separator"},
        {"Q:\\out.prn", 3, "drive Q: is not mapped"},
        {"\\\\srv", 3, "incomplete network name"},
        {"\\\\..\\x", 53, "no such server"},
        {"\\\\srv\\..", 67, "no such share"},
        {std::string(260, 'x'), 206, "260 characters; at most 259"},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\n");
        try {
            CopiaSpool(c.device, "TmpA.IMP");
            ADD_FAILURE() << c.device << ": no exception";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.errorCode(), c.code) << c.device;
            const std::string detail = e.detail();
            EXPECT_TRUE(detail.starts_with("open for writing " + c.device.substr(0, 40)))
                << c.device << ": " << detail;
            EXPECT_NE(detail.find(c.why), std::string::npos) << c.device << ": " << detail;
        }
        s.check();
    }
}
