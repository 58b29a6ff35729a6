#include "desktopopen.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorin::shell {

namespace {

DesktopOpen *g_override = nullptr;

// Runs in the first child, which may be a copy of a threaded process: only
// async-signal-safe calls until exec.
[[noreturn]] void startDetached(char *const argv[]) {
    setsid();
    const pid_t viewer = fork();
    if (viewer == 0) {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        execvp(argv[0], argv);
        _exit(127);
    }
    _exit(viewer < 0 ? 1 : 0);
}

} // namespace

void DesktopOpen::open(std::uint64_t ownerWindow, std::string_view file) {
    (void)ownerWindow;
    // Everything the children need is built before forking.
    std::string programName(program);
    std::string argument(file);
    char *const argv[] = {programName.data(), argument.data(), nullptr};

    const pid_t first = fork();
    if (first < 0)
        return;
    if (first == 0)
        startDetached(argv);
    int status = 0;
    while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
}

DesktopOpen &DesktopOpen::instance() {
    static DesktopOpen real;
    return g_override ? *g_override : real;
}

DesktopOpen *DesktopOpen::setInstance(DesktopOpen *replacement) {
    DesktopOpen *previous = g_override;
    g_override = replacement;
    return previous;
}

} // namespace quorin::shell
