// The raw copy beside two plain references, on the same spool files.
//
//   copy [MB ...]        (default: 10 100)
//
// For each size a spool file is written (mixed line lengths, CR LF lines,
// CR-only lines, LF-only lines that are dropped, LFs inside lines) and copied
// to a regular file and to /dev/null by:
//   CopiaSpool   the program's copy (128-byte channels, line rules);
//   plain128     read 128 bytes, write them: the same system calls, no rules;
//   sed          sed 's/$/\r/' file > target.
// Each run is a child process of its own, so its peak resident memory is
// its own (wait4's ru_maxrss). Prints seconds, MB/s, peak RSS, and the time
// beside plain128's.
#include "app/core/copiaspool.h"
#include "platform/fs/filesystem.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

void writeSpool(const std::string &path, std::size_t bytes) {
    FILE *f = std::fopen(path.c_str(), "wb");
    std::mt19937 rng(42);
    std::string line;
    std::size_t written = 0;
    while (written < bytes) {
        const unsigned kind = rng() % 100;
        std::size_t len = kind < 5 ? 2000 + rng() % 8000 : rng() % 160;
        line.assign(len, 'x');
        for (std::size_t i = 0; i < len; i += 7)
            line[i] = static_cast<char>('A' + rng() % 26);
        if (kind % 17 == 0 && len > 3)
            line[len / 2] = '\n'; // LF inside a line
        if (kind < 60)
            line += "\r\n";
        else if (kind < 85)
            line += "\r"; // CR-only line end
        else
            line += "\r\n\n\r\n"; // a line of one LF follows: dropped
        std::fwrite(line.data(), 1, line.size(), f);
        written += line.size();
    }
    std::fclose(f);
}

struct Result {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

Result inChild(const std::function<int()> &body) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

int plainCopy(const std::string &from, const std::string &to) {
    const int in = open(from.c_str(), O_RDONLY);
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0)
        return 1;
    char buffer[128];
    ssize_t n;
    while ((n = read(in, buffer, sizeof buffer)) > 0) {
        if (write(out, buffer, static_cast<std::size_t>(n)) != n)
            return 1;
    }
    return close(out) == 0 && close(in) == 0 ? 0 : 1;
}

int quorinCopy(const std::string &device, const std::string &file) {
    try {
        quorin::CopiaSpool(device, file);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "CopiaSpool: %s\n", e.what());
        return 1;
    }
}

int sedCopy(const std::string &from, const std::string &to) {
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
        return 1;
    execlp("sed", "sed", "s/$/\\r/", from.c_str(), static_cast<char *>(nullptr));
    return 127;
}

} // namespace

int main(int argc, char **argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10, 100};

    char tmpl[] = "/tmp/quorin-copy-bench.XXXXXX";
    if (!mkdtemp(tmpl))
        return 1;
    const std::string dir = tmpl;
    if (chdir(dir.c_str()) != 0)
        return 1;
    // No drive map: names resolve in this folder, NUL is /dev/null.
    setenv("QUORIN_DOSDEVICES", (dir + "/no-map").c_str(), 1);
    quorin::fs::FileSystem::instance();

    std::printf("%-10s %-10s %6s %9s %9s %11s %9s\n", "copy", "target", "MB", "seconds", "MB/s",
                "peak RSS", "vs plain");
    for (const int mb : sizes) {
        const std::size_t bytes = static_cast<std::size_t>(mb) << 20;
        writeSpool(dir + "/TmpBench.IMP", bytes);
        struct stat st {};
        stat((dir + "/TmpBench.IMP").c_str(), &st);
        const double realMb = static_cast<double>(st.st_size) / (1 << 20);
        for (const bool toNull : {false, true}) {
            const std::string target = toNull ? "/dev/null" : dir + "/out.prn";
            const std::string device = toNull ? "NUL" : "out.prn";
            const Result plain = inChild([&] { return plainCopy("TmpBench.IMP", target); });
            const Result ours = inChild([&] { return quorinCopy(device, "TmpBench.IMP"); });
            const Result sed = inChild([&] { return sedCopy("TmpBench.IMP", target); });
            const std::pair<const char *, Result> rows[] = {
                {"plain128", plain}, {"CopiaSpool", ours}, {"sed", sed}};
            for (const auto &[name, r] : rows) {
                std::printf("%-10s %-10s %6.0f %9.3f %9.1f %8ld KB %8.2fx%s\n", name,
                            toNull ? "/dev/null" : "file", realMb, r.seconds, realMb / r.seconds,
                            r.peakKb, r.seconds / plain.seconds, r.status ? "  FAILED" : "");
            }
        }
        unlink((dir + "/TmpBench.IMP").c_str());
        unlink((dir + "/out.prn").c_str());
    }
    rmdir(dir.c_str());
    return 0;
}
