// The raw copy against destinations shared with others: a second run writing
// the same file, read-only files, a local print service listening on a UNIX
// socket, and a device the user may not write. Second processes are real
// processes (fork), and the refused device is refused by the kernel to a
// user who is not root.
#include "app/core/copiaspool.h"
#include "app/core/textchannel.h"
#include "platform/device/devicefile.h"
#include "platform/device/devicerefusal.h"
#include "platform/fs/dosattrib.h"
#include "tests/app/copytestutil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace quorin;
using test::Raised;
using test::raisedBy;
using test::readAll;
using test::SpoolFolder;

namespace {

// Waits up to `seconds` for `ready`.
template <typename F>
bool waitFor(F ready, double seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!ready()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

off_t sizeOf(const std::string &path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

// Runs `job` in a child process and gives its pid; the child exits with the
// I/O error code the job raised (0 for none). The child never returns into
// the test, so the parent's temporary folders are not removed twice.
template <typename F>
pid_t inChild(F job) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            code = test::raisedBy(job).code;
        } catch (...) {
            code = 250;
        }
        ::_exit(code);
    }
    EXPECT_GT(pid, 0);
    return pid;
}

// The exit code of a child from inChild(); -1 when it did not end normally
// within the deadline (it is then ended).
int exitCodeOf(pid_t pid, double seconds = 60) {
    int status = 0;
    if (!waitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A report of `lines` CR LF lines, which the copy writes unchanged.
std::string report(char mark, int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text +=
            std::string(1, mark) + " line " + std::to_string(i) + std::string(50, mark) + "\r\n";
    return text;
}

// Busy processes, one more than the processors, for as long as it lives.
class CpuLoad {
public:
    CpuLoad() {
        const long cpus = ::sysconf(_SC_NPROCESSORS_ONLN);
        for (long i = 0; i <= cpus; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                volatile unsigned long n = 0;
                for (;;)
                    n = n + 1ul; // a plain store: the loop is not taken away
            }
            if (pid > 0)
                m_pids.push_back(pid);
        }
    }
    ~CpuLoad() {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

private:
    std::vector<pid_t> m_pids;
};

} // namespace

// A second run writing to a file that a first run is still writing: the
// first keeps its file whole, the second gets a sharing violation and writes
// nothing, as the channel holds its own write lock.
TEST(CopiaSpoolSharing, ASecondWriterOfTheSameFileIsRefusedAndWritesNothing) {
    const std::string a = report('A', 4000); // several blocks
    SpoolFolder s(a);
    s.drive.file("c/spool/TmpB.IMP", "B REPORT\r\n");
    s.drive.file("c/spool/out.prn", "an older report\r\n");
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);

    // The first run stops after its first block until the test lets it go
    // on: it is in the middle of writing when the second run comes.
    struct HeldAfterFirstBlock : test::RecordingOs {
        int gate = -1;
        ssize_t write(int fd, const void *buffer, std::size_t size) override {
            if (writes == 1) {
                char go;
                (void)!::read(gate, &go, 1);
            }
            return RecordingOs::write(fd, buffer, size);
        }
    };
    const pid_t first = inChild([&] {
        HeldAfterFirstBlock os;
        os.gate = gate[0];
        ScopedOverride<fs::Os> use(os);
        CopiaSpool("out.prn", "TmpA.IMP");
    });
    ASSERT_TRUE(waitFor([&] { return sizeOf(s.out()) == off_t(TextWriter::BlockSize); }))
        << "the first run did not write its first block";

    EXPECT_EQ(raisedBy([&] { CopiaSpool("out.prn", "TmpB.IMP"); }), (Raised{32, "I/O error 32"}));
    EXPECT_TRUE(readAll(s.out()) == a.substr(0, TextWriter::BlockSize))
        << "the second run wrote: the file is " << sizeOf(s.out()) << " bytes";

    ASSERT_EQ(::write(gate[1], "g", 1), 1);
    EXPECT_EQ(exitCodeOf(first), 0);
    EXPECT_TRUE(readAll(s.out()) == a)
        << "the first run's file is not its report: " << sizeOf(s.out()) << " bytes";
    ::close(gate[0]);
    ::close(gate[1]);

    // Once the first has closed the file, the next run writes it.
    CopiaSpool("out.prn", "TmpB.IMP");
    EXPECT_EQ(readAll(s.out()), "B REPORT\r\n");
    s.check();
}

