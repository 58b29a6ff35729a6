// The raw copy beside `cat` and a plain 128-byte copy, on report files.
//
//   copy [MB ...]        (default: 10 100)
//
// For each size a spool file of printed-report lines is written
// (reportfile.h: 80 to 132 characters, CR LF, a form feed a page) in a
// temporary folder under $TMPDIR (default /tmp). Its raw copy is the file
// itself, byte for byte, which is checked. It is copied to a regular file in
// the same folder and to /dev/null (a character device) by:
//   cat         cat FILE > target: the reference;
//   CopiaSpool  the program's copy (blocks to a file, one hand-over per line
//               to a character device);
//   plain128    read 128 bytes, write them: the copy as it was before blocks.
// Time: each run is a child process, timed from the fork until it has been
// reaped (cat is executed in it; the two copies run in the forked child
// itself, so this program's start-up is not counted), and the target file
// is removed before each run. A first run of cat and CopiaSpool is not
// counted (the page cache then holds the spool file); then rounds run the
// three copies in turn and each keeps its fastest time.
// Peak memory: one more run of each in a fresh process (this program
// executed again with --run), its ru_maxrss. "(empty process)" is such a
// run that copies nothing: the start-up floor every row of the program
// includes.
// Printed: seconds, MB/s (10^6 bytes), peak resident memory, and the time
// beside cat's; the exit status is 1 when a copy failed or CopiaSpool's
// file differs from the spool file.
#include "app/core/copiaspool.h"
#include "reportfile.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace {

// ---- the copies, each run in a child process ----------------------------

int plainCopy(const char *from, const char *to) {
    const int in = open(from, O_RDONLY);
    const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC, 0666);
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

int quorinCopy(const char *device, const char *file) {
    try {
        quorin::CopiaSpool(device, file);
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "CopiaSpool: %s\n", e.what());
        return 1;
    }
}

// `copy --run KIND FROM TO`: one copy in this process.
int runOne(const std::string &kind, const char *from, const char *to) {
    if (kind == "CopiaSpool")
        return quorinCopy(to, from);
    if (kind == "plain128")
        return plainCopy(from, to);
    return kind == "none" ? 0 : 2;
}

struct Run {
    double seconds = 0;
    long peakKb = 0;
    bool ok = false;
};

// One run of `kind` in a new process; `target` is the Linux path written,
// `device` the name CopiaSpool is given for it. cat is always executed; the
// copies of this program run in the forked child itself, or, with `fresh`,
// in a new run of this program (its own memory alone, but start-up included).
Run spawn(const std::string &kind, const std::string &from, const std::string &target,
          const std::string &device, bool fresh) {
    const std::string &to = kind == "CopiaSpool" ? device : target;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (kind == "cat") {
            const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0)
                _exit(1);
            execlp("cat", "cat", from.c_str(), static_cast<char *>(nullptr));
        } else if (!fresh) {
            _exit(runOne(kind, from.c_str(), to.c_str()));
        } else {
            execl("/proc/self/exe", "copy", "--run", kind.c_str(), from.c_str(), to.c_str(),
                  static_cast<char *>(nullptr));
        }
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const auto end = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(end - start).count(), usage.ru_maxrss,
            WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

struct Row {
    const char *kind;
    double best = 1e9;
    long peakKb = 0;
    bool ok = true;
};

// A timed run (the fastest is kept), or with `fresh` the run whose peak
// memory is taken.
void measure(Row &row, const std::string &from, const std::string &target,
             const std::string &device, bool fresh) {
    if (target != "/dev/null")
        unlink(target.c_str());
    const Run r = spawn(row.kind, from, target, device, fresh);
    if (fresh)
        row.peakKb = r.peakKb;
    else
        row.best = std::min(row.best, r.seconds);
    row.ok = row.ok && r.ok;
}

std::string fileSystemType(const std::string &dir) {
    struct statfs st {};
    if (statfs(dir.c_str(), &st) != 0)
        return "?";
    switch (st.f_type) {
    case 0xEF53:
        return "ext2/3/4";
    case 0x01021994:
        return "tmpfs";
    case 0x58465342:
        return "xfs";
    case 0x9123683E:
        return "btrfs";
    case 0x794c7630:
        return "overlayfs";
    default: {
        char hex[32];
        std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(st.f_type));
        return hex;
    }
    }
}

} // namespace

int main(int argc, char **argv) {
    if (argc == 5 && std::string(argv[1]) == "--run")
        return runOne(argv[2], argv[3], argv[4]);

    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = {10, 100};

    const char *tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorin-copy-bench.XXXXXX";
    if (!mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string dir = tmpl;
    if (chdir(dir.c_str()) != 0)
        return 1;
    // No drive map: names resolve in this folder, NUL is /dev/null.
    setenv("QUORIN_DOSDEVICES", (dir + "/no-map").c_str(), 1);

    const std::string spool = "TmpBench.IMP";
    const std::string outFile = dir + "/out.prn";
    const Run empty = spawn("none", spool, "/dev/null", "NUL", true);
    std::printf("folder %s (%s)\n", dir.c_str(), fileSystemType(dir).c_str());
    std::printf("%-15s %-9s %5s %6s %8s %9s %10s %9s\n", "copy", "target", "MB", "rounds",
                "seconds", "MB/s", "peak RSS", "vs cat");
    std::printf("%-15s %-9s %5s %6s %8.3f %9s %7ld KB\n", "(empty process)", "-", "-", "-",
                empty.seconds, "-", empty.peakKb);
    bool allGood = true;
    for (const int mb : sizes) {
        const double realMb =
            static_cast<double>(writeReport(spool, static_cast<std::size_t>(mb) * 1000000)) / 1e6;
        const int rounds = mb <= 20 ? 5 : 3;
        for (const bool toNull : {false, true}) {
            const std::string target = toNull ? "/dev/null" : outFile;
            const std::string device = toNull ? "NUL" : "out.prn";
            Row rows[] = {{"cat"}, {"CopiaSpool"}, {"plain128"}};
            // Not counted: fills the page cache with the spool file.
            for (Row *r : {&rows[0], &rows[1]}) {
                Row warm{r->kind};
                measure(warm, spool, target, device, false);
            }
            for (int round = 0; round < rounds; ++round) {
                for (int i = 0; i < 3; ++i)
                    measure(rows[(round + i) % 3], spool, target, device, false);
            }
            for (Row &r : rows)
                measure(r, spool, target, device, true);
            for (const Row &r : rows) {
                std::printf("%-15s %-9s %5.0f %6d %8.3f %9.1f %7ld KB %8.2fx%s\n", r.kind,
                            toNull ? "/dev/null" : "file", realMb, rounds, r.best, realMb / r.best,
                            r.peakKb, r.best / rows[0].best, r.ok ? "" : "  FAILED");
                allGood = allGood && r.ok;
            }
        }
        // The raw copy of CR LF lines is the file itself.
        Row check{"CopiaSpool"};
        measure(check, spool, outFile, "out.prn", false);
        const bool same = check.ok && sameBytes(spool, outFile);
        allGood = allGood && same;
        std::printf("%d MB: CopiaSpool's file holds the spool file's bytes: %s\n", mb,
                    same ? "yes" : "NO");
        unlink(spool.c_str());
        unlink(outFile.c_str());
    }
    if (chdir("/") == 0)
        rmdir(dir.c_str());
    return allGood ? 0 : 1;
}
