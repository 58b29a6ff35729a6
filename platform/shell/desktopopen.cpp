#include "desktopopen.h"

#include "platform/rtl/retryoneintr.h"
#include "platform/rtl/scopedoverride.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quorin::shell {

namespace {

// PATH without its empty and relative entries: the opener and the programs
// it starts in turn never look for anything in the spool folder.
std::string absoluteEntries(std::string_view path) {
    std::string kept;
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        const std::string_view folder = path.substr(0, colon);
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        if (folder.empty() || folder.front() != '/')
            continue;
        if (!kept.empty())
            kept += ':';
        kept += folder;
    }
    return kept;
}

// Runs in the first child, which may be a copy of a threaded process: only
// async-signal-safe calls until exec. The first child starts a new session
// and a watcher in it, then ends; the watcher starts the opener, waits for it
// and writes its wait status to `verdict`.
[[noreturn]] void startDetached(char *const argv[], char *const envp[], int verdict) {
    setsid();
    const pid_t watcher = fork();
    if (watcher == 0) {
        const pid_t opener = fork();
        if (opener == 0) {
            ::close(verdict);
            const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (null >= 0)
                dup2(null, STDIN_FILENO);
            execve(argv[0], argv, envp);
            _exit(127);
        }
        int status = 0;
        if (opener > 0 && waitpid(opener, &status, 0) == opener)
            (void)!::write(verdict, &status, sizeof status);
        _exit(0);
    }
    _exit(watcher < 0 ? 1 : 0);
}

} // namespace

std::optional<std::string> DesktopOpen::findInPath(std::string_view name, std::string_view path) {
    const std::string folders = absoluteEntries(path);
    std::string_view rest = folders;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        std::string candidate(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> DesktopOpen::open(std::uint64_t ownerWindow, std::string_view file) {
    (void)ownerWindow;
    const std::string quoted = "\"" + std::string(file) + "\"";
    const char *pathValue = std::getenv("PATH");
    const std::string path = pathValue ? pathValue : "";
    std::optional<std::string> opener = findInPath(program, path);
    if (!opener)
        return "Nothing can open " + quoted + ": the desktop's opener " + program +
               " is not installed (package xdg-utils)";

    // Everything the children need is built before forking.
    std::string argument(file);
    char *const argv[] = {opener->data(), argument.data(), nullptr};
    std::vector<std::string> environment;
    for (char **entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, "PATH=", 5) != 0)
            environment.emplace_back(*entry);
    }
    environment.push_back("PATH=" + absoluteEntries(path));
    std::vector<char *> envp;
    for (std::string &entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int verdict[2];
    if (::pipe2(verdict, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t first = fork();
    if (first < 0) {
        ::close(verdict[0]);
        ::close(verdict[1]);
        return std::nullopt;
    }
    if (first == 0) {
        ::close(verdict[0]);
        startDetached(argv, envp.data(), verdict[1]);
    }
    ::close(verdict[1]);
    int status = 0;
    retryOnEintr([&] { return waitpid(first, &status, 0); });

    // The opener's verdict, if it ends within the wait.
    int openerStatus = 0;
    bool ended = false;
    struct pollfd readable = {verdict[0], POLLIN, 0};
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(VerdictWaitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready > 0)
            ended = retryOnEintr([&] {
                        return ::read(verdict[0], &openerStatus, sizeof openerStatus);
                    }) == static_cast<ssize_t>(sizeof openerStatus);
        break;
    }
    ::close(verdict[0]);
    if (!ended || (WIFEXITED(openerStatus) && WEXITSTATUS(openerStatus) == 0))
        return std::nullopt;
    const int code =
        WIFEXITED(openerStatus) ? WEXITSTATUS(openerStatus) : 128 + WTERMSIG(openerStatus);
    return "Nothing can open " + quoted + ": " + program +
           " found no application for reports (exit code " + std::to_string(code) +
           "); install the quorin package's report viewer or choose an application for the "
           "file type text/x-quorin-report";
}

DesktopOpen &DesktopOpen::instance() {
    static DesktopOpen real;
    return ScopedOverride<DesktopOpen>::inUse(real);
}

} // namespace quorin::shell
