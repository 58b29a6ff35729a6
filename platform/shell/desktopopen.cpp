/*
 * Opens a file with the desktop's chosen application and explains in words why it cannot. open()
 * asks the query program for the file's type and that type's application, finds the application's
 * desktop entry and reads its command. An application other than the suite's own viewer is started
 * through the desktop's opener; the own viewer is started directly from its Exec line. Queries run
 * to their end and block the caller, while the final program is detached. All of them get the same
 * environment, with PATH cut to absolute folders.
 */
#include "desktopopen.h"

#include "platform/rtl/retryoneintr.h"
#include "platform/rtl/scopedoverride.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace quorin::shell {

namespace {

// PATH without its empty and relative entries: the desktop's programs and
// the programs they start in turn never look for anything in the spool
// folder.
std::string absoluteEntries(std::string_view path) {
    std::string kept;
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        const std::string_view folder = path.substr(0, colon);
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        // An empty PATH entry means the current folder, so it is dropped like a relative one:
        // "/usr/bin::bin:/bin" becomes "/usr/bin:/bin".
        if (folder.empty() || folder.front() != '/')
            continue;
        if (!kept.empty())
            kept += ':';
        kept += folder;
    }
    return kept;
}

// Drops empty items but, unlike absoluteEntries, keeps relative ones.
std::vector<std::string> splitFolders(std::string_view list) {
    std::vector<std::string> folders;
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        if (colon != 0)
            folders.emplace_back(list.substr(0, colon));
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return folders;
}

