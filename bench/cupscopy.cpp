// A raw print job on a queue of a private CUPS scheduler, beside lp -o raw.
//
//   cupscopy SCRIPT DIR [MB]       (default: 10)
//
// SCRIPT is tests/support/private-cupsd, DIR the folder of a scheduler it has
// started, and CUPS_SERVER and IPP_PORT point at that scheduler (cupscopy.sh
// sets this up). A thread of this program listens on 127.0.0.1, on a port the
// system picks, as the printer; the queue BENCH delivers to it (socket://).
//
// A report spool file (reportfile.h) is written and converted once by
// CopiaSpool to a file. Then, in rounds, each job alone:
//   CopiaSpool  CopiaSpool("\\localhost\BENCH", spool) in a fresh process
//               (this program executed again with --run), timed from the
//               start of the call, stamped by that process on the system's
//               monotonic clock, until the listener holds every byte;
//   lp -o raw   lp -d BENCH -o raw CONVERTED, timed from the fork until the
//               listener holds every byte.
// Every job must hand the listener exactly the converted file's bytes; the
// next job starts when the previous one's connection has been closed. The
// first round is not counted; each keeps its fastest time. "returns" is when
// the call (CopiaSpool) or the program (lp) was done, from the same start;
// "from fork" is the time until every byte counted from the fork for both
// (for CopiaSpool it includes this program's start-up).
// Peak memory is the process's ru_maxrss; "(empty process)" is a run of this
// program that sends nothing, the start-up floor the CopiaSpool row includes.
// The files go to DIR/work. Exit status 1 when a job failed, was incomplete
// or held other bytes (the measurement stops there).
#include "app/core/copiaspool.h"
#include "reportfile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The printer: accepts one connection at a time and compares what it
// receives with the expected bytes as they come (nothing is kept, so this
// process stays small and its children's peak memory is their own).
class Listener {
public:
    Listener() {
        m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (m_fd < 0 || bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            listen(m_fd, 4) != 0 ||
            getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
            std::perror("listener");
            std::exit(1);
        }
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Listener() {
        m_stop = true;
        shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        close(m_fd);
    }

    int port() const { return m_port; }

    // Ready for the next job, which must bring exactly `bytes`.
    void expect(std::string_view bytes) {
        std::lock_guard lock(m_mutex);
        m_expected = bytes;
        m_received = 0;
        m_same = true;
        m_complete.reset();
        m_closed = false;
    }
    // When the expected bytes had all arrived; nullopt when they did not
    // arrive before `deadline`.
    std::optional<Clock::time_point> waitComplete(Clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_until(lock, deadline, [this] { return m_complete || m_closed; });
        return m_complete;
    }
    // Waits until the job's connection has been closed; false at the deadline.
    bool waitClosed(Clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [this] { return m_closed; });
    }
    // The connection brought the expected bytes and nothing else.
    bool receivedExactly() {
        std::lock_guard lock(m_mutex);
        return m_same && m_received == m_expected.size();
    }

private:
    void run() {
        std::vector<char> buffer(1 << 16);
        while (!m_stop) {
            const int connection = accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                return;
            }
            for (;;) {
                const ssize_t n = read(connection, buffer.data(), buffer.size());
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                const std::string_view got(buffer.data(), static_cast<std::size_t>(n));
                std::lock_guard lock(m_mutex);
                m_same = m_same && m_expected.substr(m_received, got.size()) == got;
                m_received += got.size();
                if (!m_complete && m_received >= m_expected.size()) {
                    m_complete = Clock::now();
                    m_changed.notify_all();
                }
            }
            close(connection);
            std::lock_guard lock(m_mutex);
            m_closed = true;
            m_changed.notify_all();
        }
    }

    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string_view m_expected;
    std::size_t m_received = 0;
    bool m_same = true;
    std::optional<Clock::time_point> m_complete;
    bool m_closed = false;
};

// A file's bytes, mapped read-only (shared with the page cache, not copied
// into forked children).
class MappedFile {
public:
    explicit MappedFile(const std::string &path) {
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) {
            std::perror(path.c_str());
            std::exit(1);
        }
        m_size = static_cast<std::size_t>(st.st_size);
        m_data = mmap(nullptr, m_size, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (m_data == MAP_FAILED) {
            std::perror(path.c_str());
            std::exit(1);
        }
    }
    ~MappedFile() { munmap(m_data, m_size); }
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;
    std::string_view bytes() const { return {static_cast<const char *>(m_data), m_size}; }

private:
    void *m_data = nullptr;
    std::size_t m_size = 0;
};

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// `cupscopy --run DEVICE FILE FD`: CopiaSpool(DEVICE, FILE), its start and
// end stamps (nanoseconds of the monotonic clock) written to FD.
int runCopy(const char *device, const char *file, int fd) {
    const long long stamps[2] = {nowNs(), 0};
    try {
        quorin::CopiaSpool(device, file);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "CopiaSpool: %s\n", e.what());
        return 1;
    }
    const long long both[2] = {stamps[0], nowNs()};
    return write(fd, both, sizeof both) == sizeof both ? 0 : 1;
}

struct Job {
    double seconds = 0;  // until the listener holds every byte
    double returns = 0;  // until the call or the program was done
    double fromFork = 0; // until every byte, from the fork
    long peakKb = 0;
    bool ok = false;
};

