/*
 * Provides both ends of a print test: a loopback listener that stores what a printer would
 * receive, and a CUPS scheduler driven by a helper script in a temporary folder. A RawListener
 * thread reads connections one after another and hands finished jobs to the test through a
 * mutex-guarded queue. PrivateCupsd sends its scheduler commands through runScript, which blocks
 * until the script has exited. Its constructor and destructor change and restore environment
 * variables and libcups settings of the whole process, so other code running in between sees them
 * as well.
 */
#include "cupsfixture.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace quorin::test {

// ---- RawListener ----------------------------------------------------------

int listenOnLoopback(int &port) {
    // Close-on-exec matters because runScript starts other programs, which would otherwise inherit
    // the socket and could keep the port in use after it is closed here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    // getsockname has replaced the requested port 0 with the one the kernel chose, in network byte
    // order.
    port = ntohs(addr.sin_port);
    return fd;
}

// If the socket or the pipe can't be made, no thread starts, and waitForJob then just runs into
// its timeout.
RawListener::RawListener() {
    m_listenFd = listenOnLoopback(m_port);
    if (m_listenFd < 0)
        return;
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        return;
    m_thread = std::thread([this] { run(); });
}

RawListener::~RawListener() {
    if (m_thread.joinable()) {
        // This byte is never read, so the pipe stays readable and whichever poll run() reaches
        // next sees it. The join must come before the descriptors are closed, since the thread
        // still uses them.
        const char stop = 'x';
        (void)!::write(m_stopPipe[1], &stop, 1);
        m_thread.join();
    }
    for (int fd : {m_listenFd, m_stopPipe[0], m_stopPipe[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::string RawListener::uri() const {
    return "socket://127.0.0.1:" + std::to_string(m_port);
}

void RawListener::run() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents)
            return;
        const int conn = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (conn < 0)
            continue;
        std::string job;
        char buffer[4096];
        for (;;) {
            // The stop pipe is watched here too, so a sender that never closes its connection
            // can't hold up the destructor. The unfinished job is dropped in that case.
            pollfd pf[2] = {{conn, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
            if (::poll(pf, 2, -1) < 0 && errno != EINTR)
                break;
            if (pf[1].revents) {
                ::close(conn);
                return;
            }
            const ssize_t n = ::read(conn, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            // End of stream and a read error both finish the job with the bytes received so far; a
            // connection that sent nothing counts as an empty job.
            if (n <= 0)
                break;
            job.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(conn);
        // Locked only once the job is complete, so a slow sender never blocks waitForJob or
        // pendingJobs.
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        m_arrived.notify_all();
    }
}

std::optional<std::string> RawListener::waitForJob(std::chrono::milliseconds timeout) {
    std::unique_lock lock(m_mutex);
    // The predicate is tested before waiting, so a job that arrived earlier is returned at once,
    // and spurious wake-ups are ignored.
    if (!m_arrived.wait_for(lock, timeout, [this] { return !m_jobs.empty(); }))
        return std::nullopt;
    std::string job = std::move(m_jobs.front());
    m_jobs.erase(m_jobs.begin());
    return job;
}

std::size_t RawListener::pendingJobs() {
    std::lock_guard lock(m_mutex);
    return m_jobs.size();
}

// ---- PrivateCupsd ---------------------------------------------------------

std::string PrivateCupsd::script() {
    return QUORIN_TEST_SUPPORT_DIR "/private-cupsd";
}

int PrivateCupsd::runScript(const std::vector<std::string> &args, std::string *out) {
    std::vector<std::string> all{script()};
    all.insert(all.end(), args.begin(), args.end());
    // These pointers lead into the strings of `all`, which must not change until the spawn is
    // done.
    std::vector<char *> argv;
    for (auto &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on standard output loses the close-on-exec flag, while both original pipe ends
    // close in the child.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t pid = 0;
    // Passing environ hands on the setenv changes made so far: "start" already runs with the
    // private HOME, later commands also with CUPS_SERVER and IPP_PORT.
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    std::string text;
    char buffer[1024];
    ssize_t n;
    // Drains the pipe before waitpid, so a script with much output can't block on a full pipe. The
    // loop ends when the last writer closes, so a process the script leaves running must not keep
    // this standard output open.
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    if (rc != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (out)
        *out = text;
    // A script ended by a signal has no exit code and gives -1, like a failed spawn.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrivateCupsd::PrivateCupsd(bool wantsLogin) {
    char tmpl[] = "/tmp/quorin-cupsd.XXXXXX";
    if (!::mkdtemp(tmpl)) {
        m_error = "mkdtemp failed";
        return;
    }
    m_dir = tmpl;
    // libcups reads the user's own settings (~/.cups/lpoptions, client.conf)
    // from HOME, and keeps the folder it found: it gets a home of the
    // scheduler's own before its first call, so nothing of the user running
    // the tests leaks in, and nothing is written there.
    for (const char *name : {"HOME", "CUPS_SERVER", "IPP_PORT", "LPDEST", "PRINTER"}) {
        const char *value = std::getenv(name);
        // nullopt records that the variable was unset, which the destructor must tell apart from
        // an empty value.
        m_savedEnv[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::filesystem::create_directories(m_dir + "/home/.cups");
    ::setenv("HOME", (m_dir + "/home").c_str(), 1);
    std::string out;
    std::vector<std::string> start = {"start", m_dir};
    if (wantsLogin)
        start.push_back("login");
    if (runScript(start, &out) != 0) {
        m_error = "private-cupsd start failed (see " + m_dir + "/log)";
        return;
    }
    // The 9 skips "IPP_PORT=", and atoi stops at the first non-digit: "IPP_PORT=8631" gives 8631.
    // Without that text the port stays 0.
    const auto portAt = out.find("IPP_PORT=");
    if (portAt != std::string::npos)
        m_port = std::atoi(out.c_str() + portAt + 9);

    ::setenv("CUPS_SERVER", socketPath().c_str(), 1);
    ::setenv("IPP_PORT", std::to_string(m_port).c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    // libcups keeps the server and port it found; make it look again.
    cupsSetServer(nullptr);
    ippSetPort(m_port);
    m_started = true;
}

PrivateCupsd::~PrivateCupsd() {
    // The order matters: the stop command is given the folder, and printLogs reads from it, so it
    // is removed last.
    stop();
    if (::testing::Test::HasFailure())
        printLogs();
    for (const auto &[name, value] : m_savedEnv) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    // An empty map means mkdtemp failed before the environment or libcups was touched, so there is
    // nothing to reset.
    if (!m_savedEnv.empty()) {
        cupsSetServer(nullptr);
        ippSetPort(0);
    }
    if (!m_dir.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
}

void PrivateCupsd::printLogs() const {
    std::error_code ec;
    const std::filesystem::path logs = m_dir + "/log";
    if (m_dir.empty() || !std::filesystem::is_directory(logs, ec))
        return;
    for (const auto &entry : std::filesystem::directory_iterator(logs, ec)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.empty())
            continue;
        // The end tells what went wrong; a whole debug log would drown it.
        constexpr std::size_t keep = 24 * 1024;
        // The limit is 24576 bytes: a log of 30000 loses its first 5424.
        if (text.size() > keep)
            text = "...\n" + text.substr(text.size() - keep);
        std::fprintf(stderr, "---- %s ----\n%s\n", entry.path().c_str(), text.c_str());
    }
}

void PrivateCupsd::stop() {
    if (!m_started || m_stopped)
        return;
    // Set before the script runs, so the destructor doesn't send a second stop after a test has
    // called stop() itself.
    m_stopped = true;
    runScript({"stop", m_dir});
}

bool PrivateCupsd::addRawQueue(const std::string &name, const std::string &uri) {
    if (runScript({"queue", m_dir, name, uri}) == 0)
        return true;
    m_error = "private-cupsd queue " + name + " failed";
    return false;
}

bool PrivateCupsd::addQueue(const std::string &name, const std::string &uri,
                            const std::string &model) {
    if (runScript({"queue", m_dir, name, uri, model}) == 0)
        return true;
    m_error = "private-cupsd queue " + name + " " + model + " failed";
    return false;
}

std::optional<PrivateCupsd::Driverless> PrivateCupsd::startDriverless(const std::string &name,
                                                                      const std::string &formats) {
    std::string out;
    if (runScript({"driverless", m_dir, name, formats}, &out) != 0) {
        m_error = "private-cupsd driverless " + name + " failed (see " + m_dir + "/log)";
        return std::nullopt;
    }
    auto value = [&](const std::string &key) {
        const auto at = out.find(key + "=");
        if (at == std::string::npos)
            return std::string();
        const auto start = at + key.size() + 1;
        return out.substr(start, out.find('\n', start) - start);
    };
    return Driverless{value("URI"), value("SPOOL")};
}

std::optional<std::string> waitForDocument(const std::string &folder, const std::string &suffix,
                                           std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string seen;
    std::uintmax_t lastSize = 0;
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        // With the error code, a folder that can't be opened yields no entries, so the wait goes
        // on until the deadline.
        for (const auto &entry : std::filesystem::directory_iterator(folder, ec)) {
            const std::string path = entry.path().string();
            if (!path.ends_with(suffix))
                continue;
            const auto size = std::filesystem::file_size(path, ec);
            // Sizes of 4096, 9000 and 9000 on successive looks return the path on the third. An
            // empty file is never accepted, however long it stays unchanged.
            if (!ec && path == seen && size == lastSize && size > 0)
                return path;
            seen = path;
            lastSize = ec ? 0 : size;
            // Each look considers just the first match; if another file comes first next time, the
            // comparison starts over with that one.
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return std::nullopt;
}

bool PrivateCupsd::disable(const std::string &name, const std::string &reason) {
    if (runScript({"disable", m_dir, name, reason}) == 0)
        return true;
    m_error = "private-cupsd disable " + name + " failed";
    return false;
}

bool PrivateCupsd::reject(const std::string &name) {
    if (runScript({"reject", m_dir, name}) == 0)
        return true;
    m_error = "private-cupsd reject " + name + " failed";
    return false;
}

bool PrivateCupsd::addClass(const std::string &name, const std::vector<std::string> &members) {
    std::vector<std::string> args = {"class", m_dir, name};
    // Each member becomes an argument of its own after the class name.
    args.insert(args.end(), members.begin(), members.end());
    if (runScript(args) == 0)
        return true;
    m_error = "private-cupsd class " + name + " failed";
    return false;
}

bool PrivateCupsd::setDefault(const std::string &name) {
    if (runScript({"default", m_dir, name}) == 0)
        return true;
    m_error = "private-cupsd default " + name + " failed";
    return false;
}

// As with the other commands, success doesn't clear an earlier m_error, so error() describes this
// call only after it returned false.
bool PrivateCupsd::removeQueue(const std::string &name) {
    if (runScript({"remove", m_dir, name}) == 0)
        return true;
    m_error = "private-cupsd remove " + name + " failed";
    return false;
}

} // namespace quorin::test
