#include "desktopopen.h"

#include "platform/rtl/retryoneintr.h"
#include "platform/rtl/scopedoverride.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
// async-signal-safe calls until exec.
[[noreturn]] void startDetached(char *const argv[], char *const envp[]) {
    setsid();
    const pid_t viewer = fork();
    if (viewer == 0) {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        execve(argv[0], argv, envp);
        _exit(127);
    }
    _exit(viewer < 0 ? 1 : 0);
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

void DesktopOpen::open(std::uint64_t ownerWindow, std::string_view file) {
    (void)ownerWindow;
    const char *pathValue = std::getenv("PATH");
    const std::string path = pathValue ? pathValue : "";
    std::optional<std::string> opener = findInPath(program, path);
    if (!opener)
        return;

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

    const pid_t first = fork();
    if (first < 0)
        return;
    if (first == 0)
        startDetached(argv, envp.data());
    int status = 0;
    retryOnEintr([&] { return waitpid(first, &status, 0); });
}

DesktopOpen &DesktopOpen::instance() {
    static DesktopOpen real;
    return ScopedOverride<DesktopOpen>::inUse(real);
}

} // namespace quorin::shell