// Two runs started together on one file, over and over, with the processors
// busy: the file always holds exactly one whole report, and a run that was
// refused wrote nothing.
TEST(CopiaSpoolSharing, TwoRunsStartedTogetherUnderLoadLeaveOneWholeReport) {
    const std::string a = report('A', 40000); // about 2.5 MB
    const std::string b = "B REPORT\r\n";
    SpoolFolder s(a);
    s.drive.file("c/spool/TmpB.IMP", b);
    CpuLoad load;
    int overlapped = 0;
    const int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2)
            ::unlink(s.out().c_str()); // created by the runs, or already there
        int start[2];
        ASSERT_EQ(::pipe(start), 0);
        auto run = [&](const char *spool) {
            return inChild([&, spool] {
                ::close(start[1]);
                char go;
                (void)!::read(start[0], &go, 1); // both go when the pipe closes
                CopiaSpool("out.prn", spool);
            });
        };
        const pid_t pa = run("TmpA.IMP");
        const pid_t pb = run("TmpB.IMP");
        ::close(start[0]);
        ::close(start[1]);
        const int ca = exitCodeOf(pa), cb = exitCodeOf(pb);
        const std::string out = readAll(s.out());
        EXPECT_TRUE((ca == 0 || ca == 32) && (cb == 0 || cb == 32) && (ca == 0 || cb == 0))
            << "round " << round << ": codes " << ca << " and " << cb;
        if (ca == 32)
            EXPECT_TRUE(out == b) << "round " << round << ": A was refused, the file is not B";
        else if (cb == 32)
            EXPECT_TRUE(out == a) << "round " << round << ": B was refused, the file is not A";
        else
            EXPECT_TRUE(out == a || out == b)
                << "round " << round << ": the file is " << out.size() << " bytes, neither report";
        overlapped += (ca == 32 || cb == 32) ? 1 : 0;
    }
    // Runs that never met would show nothing.
    EXPECT_GT(overlapped, 0) << "the two runs never overlapped in " << rounds << " rounds";
    std::printf("runs that overlapped: %d of %d\n", overlapped, rounds);
    s.check();
}

namespace {

bool setDosAttrib(const std::string &path, const std::string &value) {
    return ::setxattr(path.c_str(), fs::kDosAttribXattr, value.data(), value.size(), 0) == 0;
}

} // namespace

// A read-only destination is "File access denied" and keeps every byte;
// other attributes leave a file writable.
TEST(CopiaSpoolSharing, ReadOnlyDestinationsAreRefusedUntouched) {
    const struct {
        const char *what;
        std::string device;
        mode_t mode;
        std::string attrib; // user.DOSATTRIB; empty: none
        Raised raised;
    } cases[] = {
        {"no write permission for anyone", "out.prn", 0444, "", {5, "File access denied"}},
        {"no permission at all", "out.prn", 0000, "", {5, "File access denied"}},
        {"DOS read-only", "out.prn", 0644, "0x1", {5, "File access denied"}},
        {"DOS read-only and archive", "out.prn", 0644, "0x21", {5, "File access denied"}},
        {"a port mapped to a read-only file", "LPT1", 0444, "", {5, "File access denied"}},
        {"a port mapped to a DOS read-only file", "LPT1", 0666, "0x1", {5, "File access denied"}},
        {"DOS archive only", "out.prn", 0644, "0x20", {}},
        {"writable by its owner only", "out.prn", 0200, "", {}},
    };
    std::string notRun; // cases that need user xattrs where there are none
    for (const auto &c : cases) {
        SpoolFolder s("NEW\r\n");
        const std::string old = "an older report\r\n";
        s.drive.file("c/spool/out.prn", old);
        s.drive.link("map/lpt1", s.out());
        s.drive.use();
        if (!c.attrib.empty()) {
            if (!setDosAttrib(s.out(), c.attrib)) {
                notRun += std::string(c.what) + "; ";
                continue;
            }
        }
        ASSERT_EQ(::chmod(s.out().c_str(), c.mode), 0);
        const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
        ::utimensat(AT_FDCWD, s.out().c_str(), times, 0);
        EXPECT_EQ(raisedBy([&] { CopiaSpool(c.device, "TmpA.IMP"); }), c.raised) << c.what;
        struct stat st {};
        ::stat(s.out().c_str(), &st);
        if (c.raised.code) {
            EXPECT_EQ(readAll(s.out()), old) << c.what;
            EXPECT_EQ(st.st_mtim.tv_sec, 1000000000) << c.what << ": the file was touched";
        } else {
            EXPECT_EQ(readAll(s.out()), "NEW\r\n") << c.what;
        }
        s.check();
    }
    if (!notRun.empty())
        GTEST_SKIP() << "the temporary folder's file system takes no user xattrs; not run: "
                     << notRun;
}