// One job: `argv` run in a child process, its output to /dev/null. With a
// stamp pipe, the child's own stamps give the start and the return.
Job runJob(Listener &printer, std::string_view expected, std::vector<std::string> args,
           bool stamped) {
    int stamps[2] = {-1, -1};
    if (stamped) {
        if (pipe(stamps) != 0)
            return {};
        args.push_back(std::to_string(stamps[1]));
    }
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    printer.expect(expected);
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (stamped)
        close(stamps[1]);
    const auto complete = printer.waitComplete(start + std::chrono::seconds(60));
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const Clock::time_point exited = Clock::now();
    Job job;
    job.peakKb = usage.ru_maxrss;
    Clock::time_point from = start, returned = exited;
    if (stamped) {
        long long ns[2] = {0, 0};
        if (read(stamps[0], ns, sizeof ns) == sizeof ns) {
            from = Clock::time_point(std::chrono::nanoseconds(ns[0]));
            returned = Clock::time_point(std::chrono::nanoseconds(ns[1]));
        }
        close(stamps[0]);
    }
    const bool closed = printer.waitClosed(Clock::now() + std::chrono::seconds(30));
    job.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && complete && closed &&
             printer.receivedExactly();
    if (complete) {
        job.seconds = std::chrono::duration<double>(*complete - from).count();
        job.fromFork = std::chrono::duration<double>(*complete - start).count();
    }
    job.returns = std::chrono::duration<double>(returned - from).count();
    return job;
}

struct Row {
    const char *name;
    std::vector<std::string> args;
    bool stamped;
    double best = 1e9;
    double returns = 0;
    double fromFork = 0;
    long peakKb = 0;
};

int run(const std::string &script, const std::string &cupsDir, int mb) {
    const std::string dir = cupsDir + "/work";
    if (mkdir(dir.c_str(), 0755) != 0 || chdir(dir.c_str()) != 0) {
        std::perror(dir.c_str());
        return 1;
    }
    // No drive map: \\localhost\BENCH is the CUPS queue, names resolve here.
    setenv("QUORIN_DOSDEVICES", (dir + "/no-map").c_str(), 1);

    Listener printer;
    const std::string uri = "socket://127.0.0.1:" + std::to_string(printer.port());
    if (std::system(("'" + script + "' queue '" + cupsDir + "' BENCH " + uri).c_str()) != 0) {
        std::fprintf(stderr, "cupscopy: the queue could not be added\n");
        return 1;
    }

    const double realMb =
        static_cast<double>(writeReport("TmpBench.IMP", static_cast<std::size_t>(mb) * 1000000)) /
        1e6;
    try {
        quorin::CopiaSpool("converted.prn", "TmpBench.IMP");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "CopiaSpool to a file: %s\n", e.what());
        return 1;
    }
    const MappedFile converted(dir + "/converted.prn");
    const std::string_view expected = converted.bytes();

    const std::string self = "/proc/self/exe";
    Row rows[] = {
        {"CopiaSpool", {self, "--run", "\\\\localhost\\BENCH", "TmpBench.IMP"}, true},
        {"lp -o raw", {"lp", "-d", "BENCH", "-o", "raw", dir + "/converted.prn"}, false},
    };
    const int rounds = 5;
    for (int round = 0; round <= rounds; ++round) {
        for (int i = 0; i < 2; ++i) {
            Row &row = rows[(round + i) % 2];
            const Job job = runJob(printer, expected, row.args, row.stamped);
            if (!job.ok) {
                std::fprintf(stderr, "cupscopy: %s: the job failed or was incomplete\n", row.name);
                return 1;
            }
            row.peakKb = std::max(row.peakKb, job.peakKb);
            if (round > 0 && job.seconds < row.best) {
                row.best = job.seconds;
                row.returns = job.returns;
                row.fromFork = job.fromFork;
            }
        }
    }
    int status = 0;
    rusage usage{};
    const pid_t pid = fork();
    if (pid == 0) {
        execl(self.c_str(), "cupscopy", "--empty", static_cast<char *>(nullptr));
        _exit(127);
    }
    wait4(pid, &status, 0, &usage);

    std::printf("queue BENCH -> %s (raw); %.1f MB report, CR LF lines; fastest of %d rounds\n",
                uri.c_str(), realMb, rounds);
    std::printf("%-16s %10s %10s %9s %11s %12s %10s\n", "job", "all bytes", "returns", "MB/s",
                "peak RSS", "vs lp -o raw", "from fork");
    for (const Row &r : rows) {
        std::printf("%-16s %9.3fs %9.3fs %9.1f %8ld KB %11.2fx %9.3fs\n", r.name, r.best, r.returns,
                    realMb / r.best, r.peakKb, r.best / rows[1].best, r.fromFork);
    }
    std::printf("%-16s %10s %10s %9s %8ld KB\n", "(empty process)", "-", "-", "-", usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::string(argv[1]) == "--empty")
        return 0;
    if (argc == 5 && std::string(argv[1]) == "--run")
        return runCopy(argv[2], argv[3], std::atoi(argv[4]));
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: cupscopy PRIVATE-CUPSD-SCRIPT DIR [MB]\n");
        return 2;
    }
    return run(argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 10);
}
