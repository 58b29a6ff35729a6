// The spool lookup in a big spool folder, beside the shell's way of doing it.
//
// For each size (default 10,000 and 100,000 entries, about half of them
// Tmp*.IMP), it fills a temporary folder, then prints:
//   - the lookup's time (fastest of 5 warm runs) and its answer;
//   - the same for  find DIR -maxdepth 1 -iname 'tmp*.imp' | sort -f | tail -n 1;
//   - the lookup's peak resident memory, measured in a fresh child process
//     of this program, so sizes can be compared: it must not grow with the
//     number of entries.
//
//   lookup [ENTRIES...]
#include "app/core/spoollookup.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

double seconds(const std::chrono::steady_clock::time_point &start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string fill(int entries) {
    const char *tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorin-lookup-XXXXXX";
    std::vector<char> buffer(base.begin(), base.end());
    buffer.push_back(0);
    if (!mkdtemp(buffer.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    const std::string dir = buffer.data();
    std::mt19937 random(7);
    const char *prefixes[] = {"Tmp", "tmp", "TMP"};
    const char *others[] = {"Report%07d.txt", "Tmp%07d.TXT", "Job%07d.IMP", "x%07d.dat"};
    for (int i = 0; i < entries; ++i) {
        char name[64];
        if (i % 2 == 0)
            std::snprintf(name, sizeof name, "%s%07u.%s", prefixes[random() % 3],
                          unsigned(random() % 10000000), (random() % 4) ? "IMP" : "imp");
        else
            std::snprintf(name, sizeof name, others[random() % 4], int(random() % 10000000));
        const int fd = ::open((dir + "/" + name).c_str(), O_WRONLY | O_CREAT, 0644);
        if (fd >= 0)
            ::close(fd);
    }
    return dir;
}

std::string lookupOnce(const std::string &dir) {
    if (::chdir(dir.c_str()) != 0)
        return "(cannot enter)";
    return quorin::lastSpoolFile().value_or("(none)");
}

std::string shell(const std::string &dir) {
    const std::string command =
        "find '" + dir + "' -maxdepth 1 -iname 'tmp*.imp' | sort -f | tail -n 1";
    FILE *pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    if (pipe)
        ::pclose(pipe);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    const auto slash = out.find_last_of('/');
    return slash == std::string::npos ? out : out.substr(slash + 1);
}

template <typename F>
double fastest(F f, std::string &answer) {
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        answer = f();
        best = std::min(best, seconds(start));
    }
    return best;
}

// Peak resident memory of a fresh run of this program that does one lookup
// (or nothing, for an empty dir): -1 when the child failed.
long childPeakKb(const std::string &dir) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/proc/self/exe", "lookup", "--child", dir.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::string(argv[1]) == "--child")
        return lookupOnce(argv[2]) == "(cannot enter)" ? 1 : 0;
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10000, 100000};

    std::printf("%9s  %12s  %12s  %7s  %14s  %s\n", "entries", "lookup ms", "find|sort ms", "ratio",
                "lookup peak KB", "answers (lookup / find|sort)");
    for (const int n : sizes) {
        const std::string dir = fill(n);
        std::string mine, theirs;
        const double tMine = fastest([&] { return lookupOnce(dir); }, mine);
        const double tShell = fastest([&] { return shell(dir); }, theirs);
        const long peak = childPeakKb(dir);
        std::printf("%9d  %12.1f  %12.1f  %6.1fx  %14ld  %s / %s\n", n, tMine * 1000, tShell * 1000,
                    tShell / tMine, peak, mine.c_str(), theirs.c_str());
        if (::chdir("/") == 0)
            std::system(("rm -rf '" + dir + "'").c_str());
    }
    return 0;
}