// A file the copy creates is written whatever mode the umask gives it; once
// it is there without write permission, the next run is refused.
TEST(CopiaSpoolSharing, AFileTheCopyCreatesIsWrittenWhateverTheUmask) {
    SpoolFolder s("NEW\r\n");
    const mode_t saved = ::umask(0277);
    const Raised first = raisedBy([&] { CopiaSpool("new.prn", "TmpA.IMP"); });
    ::umask(saved);
    EXPECT_EQ(first, Raised{});
    EXPECT_EQ(readAll(s.out("new.prn")), "NEW\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(s.out("new.prn").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0400u);
    s.setSpool("NEWER\r\n");
    EXPECT_EQ(raisedBy([&] { CopiaSpool("new.prn", "TmpA.IMP"); }),
              (Raised{5, "File access denied"}));
    EXPECT_EQ(readAll(s.out("new.prn")), "NEW\r\n");
    s.check();
}

namespace {

// A local print service: listens on a UNIX stream socket and keeps what one
// connection sends until it closes.
class SocketListener {
public:
    explicit SocketListener(const std::string &path, int type = SOCK_STREAM) {
        m_fd = ::socket(AF_UNIX, type | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        EXPECT_LT(path.size(), sizeof address.sun_path) << path;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0) << path;
        if (type == SOCK_STREAM) {
            EXPECT_EQ(::listen(m_fd, 4), 0);
        }
    }
    ~SocketListener() {
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    // Accepts one connection in a thread and reads it to its end, or with
    // `hangUp` closes it at once.
    void acceptOne(bool hangUp = false) {
        m_thread = std::thread([this, hangUp] {
            pollfd pf{m_fd, POLLIN, 0};
            if (::poll(&pf, 1, 20000) <= 0)
                return;
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0)
                return;
            if (hangUp) {
                ::close(c);
                return;
            }
            char buffer[65536];
            ssize_t n;
            while ((n = ::read(c, buffer, sizeof buffer)) > 0)
                m_text.append(buffer, std::size_t(n));
            ::close(c);
        });
    }
    std::string text() {
        if (m_thread.joinable())
            m_thread.join();
        return m_text;
    }

private:
    int m_fd = -1;
    std::thread m_thread;
    std::string m_text;
};

} // namespace

// A port mapped to a listening UNIX stream socket streams the report to it,
// also when the socket's path is too long for a socket address.
TEST(CopiaSpoolSocket, APortMappedToAListeningSocketStreamsTheReport) {
    const std::string big = report('S', 5000);
    for (const bool longPath : {false, true}) {
        SpoolFolder s("A\r\n\n\r\nB\rC\r\n" + big);
        std::string folder = "c/spool";
        if (longPath) {
            for (int i = 0; i < 4; ++i) {
                folder += "/" + std::string(30, char('a' + i));
                s.drive.mkdir(folder);
            }
        }
        const std::string socketPath = s.drive.path(folder + "/print.sock");
        std::unique_ptr<SocketListener> listener;
        if (longPath) {
            // Bound from inside its folder: the full path is too long to bind.
            ASSERT_EQ(::chdir(s.drive.path(folder).c_str()), 0);
            listener = std::make_unique<SocketListener>("print.sock");
            ASSERT_EQ(::chdir(s.drive.c("spool").c_str()), 0);
            ASSERT_GE(socketPath.size(), sizeof(sockaddr_un::sun_path));
        } else {
            listener = std::make_unique<SocketListener>(socketPath);
        }
        s.drive.link("map/lpt1", socketPath);
        s.drive.use();
        listener->acceptOne();
        EXPECT_EQ(raisedBy([&] { CopiaSpool("LPT1", "TmpA.IMP"); }), Raised{}) << longPath;
        EXPECT_TRUE(listener->text() == "A\r\nB\r\nC\r\n" + big)
            << "long path " << longPath << ": " << listener->text().size() << " bytes";
        s.check();
    }
}

TEST(CopiaSpoolSocket, SocketsThatTakeNoStreamAreErrors) {
    const struct {
        const char *what;
        int type;
        bool listening, hangsUp, queueFull;
        Raised raised;
    } cases[] = {
        {"nobody listens any more", SOCK_STREAM, false, false, false, {21, "I/O error 21"}},
        {"a datagram socket", SOCK_DGRAM, true, false, false, {105, "I/O error 105"}},
        {"the service hangs up", SOCK_STREAM, true, true, false, {109, "I/O error 109"}},
        // Not ready, at once: the copy does not wait for the service.
        {"the service's queue is full", SOCK_STREAM, true, false, true, {21, "I/O error 21"}},
    };
    for (const auto &c : cases) {
        SpoolFolder s(report('H', 100000)); // more than the socket takes in
        const std::string socketPath = s.out("print.sock");
        auto listener = std::make_unique<SocketListener>(socketPath, c.type);
        if (!c.listening)
            listener.reset(); // the socket file stays, with nobody behind it
        if (c.hangsUp)
            listener->acceptOne(true);
        std::vector<int> waiting; // connections nobody accepts
        while (c.queueFull && waiting.size() < 64) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                EXPECT_EQ(errno, EAGAIN) << c.what;
                ::close(fd);
                break;
            }
            waiting.push_back(fd);
        }
        s.drive.link("map/lpt1", socketPath);
        s.drive.use();
        EXPECT_EQ(raisedBy([&] { CopiaSpool("LPT1", "TmpA.IMP"); }), c.raised) << c.what;
        for (const int fd : waiting)
            ::close(fd);
        s.check();
    }
}

