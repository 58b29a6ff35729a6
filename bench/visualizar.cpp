// VISUALIZAR's wait: how long VisualizaSpool keeps the program after OK,
// with the real xdg-mime and xdg-open on a generic desktop, beside the plain
// reference of running xdg-open to its end with a handler that ends at once
// (the least that waiting for xdg-open's verdict costs; with a handler that
// stays open, as a viewer does, that wait lasted until its 10 s limit).
//
// The report type and a handler for it are set up in a temporary folder
// (its own XDG folders); each handler records its pid and stays open until
// the bench ends it by that pid (xdg-open, which waits for it, then says
// "Terminated").
#include "app/core/visualizaspool.h"

#include <QTemporaryDir>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void write(const std::string &path, const std::string &text) {
    std::ofstream(path) << text;
}

// Ends the handler whose pid is in `pidFile`, once it has written it.
void endHandler(const std::string &pidFile) {
    for (int i = 0; i < 400; ++i) {
        std::ifstream in(pidFile);
        long pid = 0;
        if (in >> pid && pid > 0) {
            ::kill(pid_t(pid), SIGTERM);
            ::unlink(pidFile.c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    std::fprintf(stderr, "visualizar: the handler never started\n");
    std::exit(1);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main() {
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const std::string root = dir.path().toStdString();
    for (const char *sub :
         {"/data", "/data/applications", "/data/mime", "/data/mime/packages", "/config", "/spool"})
        ::mkdir((root + sub).c_str(), 0755);
    write(root + "/stay.sh", "#!/bin/sh\necho $$ > " + root + "/pid\nexec sleep 60\n");
    write(root + "/quick.sh", "#!/bin/sh\nexit 0\n");
    ::chmod((root + "/stay.sh").c_str(), 0755);
    ::chmod((root + "/quick.sh").c_str(), 0755);
    write(root + "/data/applications/stay.desktop",
          "[Desktop Entry]\nType=Application\nName=Stay\nExec=" + root +
              "/stay.sh %f\nMimeType=text/x-quorin-report;\n");
    write(root + "/data/applications/quick.desktop",
          "[Desktop Entry]\nType=Application\nName=Quick\nExec=" + root +
              "/quick.sh %f\nMimeType=text/x-quorin-report;\n");
    {
        std::ifstream type(QUORIN_SOURCE_DIR "/packaging/quorin.xml", std::ios::binary);
        std::ofstream(root + "/data/mime/packages/quorin.xml") << type.rdbuf();
    }
    write(root + "/spool/TmpA.IMP", "\x1b@RELATORIO\r\n\f");
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (root + "/data:/usr/share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root + "/config").c_str(), 1);
    ::setenv("DISPLAY", ":97", 1);
    for (const char *name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "BROWSER"})
        ::unsetenv(name);
    if (std::system(("update-mime-database '" + root + "/data/mime'").c_str()) != 0)
        return 1;
    if (::chdir((root + "/spool").c_str()) != 0)
        return 1;

    const int runs = 5;
    std::vector<double> open, reference;
    write(root + "/config/mimeapps.list",
          "[Default Applications]\ntext/x-quorin-report=stay.desktop\n");
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (quorin::VisualizaSpool(0, "TmpA.IMP")) {
            std::fprintf(stderr, "visualizar: nothing could open the report\n");
            return 1;
        }
        open.push_back(millisecondsSince(start));
        endHandler(root + "/pid");
    }
    write(root + "/config/mimeapps.list",
          "[Default Applications]\ntext/x-quorin-report=quick.desktop\n");
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        if (std::system("xdg-open TmpA.IMP") != 0)
            return 1;
        reference.push_back(millisecondsSince(start));
    }
    std::printf("VISUALIZAR, median of %d (ms)            program kept   reference\n", runs);
    std::printf("  VisualizaSpool, handler stays open    %10.0f\n", median(open));
    std::printf("  xdg-open to its end, handler ends     %25.0f\n", median(reference));
    return 0;
}
