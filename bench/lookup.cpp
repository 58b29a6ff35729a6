// The spool lookup in a folder of many spool files listed in ascending and in
// descending order, beside the shell's way of doing it.
//
//   lookup [NAMES]        (default: 1000000)
//
// Each folder holds NAMES empty files Tmp0000001.IMP, Tmp0000002.IMP, ...,
// every one a match, so in ascending order every entry read is the new last
// name, and in descending order none after the first is. How a folder lists
// in a given order: on tmpfs, readdir returns the newest entry first, so
// names created in descending order list ascending, and the other way round.
// The folders are made on /dev/shm when it is a writable tmpfs (or on
// $QUORIN_BENCH_TMPFS, a tmpfs of the caller's choice), once per order, and
// reused by every run; the order is checked on the first 10,000 entries read
// and printed with the first names. When no tmpfs gives the order, the files
// are made once in $TMPDIR (default /tmp) and an fs::Os put in front of the
// lookup (ScopedOverride) hands out the same names in the wanted order; the
// output says so.
//
// Printed per order:
//   - the lookup's time (fastest of 3 runs) and its answer;
//   - the same for  find DIR -maxdepth 1 -iname 'tmp*.imp' | sort -f | tail -n 1
//     (its locale as this program's: LC_ALL, LANG are printed);
//   - the lookup's time beside the reference's;
//   - the lookup's peak resident memory, in a fresh run of this program that
//     does one lookup; "(empty folder)" is such a run in a folder without
//     entries, the floor every figure includes.
#include "app/core/spoollookup.h"
#include "platform/fs/os.h"
#include "platform/rtl/scopedoverride.h"

#include <QCoreApplication>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr long TmpfsMagic = 0x01021994;

enum class Order { Ascending, Descending, Other };

const char *orderName(Order order) {
    switch (order) {
    case Order::Ascending:
        return "ascending";
    case Order::Descending:
        return "descending";
    default:
        return "neither";
    }
}

std::string spoolName(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "Tmp%07d.IMP", i);
    return name;
}