namespace {

struct RefusedRun {
    int code = -1;
    std::string detail;     // the raised error's detail
    std::string stderrText; // what the copy itself wrote to standard error
};

// Runs the copy to LPT1 as the user nobody (no supplementary groups) in a
// child process, its standard error kept in `errFile` and the raised error's
// detail written to `detailFile`.
RefusedRun copyAsNobody(const std::string &errFile, const std::string &detailFile) {
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody) {
        ADD_FAILURE() << "no user nobody";
        return {};
    }
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const int detailFd = ::open(detailFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    EXPECT_GE(detailFd, 0) << detailFile;
    const pid_t pid = inChild([&] {
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, 2) < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 ||
            ::setuid(uid) != 0)
            ::_exit(251);
        try {
            CopiaSpool("LPT1", "TmpA.IMP");
        } catch (const Exception &e) {
            const std::string detail = e.detail();
            if (::write(detailFd, detail.data(), detail.size()) != ssize_t(detail.size()))
                ::_exit(252);
            throw;
        }
    });
    ::close(detailFd);
    RefusedRun run;
    run.code = exitCodeOf(pid);
    run.detail = readAll(detailFile);
    run.stderrText = readAll(errFile);
    return run;
}

} // namespace

// A port the user may not write: the box keeps "File access denied", and
// the error's detail (the box's detail area, standard error) names the Linux
// device, its group and the fix; the copy itself writes nothing to standard
// error. The refusal is the kernel's: the copy runs as the user nobody.
TEST(CopiaSpoolRefusedDevice, TheDetailNamesTheDeviceItsGroupAndTheFix) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making device nodes and running as another user needs root";
    const struct {
        const char *what;
        const char *group;
        mode_t mode;
        bool device;
        std::vector<std::string> said; // parts of the detail, in order; none: no fix
    } cases[] = {
        {"printer port of group lp",
         "lp",
         0660,
         true,
         {"open for writing ", "/lp0: Permission denied; ", "crw-rw---- root:lp",
          "belongs to group lp, which the user nobody is not in",
          "sudo adduser nobody lp) and log in again"}},
        {"serial port of group dialout",
         "dialout",
         0660,
         true,
         {"/lp0: Permission denied; ", "crw-rw---- root:dialout", "belongs to group dialout",
          "sudo adduser nobody dialout"}},
        {"port its group may not write",
         "lp",
         0640,
         true,
         {"/lp0: Permission denied; ", "crw-r----- root:lp", "group lp, which may not write to it",
          "give group lp write access"}},
        {"a file the user may not write", "lp", 0640, false, {}},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\n");
        // nobody must reach the folders; the map's link leads to the node.
        for (std::string p = s.drive.c("spool"); p.size() > 1; p = p.substr(0, p.rfind('/')))
            ::chmod(p.c_str(), 0755);
        ::chmod(s.spool().c_str(), 0644);
        const std::string node = s.drive.path("lp0");
        if (c.device)
            ASSERT_EQ(::mknod(node.c_str(), S_IFCHR | 0600, ::makedev(1, 3)), 0) << "mknod";
        else
            s.drive.file("lp0", "");
        const group *g = ::getgrnam(c.group);
        ASSERT_NE(g, nullptr) << c.group;
        ASSERT_EQ(::chown(node.c_str(), 0, g->gr_gid), 0);
        ASSERT_EQ(::chmod(node.c_str(), c.mode), 0);
        s.drive.link("via", node); // the map's link leads there through another
        s.drive.link("map/lpt1", s.drive.path("via"));
        s.drive.use();

        const RefusedRun run = copyAsNobody(s.drive.path("stderr.txt"), s.drive.path("detail.txt"));
        EXPECT_EQ(run.code, 5) << c.what << " (\"File access denied\")";
        EXPECT_EQ(run.stderrText, "") << c.what;
        if (c.said.empty()) {
            EXPECT_EQ(run.detail, "open for writing " + node + ": Permission denied") << c.what;
        } else {
            EXPECT_TRUE(
                run.detail.starts_with("open for writing " + node + ": Permission denied; "))
                << c.what << ": " << run.detail;
            EXPECT_EQ(run.detail.find('\n'), std::string::npos) << c.what << ": " << run.detail;
            std::size_t at = 0;
            for (const std::string &part : c.said) {
                const std::size_t found = run.detail.find(part, at);
                EXPECT_NE(found, std::string::npos)
                    << c.what << ": \"" << part << "\" missing in order in: " << run.detail;
                if (found != std::string::npos)
                    at = found + part.size();
            }
        }
        if (!c.device) {
            EXPECT_EQ(readAll(node), "") << c.what;
        }
        s.check();
    }
}

