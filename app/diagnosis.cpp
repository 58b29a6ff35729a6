/*
 * Builds a plain-text report by running the lookups and writing what each one answers to one
 * stream. runDiagnosis() wraps writeDiagnosis(), which calls the section writers in a fixed order.
 * The drive, device and map sections share one DriveMap reference; the later ones ask the file
 * system, the printer list or xdg-mime themselves. The spool section changes the process's current
 * directory and does not restore it. The spool and destination sections turn a std::exception into
 * an indented line through described(), so the sections after them still run.
 */
#include "diagnosis.h"

#include "app/core/spoollookup.h"
#include "dialogs/listadestinos.h"
#include "platform/cups/cupsjob.h"
#include "platform/cups/printer.h"
#include "platform/cups/scheduler.h"
#include "platform/fs/drivemap.h"
#include "platform/fs/filesystem.h"
#include "platform/pages/charset.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"
#include "platform/widgets/stringslist.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace quorin {

namespace {

// An exception as the job's error box and standard error give it.
std::string described(const std::exception &e) {
    std::string text = e.what();
    if (const auto *known = dynamic_cast<const Exception *>(&e))
        if (const std::string detail = known->detail(); !detail.empty())
            text += " (" + detail + ")";
    // Runs after the detail is appended, so line breaks in either part go: "a\nb" with detail "c"
    // becomes "a b (c)".
    for (char &c : text)
        if (c == '\n')
            c = ' '; // one line per finding
    return text;
}

// Whether this user can use a path as `mode` asks (access(2)): "reachable"
// or the system's text.
std::string reach(const std::string &path, int mode, const char *good) {
    // access() tests with the real user and group ids, and errno is read only after it has failed.
    // `good` is the caller's word for success.
    return ::access(path.c_str(), mode) == 0 ? good : std::strerror(errno);
}

void writeMap(std::ostream &out, const fs::DriveMap &map) {
    out << "Drive map\n";
    if (map.folder().empty())
        out << "  in use: none (built-in drives and devices)\n";
    for (const auto &c : map.candidates())
        if (c.wins)
            out << "  in use: " << map.folder() << " (" << c.name << ")\n";
    out << "  places, the first that applies is used:\n";
    // Turns true once the winning place has been written, so only places after it can be called
    // hidden. With the first unset, the second winning and the third an existing folder, the lines
    // end in "not set", "in use" and "hidden by the map in use". An existing folder ahead of the
    // winner is given without a remark.
    bool used = false;
    for (const auto &c : map.candidates()) {
        out << "    " << c.name << ": ";
        if (!c.folder)
            out << "not set";
        else if (c.wins)
            out << *c.folder << (c.exists ? ", in use" : ", in use, but no folder");
        else if (!c.exists)
            out << *c.folder << ", no folder";
        else
            out << *c.folder << (used ? ", hidden by the map in use" : "");
        used = used || c.wins;
        out << "\n";
    }
    for (const std::string &warning : map.warnings())
        out << "  warning: " << warning << "\n";
}

void writeDrives(std::ostream &out, const fs::DriveMap &map) {
    out << "Drives\n";
    if (map.drives().empty())
        out << "  none\n";
    // The letters are lower case in the map and written in upper case: 'c' - 'a' + 'A' is 'C'.
    for (const auto &[letter, root] : map.drives()) {
        const std::string entry = map.driveEntry(letter);
        const std::string state = map.whyDriveUnreachable(letter);
        out << "  " << char(letter - 'a' + 'A') << ": " << state.substr(state.find(" is ") + 4);
        struct stat st {};
        // stat() follows symbolic links, so a link to a folder counts as one. The access result is
        // added only for a folder; R_OK is needed to list it and X_OK to enter it.
        if (::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            out << ", " << reach(root, R_OK | X_OK, "reachable");
        out << "\n";
    }
}

void writeDevices(std::ostream &out, const fs::DriveMap &map) {
    out << "Devices\n";
    bool any = false;
    for (const auto &[name, target] : map.devices()) {
        // With a map folder in use, names the map does not hold itself are passed over. Without
        // one, every device is listed.
        if (!map.folder().empty() && !map.mapsDevice(name))
            continue;
        any = true;
        std::string upper = name;
        // The cast keeps a negative char from reaching toupper(), which accepts only unsigned char
        // values and EOF.
        for (char &ch : upper)
            ch = char(std::toupper(static_cast<unsigned char>(ch)));
        // The target is only tested with access(), never opened, so the diagnosis sends nothing to
        // a port.
        out << "  " << upper << " -> " << target << ": "
            << (::access(target.c_str(), F_OK) != 0 ? std::strerror(errno)
                                                    : reach(target, W_OK, "writable"))
            << "\n";
    }
    if (!any)
        out << "  none in the map (LPTn, COMn, PRN, AUX, NUL and CON are the built-in "
               "/dev/lp(n-1), /dev/ttyS(n-1), LPT1, COM1, /dev/null, /dev/tty)\n";
}

void writeSpool(std::ostream &out) {
    out << "Spool\n";
    // Follows the same steps as the job's lookup, but without a form. Lines written before an
    // exception stay, so the error line comes right after the last step that worked.
    try {
        auto &fileSystem = fs::FileSystem::instance();
        const char *pointer = "C:\\QuoRin.txt";
        if (fileSystem.fileExists(pointer)) {
            const std::string path = fileSystem.toLinuxPath(pointer);
            out << "  pointer file: " << path << ", its line: \"" << pointerLine(path) << "\"\n";
        } else {
            out << "  pointer file: C:\\QuoRin.txt absent\n";
        }
        const std::string text = spoolDirectoryText();
        // Must come before lastSpoolFile(), which lists the current directory and takes no path.
        enterDirectory(text);
        char cwd[4096];
        // getcwd() gives the Linux folder really entered, next to the Windows text that led there.
        // For an empty text nothing is entered, so the folder shown is the one the process was
        // already in. "?" stands for a getcwd() failure, such as a path too long for the buffer.
        out << "  spool folder: " << text << " -> " << (::getcwd(cwd, sizeof cwd) ? cwd : "?")
            << "\n";
        if (const auto report = lastSpoolFile())
            out << "  report that would be printed: " << *report << "\n";
        else
            out << "  report that would be printed: none (no Tmp*.IMP there)\n";
    } catch (const std::exception &e) {
        out << "  the job would stop here: " << described(e) << "\n";
    }
}

// A plain list for the printer list file's lines.
class Lines : public StringsList {
public:
    // Lets ListaDestinos::LoadFromFile() fill memory through the StringsList interface, with no
    // widget needed.
    int Count() const override { return int(m_lines.size()); }
    std::string Strings(int i) const override {
        // An index outside 0 to Count() - 1 gives an empty string instead of reading past the
        // vector.
        return i >= 0 && i < Count() ? m_lines[std::size_t(i)] : std::string();
    }
    void Add(std::string_view text) override { m_lines.emplace_back(text); }
    void Clear() override { m_lines.clear(); }
    // This list has no selection: the index stays -1 and setting it does nothing.
    int ItemIndex() const override { return -1; }
    void setItemIndex(int) override {}

private:
    std::vector<std::string> m_lines;
};

void writeDestinations(std::ostream &out) {
    out << "Destinations\n";
    auto &fileSystem = fs::FileSystem::instance();
    const char *file = ListaDestinos::PrinterListFile;
    bool fromFile = false;
    // The printer list file takes precedence: once it is found, the function returns without
    // asking the scheduler. That also holds when reading it fails; the error is reported and the
    // queues are not shown in its place.
    try {
        fromFile = fileSystem.fileExists(file);
        if (fromFile) {
            out << "  source: " << file << " (" << fileSystem.toLinuxPath(file) << ")\n";
            Lines lines;
            ListaDestinos::LoadFromFile(lines, file);
            // Each line is both what the list shows and the device written to.
            for (int i = 0; i < lines.Count(); ++i)
                out << "    " << lines.Strings(i) << "\n";
            return;
        }
    } catch (const std::exception &e) {
        out << "  " << file << " cannot be read: " << described(e) << "\n";
        return;
    }
    out << "  source: the CUPS scheduler at " << cups::schedulerAddress() << " (no " << file
        << ")\n";
    // The outer try covers getting the list itself, and its failure ends the section. The inner
    // ones cover the default queue and each queue's plan, so one failure there costs one answer
    // and the rest still follow.
    try {
        TPrinter &printer = TPrinter::instance();
        const std::vector<std::string> &entries = printer.Printers();
        try {
            const int index = printer.PrinterIndex();
            out << "  default queue: " << printer.destination(index).name << "\n";
        } catch (const std::exception &e) {
            out << "  default queue: " << described(e) << "\n";
        }
        if (entries.empty())
            out << "  queues: none\n";
        // The same index serves both `entries` and destination(), so the two must stay in the same
        // order.
        for (int i = 0; i < int(entries.size()); ++i) {
            const auto &destination = printer.destination(i);
            out << "  " << entries[std::size_t(i)] << ": ";
            try {
                const cups::CupsJob::Plan plan =
                    cups::CupsJob::plan(destination.server, destination.name);
                if (plan.pages)
                    out << "pages, " << pages::charsetName(plan.options.charset) << ", "
                        << plan.options.media;
                else
                    out << "the report's bytes (raw)";
            } catch (const std::exception &e) {
                // The queue's name is already on the line, so the error text takes the place of
                // the plan and the line break below ends the line either way.
                out << described(e);
            }
            out << "\n";
        }
    } catch (const std::exception &e) {
        out << "  the list cannot be asked for: " << described(e) << "\n";
    }
}

// The standard output of a program started without a shell; empty when it
// cannot run.
std::string outputOf(const std::vector<std::string> &arguments) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    // The child leaves through execvp() or _exit(), and neither flushes stream buffers, so report
    // text still buffered at the fork is not written twice.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char *> argv;
        for (const std::string &a : arguments)
            argv.push_back(const_cast<char *>(a.c_str()));
        // execvp() finds the end of the argument list by this null pointer.
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[4096];
    // Reads until end of file, which comes only when no process holds the write end any more; that
    // is why the parent closed its own copy first. A read interrupted by a signal is repeated.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, std::size_t(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    // Reaps the child so that no zombie is left; the exit status is not used. After a failed fork
    // there is no child to wait for, and the loop above has already met end of file with nothing
    // read.
    int status = 0;
    if (pid > 0)
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    // The answer becomes part of a path, so "x.desktop\n" has to come back as "x.desktop".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The folders a desktop entry is looked up in, as the XDG rules give them.
std::vector<std::string> applicationFolders() {
    // The order matters, because writeViewer() stops at the first folder with a readable file: the
    // user's folder comes before the system ones. A variable set to nothing counts as unset. With
    // only HOME=/home/u set, the result is /home/u/.local/share/applications,
    // /usr/local/share/applications and /usr/share/applications.
    std::vector<std::string> folders;
    const char *dataHome = std::getenv("XDG_DATA_HOME");
    const char *home = std::getenv("HOME");
    if (dataHome && *dataHome)
        folders.push_back(std::string(dataHome) + "/applications");
    else if (home && *home)
        folders.push_back(std::string(home) + "/.local/share/applications");
    const char *dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    std::stringstream list(dirs);
    // Empty parts are skipped: "/a::/b" gives two folders, where the gap would otherwise add
    // "/applications" at the root.
    for (std::string dir; std::getline(list, dir, ':');)
        if (!dir.empty())
            folders.push_back(dir + "/applications");
    return folders;
}

void writeViewer(std::ostream &out) {
    out << "Viewer\n";
    const char *type = "text/x-quorin-report";
    const std::string entry = outputOf({"xdg-mime", "query", "default", type});
    // An empty answer means either that no default is set or that xdg-mime could not be run;
    // outputOf() does not tell them apart.
    if (entry.empty()) {
        out << "  no desktop entry opens " << type << " (xdg-mime query default " << type
            << " answers nothing): VISUALIZAR cannot show a report\n";
        return;
    }
    out << "  desktop entry for " << type << ": " << entry << "\n";
    for (const std::string &folder : applicationFolders()) {
        const std::string path = folder + "/" + entry;
        // An unreadable file is passed over like a missing one, and the search goes on in the next
        // folder.
        if (::access(path.c_str(), R_OK) != 0)
            continue;
        out << "  file: " << path << "\n";
        FILE *f = std::fopen(path.c_str(), "r");
        char line[4096];
        // Every line starting with "Exec=" is written, so an entry with extra actions can give
        // several. strcspn() cuts off the line break that fgets() keeps.
        while (f && std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "Exec=", 5) == 0)
                out << "  " << std::string(line, std::strcspn(line, "\n")) << "\n";
        if (f)
            std::fclose(f);
        return;
    }
    out << "  its file is in none of the applications folders\n";
}

} // namespace

void writeDiagnosis(std::ostream &out) {
    const fs::DriveMap &map = fs::DriveMap::current();
    writeMap(out, map);
    writeDrives(out, map);
    writeDevices(out, map);
    writeSpool(out);
    writeDestinations(out);
    writeViewer(out);
}

int runDiagnosis() {
    writeDiagnosis(std::cout);
    // Flushing before the test brings out errors that buffering would hide, such as a full disk.
    // EIO is reported when errno holds nothing.
    std::cout.flush();
    if (!std::cout) {
        std::fprintf(stderr, "quorin: write error: %s\n", std::strerror(errno ? errno : EIO));
        return 1;
    }
    return 0;
}

} // namespace quorin