// An unset variable and an empty one look the same to callers, which suits the fallbacks in
// dataDirs.
std::string environmentValue(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The folders desktop entries are looked up in, the user's first.
std::vector<std::string> dataDirs() {
    std::vector<std::string> dirs;
    std::string home = environmentValue("XDG_DATA_HOME");
    // With neither XDG_DATA_HOME nor HOME set, the list holds the system folders alone.
    if (home.empty() && !environmentValue("HOME").empty())
        home = environmentValue("HOME") + "/.local/share";
    if (!home.empty())
        dirs.push_back(home);
    std::string system = environmentValue("XDG_DATA_DIRS");
    if (system.empty())
        system = "/usr/local/share:/usr/share";
    for (std::string &dir : splitFolders(system))
        dirs.push_back(std::move(dir));
    return dirs;
}

// The environment of the programs started: this one, PATH cut to its
// absolute folders.
struct ChildEnvironment {
    explicit ChildEnvironment(const std::string &path) {
        for (char **entry = environ; *entry; ++entry) {
            // The inherited PATH is left out so that the one added below is the sole entry of that
            // name.
            if (std::strncmp(*entry, "PATH=", 5) != 0)
                entries.emplace_back(*entry);
        }
        entries.push_back("PATH=" + absoluteEntries(path));
        // Pointers are taken once the list is complete: adding an entry could move the strings and
        // leave earlier pointers dangling. For the same reason `entries` must not change
        // afterwards, and a copy of this object would still point into the original.
        for (std::string &entry : entries)
            pointers.push_back(entry.data());
        pointers.push_back(nullptr);
    }
    char *const *envp() { return pointers.data(); }

    std::vector<std::string> entries;
    std::vector<char *> pointers;
};

// Owns the strings behind a null-terminated argv; the pointers hold as long as the object lives
// and `strings` is left alone.
struct Arguments {
    explicit Arguments(std::vector<std::string> list) : strings(std::move(list)) {
        for (std::string &s : strings)
            pointers.push_back(s.data());
        pointers.push_back(nullptr);
    }
    char *const *argv() { return pointers.data(); }

    std::vector<std::string> strings;
    std::vector<char *> pointers;
};

// Runs a program to its end with standard input /dev/null and gives its
// standard output, its last newline cut; nullopt when it cannot be started
// or does not end with exit code 0.
std::optional<std::string> outputOf(std::vector<std::string> arguments, ChildEnvironment &env) {
    int out[2];
    // O_CLOEXEC keeps both pipe ends out of other programs started meanwhile. The copy made on
    // standard output below does not carry the flag, so the child keeps that one.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    Arguments argv(std::move(arguments));
    pid_t child = -1;
    // posix_spawn returns the error number instead of setting errno, and it does not search PATH,
    // so the first argument must be a full path, as findInPath gives.
    const int started = posix_spawn(&child, argv.strings.front().c_str(), &actions, nullptr,
                                    argv.argv(), env.envp());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    if (started == 0) {
        char buffer[4096];
        // Reads to end of file before waiting for the child, which would block on a full pipe if
        // nobody emptied it. End of file comes only once all write ends are closed, so this
        // process has closed its own first.
        for (;;) {
            const ssize_t n = retryOnEintr([&] { return ::read(out[0], buffer, sizeof buffer); });
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(out[0]);
    if (started != 0)
        return std::nullopt;
    int status = 0;
    if (retryOnEintr([&] { return ::waitpid(child, &status, 0); }) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    // Takes off all trailing newlines and spaces, not just one, so the answer can be used as a
    // type or an entry name as it is.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Runs in the first child, which may be a copy of a threaded process: only
// async-signal-safe calls until exec. The first child starts a new session
// and the program in it, then ends.
[[noreturn]] void startDetached(char *const argv[], char *const envp[]) {
    setsid();
    // The second fork orphans the viewer when the first child ends, so the system reaps it and
    // this process never has to wait for it.
    const pid_t viewer = fork();
    if (viewer == 0) {
        const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0)
            dup2(null, STDIN_FILENO);
        // execve returns only on failure. _exit then ends the child without running exit handlers
        // or flushing stdio buffers copied from the parent.
        execve(argv[0], argv, envp);
        _exit(127);
    }
    _exit(viewer < 0 ? 1 : 0);
}

// Starts argv detached; false when not even the first child could start.
bool startProgram(std::vector<std::string> arguments, ChildEnvironment &env) {
    // Built before fork because allocating memory is not async-signal-safe in the child of a
    // threaded process.
    Arguments argv(std::move(arguments));
    const pid_t first = fork();
    if (first < 0)
        return false;
    if (first == 0)
        startDetached(argv.argv(), env.envp());
    int status = 0;
    retryOnEintr([&] { return waitpid(first, &status, 0); });
    // A zero status means that the second fork worked. Whether execve succeeded is known only to
    // the detached process and is not reported here.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string missingProgram(const std::string &quoted, const char *name) {
    return "Nothing can open " + quoted + ": the desktop's program " + name +
           " is not installed (package xdg-utils)";
}

// Closes those messages of open() that a different choice of application, or installing the
// viewer, would settle.
constexpr const char *Remedy = "; install the quorin package's report viewer or choose an "
                               "application for the file type text/x-quorin-report";

} // namespace

std::optional<std::string> DesktopOpen::findInPath(std::string_view name, std::string_view path) {
    const std::string folders = absoluteEntries(path);
    std::string_view rest = folders;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        std::string candidate(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        // back() is valid here because absoluteEntries leaves no empty folder.
        if (candidate.back() != '/')
            candidate += '/';
        candidate += name;
        struct stat st {};
        // The regular-file test is needed because a folder with its search permission set also
        // passes access() with X_OK. stat follows links, so a link to a program counts.
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// Takes the first Exec key of the [Desktop Entry] group. Other groups, such as those for extra
// actions, may have Exec lines of their own, which is why the current group is tracked.
std::optional<std::string> DesktopOpen::execLine(std::string_view entry) {
    bool inGroup = false;
    while (!entry.empty()) {
        const std::size_t end = entry.find('\n');
        std::string_view line = entry.substr(0, end);
        entry = end == std::string_view::npos ? std::string_view() : entry.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.starts_with('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inGroup || !line.starts_with("Exec"))
            continue;
        std::string_view rest = line.substr(4);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        // Passes over longer keys that merely begin with Exec, where something other than "="
        // follows.
        if (!rest.starts_with('='))
            continue;
        rest.remove_prefix(1);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        // An empty command settles the matter; later lines are not tried.
        if (rest.empty())
            return std::nullopt;
        return std::string(rest);
    }
    return std::nullopt;
}

// Splits an Exec value into arguments and puts `file` in place of its field codes. With file
// /tmp/a b.txt, `view --title "My Report" %f` gives four arguments: view, --title, My Report,
// /tmp/a b.txt. The file name is inserted after splitting, so its blanks and quotes have no
// effect.
std::vector<std::string> DesktopOpen::execArguments(std::string_view exec, std::string_view file) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::strchr("\"`$\\", exec[i + 1]) != nullptr) {
                current += exec[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
            continue;
        }
        // Set before the character is examined, so that an opening quote or a field code also
        // begins an argument.
        inArgument = true;
        if (c == '"') {
            quoted = true;
        } else if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            if (code == '%')
                current += '%';
            else if (std::strchr("fFuU", code) != nullptr)
                current += file;
        } else {
            current += c;
        }
    }
    if (inArgument)
        arguments.push_back(std::move(current));
    // An argument that was a field code alone and stood for nothing is none.
    std::erase(arguments, std::string());
    return arguments;
}

std::optional<std::string> DesktopOpen::entryFile(std::string_view id,
                                                  const std::vector<std::string> &dataDirs) {
    // A slash is refused so that the id names an entry and cannot itself lead through folders.
    if (id.empty() || id.find('/') != std::string_view::npos)
        return std::nullopt;
    // Every way of reading the dashes of the id as folders, the whole id first.
    std::vector<std::string> names{std::string(id)};
    for (std::size_t dash = id.find('-'); dash != std::string_view::npos;
         dash = id.find('-', dash + 1)) {
        // The count is fixed before the loop because names grows inside it. Each dash doubles the
        // list: "a-b-c" yields a-b-c, a/b-c, a-b/c, a/b/c.
        const std::size_t count = names.size();
        for (std::size_t i = 0; i < count; ++i) {
            std::string name = names[i];
            name[dash] = '/';
            names.push_back(std::move(name));
        }
    }
    // Folders form the outer loop, so an entry in the user's folder wins over a system one
    // whichever reading of the id matches.
    for (const std::string &dir : dataDirs) {
        for (const std::string &name : names) {
            const std::string candidate = dir + "/applications/" + name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                return candidate;
        }
    }
    return std::nullopt;
}

// Returns nullopt once the program has been started, otherwise the message for the user. Each step
// needs the answer of the one before, and each failure has its own text.
std::optional<std::string> DesktopOpen::open(std::uint64_t ownerWindow, std::string_view file) {
    (void)ownerWindow;
    const std::string quoted = "\"" + std::string(file) + "\"";
    const std::string path = environmentValue("PATH");
    const std::optional<std::string> query = findInPath(queryProgram, path);
    if (!query)
        return missingProgram(quoted, queryProgram);
    const std::optional<std::string> opener = findInPath(program, path);
    if (!opener)
        return missingProgram(quoted, program);
    ChildEnvironment env(path);

    // Decided before anything starts: the type, its application, its entry.
    const std::optional<std::string> type =
        outputOf({*query, "query", "filetype", std::string(file)}, env);
    if (!type || type->empty())
        return "Nothing can open " + quoted + ": " + queryProgram + " cannot tell its file type";
    // Cuts parameters after a semicolon: "text/plain; charset=utf-8" becomes "text/plain". Without
    // a semicolon the whole type is kept.
    const std::string bareType = type->substr(0, type->find(';'));
    const std::optional<std::string> id = outputOf({*query, "query", "default", bareType}, env);
    if (!id || id->empty())
        return "Nothing can open " + quoted + ": no application is set for its file type " +
               bareType + Remedy;
    const std::optional<std::string> entry = entryFile(*id, dataDirs());
    if (!entry)
        return "Nothing can open " + quoted + ": the application " + *id + " for its file type " +
               bareType + " is not installed" + Remedy;
    std::ifstream in(*entry, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // An entry that cannot be read gives an empty text here and so ends in the same message as one
    // without a command.
    const std::optional<std::string> exec = execLine(text.str());
    if (!exec)
        return "Nothing can open " + quoted + ": the application " + *entry +
               " for its file type " + bareType + " has no command (Exec)" + Remedy;

    // For other applications the Exec line was only checked for presence; the opener picks and
    // runs the application itself.
    if (*id != OwnViewerEntry) {
        if (!startProgram({*opener, std::string(file)}, env))
            return "Nothing can open " + quoted + ": " + program + " cannot be started";
        return std::nullopt;
    }
    // The own viewer, started directly.
    std::vector<std::string> arguments = execArguments(*exec, file);
    if (arguments.empty())
        return "Nothing can open " + quoted + ": the report viewer " + *entry +
               " has no command (Exec)";
    // front() is valid on the name as well as on the list, since execArguments removes empty
    // arguments.
    const std::string name = arguments.front();
    // An absolute name must be executable and a bare one is looked up in PATH. A relative name
    // with a slash, such as bin/view, is refused because it would depend on the current folder.
    const std::optional<std::string> viewer =
        name.front() == '/'
            ? (::access(name.c_str(), X_OK) == 0 ? std::optional<std::string>(name) : std::nullopt)
        : name.find('/') == std::string::npos ? findInPath(name, path)
                                              : std::nullopt;
    if (!viewer)
        return "Nothing can open " + quoted + ": the report viewer's program " + name + " (of " +
               *entry + ") is not found";
    // execve does not search PATH, so the name is replaced by the full path found.
    arguments.front() = *viewer;
    if (!startProgram(std::move(arguments), env))
        return "Nothing can open " + quoted + ": the report viewer " + *viewer +
               " cannot be started";
    return std::nullopt;
}

DesktopOpen &DesktopOpen::instance() {
    // Built on the first call and kept for the life of the process; a ScopedOverride in place
    // takes precedence over it.
    static DesktopOpen real;
    return ScopedOverride<DesktopOpen>::inUse(real);
}

} // namespace quorin::shell