// The fix told for each state of the user and the group, including those a
// test cannot put a real user in.
TEST(CopiaSpoolRefusedDevice, TheFixFitsTheUserAndTheGroup) {
    device::DeviceRefusal r;
    r.path = "/dev/ttyS0";
    r.group = "dialout";
    r.owner = "root";
    r.user = "ana";
    const struct {
        const char *what;
        mode_t mode;
        bool session, listed;
        const char *fix;
    } cases[] = {
        {"not in the group", 0660, false, false,
         "which the user ana is not in: add the user to it (sudo adduser ana dialout) and log in "
         "again"},
        {"added, not logged in again", 0660, false, true,
         "and the user ana was added to it after this session began: log in again"},
        {"in the group and still refused", 0660, true, true,
         "which the user ana is in, and still refused: an access list or a security module"},
        {"the group may not write", 0600, false, false,
         "which may not write to it: its device rule (udev) must give group dialout write access"},
    };
    for (const auto &c : cases) {
        r.mode = c.mode;
        r.sessionInGroup = c.session;
        r.listedInGroup = c.listed;
        const std::string line = r.cause();
        EXPECT_TRUE(line.starts_with("the device (c")) << line;
        EXPECT_NE(line.find("belongs to group dialout"), std::string::npos) << line;
        EXPECT_NE(line.find(c.fix), std::string::npos) << c.what << ": " << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    // A device of group root: the user is never sent into that group,
    // whatever its mode; a device rule gives the port a group of its own.
    const struct {
        const char *path, *group;
        mode_t mode;
        const char *rule;
    } rootCases[] = {
        {"/dev/ttyS0", "root", 0660, "GROUP=\"dialout\", MODE=\"0660\""},
        {"/dev/ttyUSB1", "root", 0600, "GROUP=\"dialout\", MODE=\"0660\""},
        {"/dev/usb/lp0", "root", 0660, "GROUP=\"lp\", MODE=\"0660\""},
        {"/dev/lp0", "0", 0600, "GROUP=\"lp\", MODE=\"0660\""},
    };
    for (const auto &c : rootCases) {
        device::DeviceRefusal root = r;
        root.path = c.path;
        root.group = c.group;
        root.mode = c.mode;
        const std::string line = root.cause();
        EXPECT_NE(line.find(c.rule), std::string::npos) << line;
        EXPECT_NE(line.find("udev"), std::string::npos) << line;
        EXPECT_EQ(line.find("adduser ana root"), std::string::npos) << line;
        EXPECT_EQ(line.find("adduser ana 0"), std::string::npos) << line;
        EXPECT_EQ(line.find("give group root"), std::string::npos) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    // In the error's detail the cause follows the operation, the device and
    // the system's own text for the refusal.
    r.mode = 0660;
    r.sessionInGroup = r.listedInGroup = false;
    for (const int err : {EACCES, EPERM}) {
        EInOutError e = EInOutError::fromErrno(err);
        e.about("open for writing", r.path);
        e.because(r.cause());
        EXPECT_EQ(e.errorCode(), 5) << err;
        EXPECT_EQ(e.detail(), "open for writing /dev/ttyS0: " + std::string(std::strerror(err)) +
                                  "; the device (crw-rw---- root:dialout) belongs to group "
                                  "dialout, which the user ana is not in: add the user to it "
                                  "(sudo adduser ana dialout) and log in again")
            << err;
    }
}

namespace {

// Bytes waiting on a pseudo-terminal's master side, read without waiting.
std::string pending(int master) {
    std::string got;
    char buffer[4096];
    pollfd p{master, POLLIN, 0};
    while (::poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, std::size_t(n));
    }
    return got;
}

} // namespace

// A serial port (here a pseudo-terminal standing in for one, as a port
// emulator makes) is held by one run at a time: a second run while the first
// has it open is refused as Windows refuses a COM port already open ("File
// access denied") and writes nothing; once the first has closed it, the next
// run writes.
TEST(CopiaSpoolPort, ASecondRunOnAPortInUseIsRefusedAndWritesNothing) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const std::string port = ::ptsname(master);
    SpoolFolder s("SECOND RUN\r\n");
    s.drive.link("map/com1", port);
    s.drive.use();

    auto first = device::DeviceFile::open(port, {false, {}});
    EXPECT_EQ(raisedBy([&] { CopiaSpool("COM1", "TmpA.IMP"); }), (Raised{5, "File access denied"}));
    // Another process (the kernel's terminal mode holds against it too).
    const pid_t other = inChild([&] { CopiaSpool("COM1", "TmpA.IMP"); });
    EXPECT_EQ(exitCodeOf(other), 5);
    EXPECT_EQ(pending(master), "") << "a refused run wrote to the port";

    first->close();
    EXPECT_EQ(raisedBy([&] { CopiaSpool("COM1", "TmpA.IMP"); }), Raised{});
    std::string written;
    EXPECT_TRUE(waitFor([&] {
        written += pending(master);
        return written.find("SECOND RUN") != std::string::npos;
    })) << "the run after the first closed the port wrote: "
        << written;
    ::close(master);
    s.check();
}