double seconds(const std::chrono::steady_clock::time_point &start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string makeFolder(const std::string &base, const char *label) {
    std::string path = base + "/quorin-lookup-" + label + ".XXXXXX";
    if (!mkdtemp(path.data())) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return path;
}

// Creates Tmp0000001.IMP ... in ascending or descending order of creation.
void fill(const std::string &dir, int names, bool ascendingCreation) {
    for (int k = 1; k <= names; ++k) {
        const int i = ascendingCreation ? k : names + 1 - k;
        const int fd = open((dir + "/" + spoolName(i)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            std::perror(dir.c_str());
            std::exit(1);
        }
        close(fd);
    }
}

// The order the folder lists its first 10,000 entries in, and the first three.
Order listingOrder(const std::string &dir, std::string &first) {
    DIR *d = opendir(dir.c_str());
    if (!d)
        return Order::Other;
    std::vector<std::string> seen;
    while (seen.size() < 10000) {
        const dirent *e = readdir(d);
        if (!e)
            break;
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            seen.emplace_back(e->d_name);
    }
    closedir(d);
    first.clear();
    for (std::size_t i = 0; i < seen.size() && i < 3; ++i)
        first += (i ? ", " : "") + seen[i];
    if (seen.size() < 2)
        return Order::Other;
    if (std::is_sorted(seen.begin(), seen.end()))
        return Order::Ascending;
    if (std::is_sorted(seen.rbegin(), seen.rend()))
        return Order::Descending;
    return Order::Other;
}

// Lists the folder `dir` as Tmp0000001.IMP ... Tmp<names>.IMP in the given
// order, whatever the file system returns; every other folder as it is.
class OrderedListing : public quorin::fs::Os {
public:
    OrderedListing(std::string dir, int names, Order order)
        : m_dir(std::move(dir)), m_names(names), m_order(order) {}

    DIR *opendir(const char *path) override {
        DIR *d = Os::opendir(path);
        char resolved[PATH_MAX];
        if (d && ::realpath(path, resolved) && m_dir == resolved) {
            m_listed = d;
            m_next = 0;
        }
        return d;
    }
    struct dirent *readdir(DIR *dir) override {
        if (dir != m_listed)
            return Os::readdir(dir);
        errno = 0;
        if (m_next >= m_names)
            return nullptr;
        ++m_next;
        const int i = m_order == Order::Ascending ? m_next : m_names + 1 - m_next;
        std::memset(&m_entry, 0, sizeof m_entry);
        m_entry.d_type = DT_REG;
        std::snprintf(m_entry.d_name, sizeof m_entry.d_name, "Tmp%07d.IMP", i);
        return &m_entry;
    }
    int closedir(DIR *dir) override {
        if (dir == m_listed)
            m_listed = nullptr;
        return Os::closedir(dir);
    }

private:
    std::string m_dir;
    int m_names;
    Order m_order;
    DIR *m_listed = nullptr;
    int m_next = 0;
    struct dirent m_entry {};
};

struct Folder {
    Order order;
    std::string path;
    std::string firstNames;
    bool overridden; // the listing comes from OrderedListing
    int names;
};

std::string lookupOnce(const Folder &f) {
    if (chdir(f.path.c_str()) != 0)
        return "(cannot enter)";
    std::unique_ptr<OrderedListing> listing;
    std::unique_ptr<quorin::ScopedOverride<quorin::fs::Os>> use;
    if (f.overridden) {
        char resolved[PATH_MAX];
        listing = std::make_unique<OrderedListing>(
            realpath(f.path.c_str(), resolved) ? resolved : f.path, f.names, f.order);
        use = std::make_unique<quorin::ScopedOverride<quorin::fs::Os>>(*listing);
    }
    return quorin::lastSpoolFile().value_or("(none)");
}

std::string shell(const std::string &dir) {
    const std::string command =
        "find '" + dir + "' -maxdepth 1 -iname 'tmp*.imp' | sort -f | tail -n 1";
    FILE *pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    if (pipe)
        pclose(pipe);
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    const auto slash = out.find_last_of('/');
    return slash == std::string::npos ? out : out.substr(slash + 1);
}

template <typename F>
double fastest(F f, std::string &answer) {
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        answer = f();
        best = std::min(best, seconds(start));
    }
    return best;
}

// Peak resident memory of a fresh run of this program that does one lookup
// in `f`: -1 when the child failed.
long childPeakKb(const Folder &f) {
    const std::string names = std::to_string(f.names);
    const char *order = f.overridden ? orderName(f.order) : "as-listed";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/proc/self/exe", "lookup", "--child", f.path.c_str(), order, names.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? usage.ru_maxrss : -1;
}

// A tmpfs folder this program may write in, or "".
std::string tmpfsBase() {
    const char *chosen = std::getenv("QUORIN_BENCH_TMPFS");
    const std::string base = chosen && *chosen ? chosen : "/dev/shm";
    struct statfs st {};
    if (statfs(base.c_str(), &st) != 0 || st.f_type != TmpfsMagic ||
        access(base.c_str(), W_OK) != 0)
        return "";
    return base;
}

void removeFolder(const std::string &path) {
    if (chdir("/") != 0 || std::system(("rm -rf '" + path + "'").c_str()) != 0)
        std::fprintf(stderr, "lookup: could not remove %s\n", path.c_str());
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--child") {
        const std::string order = argv[3];
        const Folder f{order == "ascending" ? Order::Ascending : Order::Descending, argv[2], "",
                       order != "as-listed", std::atoi(argv[4])};
        return lookupOnce(f) == "(cannot enter)" ? 1 : 0;
    }
    const int names = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const char *lcAll = std::getenv("LC_ALL");
    const char *lang = std::getenv("LANG");

    // One folder per order: on tmpfs when it lists in that order, else one
    // shared folder listed through OrderedListing.
    std::vector<Folder> folders;
    std::vector<std::string> made;
    const auto start = std::chrono::steady_clock::now();
    if (const std::string base = tmpfsBase(); !base.empty()) {
        // Newest first: creating descending gives an ascending listing.
        for (const Order want : {Order::Ascending, Order::Descending}) {
            const std::string dir = makeFolder(base, orderName(want));
            made.push_back(dir);
            fill(dir, names, want == Order::Descending);
            std::string first;
            const Order got = listingOrder(dir, first);
            if (got == want)
                folders.push_back({want, dir, first, false, names});
        }
    }
    if (folders.size() < 2) {
        for (const std::string &dir : made)
            removeFolder(dir);
        made.clear();
        folders.clear();
        const char *tmp = std::getenv("TMPDIR");
        const std::string dir = makeFolder(tmp && *tmp ? tmp : "/tmp", "any");
        made.push_back(dir);
        fill(dir, names, true);
        for (const Order want : {Order::Ascending, Order::Descending}) {
            const std::string first =
                want == Order::Ascending
                    ? spoolName(1) + ", " + spoolName(2) + ", " + spoolName(3)
                    : spoolName(names) + ", " + spoolName(names - 1) + ", " + spoolName(names - 2);
            folders.push_back({want, dir, first, true, names});
        }
        std::printf("no tmpfs lists in both orders here: the files are in %s, and an fs::Os in "
                    "front of the lookup lists them in each order (find | sort reads the folder "
                    "as it is)\n",
                    dir.c_str());
    }
    std::printf("%d names, made in %.1f s; locale LC_ALL=%s LANG=%s\n", names, seconds(start),
                lcAll ? lcAll : "", lang ? lang : "");
    for (const Folder &f : folders)
        std::printf("  %-10s %s%s: first names read %s\n", orderName(f.order), f.path.c_str(),
                    f.overridden ? " (through fs::Os)" : "", f.firstNames.c_str());

    const std::string empty = makeFolder(made.front().substr(0, made.front().rfind('/')), "empty");
    const long floorKb = childPeakKb({Order::Ascending, empty, "", false, 0});
    rmdir(empty.c_str());

    std::printf("%-11s %11s %14s %7s %14s  %s\n", "listing", "lookup s", "find|sort s", "ratio",
                "lookup peak KB", "answers (lookup / find|sort)");
    for (const Folder &f : folders) {
        std::string mine, theirs;
        const double tMine = fastest([&] { return lookupOnce(f); }, mine);
        const double tShell = fastest([&] { return shell(f.path); }, theirs);
        const long peak = childPeakKb(f);
        std::printf("%-11s %11.3f %14.3f %6.2fx %14ld  %s / %s\n", orderName(f.order), tMine,
                    tShell, tMine / tShell, peak, mine.c_str(), theirs.c_str());
    }
    std::printf("%-11s %11s %14s %7s %14ld\n", "(empty folder)", "-", "-", "-", floorKb);
    for (const std::string &dir : made)
        removeFolder(dir);
    return 0;
}