// The kernel's own links to an open descriptor (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N) name the object itself, here a pipe: the report goes into
// it, as the same name does in a shell.
TEST(CopiaSpoolPort, TheKernelsLinksToADescriptorReachItsPipe) {
    const struct {
        const char *what;
        std::string (*target)(int fd);
    } cases[] = {
        {"/dev/stdout", [](int) { return std::string("/dev/stdout"); }},
        {"/dev/fd/N", [](int fd) { return "/dev/fd/" + std::to_string(fd); }},
        {"/proc/self/fd/N", [](int fd) { return "/proc/self/fd/" + std::to_string(fd); }},
    };
    for (const auto &c : cases) {
        SpoolFolder s("A\r\nB\r\n");
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t pid = inChild([&] {
            // The pipe is the child's standard output and also a descriptor of
            // its own, as a shell's redirections leave them.
            ::close(pipeFds[0]);
            if (::dup2(pipeFds[1], 1) != 1)
                ::_exit(252);
            s.drive.link("map/lpt1", c.target(pipeFds[1]));
            s.drive.use();
            CopiaSpool("LPT1", "TmpA.IMP");
        });
        ::close(pipeFds[1]);
        std::string got;
        char buffer[256];
        for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
            got.append(buffer, std::size_t(n));
        ::close(pipeFds[0]);
        EXPECT_EQ(exitCodeOf(pid), 0) << c.what;
        EXPECT_EQ(got, "A\r\nB\r\n") << c.what;
        s.check();
    }
}
