// Viewing: the real xdg-open, with a recording viewer registered for plain
// text in temporary XDG folders, whose MIME database holds the report type
// that the package installs (packaging/quorin.xml).
#include "app/core/visualizaspool.h"
#include "platform/rtl/scopedoverride.h"
#include "platform/shell/desktopopen.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

using namespace quorin;

namespace {

std::optional<std::string> waitForFile(const std::string &path, int seconds) {
    for (int i = 0; i < seconds * 20; ++i) {
        std::ifstream in(path);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            // The handler writes its record in one go, ending with "end".
            if (text.str().ends_with("end\n"))
                return text.str();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

// Sets environment variables for the test's lifetime.
class Env {
public:
    void set(const char *name, const std::optional<std::string> &value) {
        if (!m_saved.count(name)) {
            const char *old = std::getenv(name);
            m_saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~Env() {
        for (const auto &[name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> m_saved;
};

// A desktop with no environment of its own (xdg-open's generic path), a
// viewer "rec.desktop" for the report type alone, that type in the MIME
// database, and a spool folder as the current directory. The reports hold
// printer control codes, which make them binary data to a content check. The
// viewer records its directory and arguments, then waits until the test
// releases it.
class ViewerDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        char real[PATH_MAX];
        root = ::realpath(dir.path().toStdString().c_str(), real);
        for (const char *sub : {"data", "data/applications", "data/mime", "data/mime/packages",
                                "config", "spool", "bin"})
            ASSERT_EQ(::mkdir((root + "/" + sub).c_str(), 0755), 0);
        ASSERT_EQ(::mkfifo((root + "/release").c_str(), 0600), 0);
        write("bin/rec.sh", "#!/bin/sh\n"
                            "{ pwd; for a in \"$@\"; do echo \"arg:$a\"; done; echo end; } > " +
                                root +
                                "/record.tmp\n"
                                "mv " +
                                root + "/record.tmp " + root +
                                "/record\n"
                                "read x < " +
                                root + "/release\n" + "echo end > " + root + "/done\n");
        ::chmod((root + "/bin/rec.sh").c_str(), 0755);
        write("data/applications/rec.desktop",
              "[Desktop Entry]\nType=Application\nName=Rec\n"
              "Exec=" +
                  root + "/bin/rec.sh %f\nMimeType=text/x-quorin-report;\n");
        write("config/mimeapps.list", "[Default Applications]\ntext/x-quorin-report=rec.desktop\n");
        // ESC @ (reset), SI (condensed), DC2 (normal), form feed.
        for (const char *name : {"TmpA.IMP", "Tmp B.IMP", "tmpc.imp", "TmpD.Imp"})
            write(std::string("spool/") + name, "\x1b@\x0fLinha 1\r\n\x12Linha 2\r\n\f");

        env.set("XDG_DATA_HOME", root + "/data");
        // The system's MIME database stays reachable: xdg-mime reads it
        // through `mimetype` where that is installed.
        env.set("XDG_DATA_DIRS", root + "/data:/usr/share");
        env.set("XDG_CONFIG_HOME", root + "/config");
        env.set("XDG_CONFIG_DIRS", root + "/config");
        env.set("DISPLAY", ":97"); // xdg-open looks for associations only with a display
        for (const char *name :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
              "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "WAYLAND_DISPLAY", "BROWSER"})
            env.set(name, std::nullopt);
        // The report type, as the package installs it.
        {
            std::ifstream type(QUORIN_SOURCE_DIR "/packaging/quorin.xml", std::ios::binary);
            ASSERT_TRUE(type);
            std::ofstream(root + "/data/mime/packages/quorin.xml", std::ios::binary)
                << type.rdbuf();
        }
        ASSERT_EQ(std::system(("update-mime-database '" + root + "/data/mime'").c_str()), 0);
        char cwd[PATH_MAX];
        savedCwd = ::getcwd(cwd, sizeof cwd);
        ASSERT_EQ(::chdir((root + "/spool").c_str()), 0);
    }
    void TearDown() override {
        // Let a viewer still waiting go.
        const int fd = ::open((root + "/release").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            (void)!::write(fd, "x\n", 2);
            ::close(fd);
        }
        if (::access((root + "/record").c_str(), F_OK) == 0)
            waitForFile(root + "/done", 2);
        (void)!::chdir(savedCwd.c_str());
    }
    void write(const std::string &rel, const std::string &text) {
        std::ofstream(root + "/" + rel) << text;
    }

    QTemporaryDir dir;
    std::string root, savedCwd;
    Env env;
};

} // namespace

TEST_F(ViewerDesktop, TextViewerGetsTheBareNameInTheSpoolFolderAndIsNotWaitedFor) {
    for (const std::string name : {"TmpA.IMP", "Tmp B.IMP", "tmpc.imp", "TmpD.Imp"}) {
        ::unlink((root + "/record").c_str());
        ::unlink((root + "/done").c_str());
        EXPECT_EQ(VisualizaSpool(0, name), std::nullopt) << "a viewer was started";
        // Returned while the viewer is still open: no child of
        // ours is left, not even a zombie.
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);

        const auto record = waitForFile(root + "/record", 20);
        ASSERT_TRUE(record) << "the viewer was not started";
        EXPECT_EQ(*record, root + "/spool\narg:" + name + "\nend\n");
        // The viewer is still waiting for the release, yet we are here.
        EXPECT_EQ(::access((root + "/done").c_str(), F_OK), -1);
        const int fd = ::open((root + "/release").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x\n", 2), 2);
        ::close(fd);
        EXPECT_TRUE(waitForFile(root + "/done", 20));
    }
}

TEST_F(ViewerDesktop, MissingOpenerIsSaid) {
    env.set("PATH", root + "/bin-none");
    const auto why = VisualizaSpool(0, "TmpA.IMP");
    ASSERT_TRUE(why);
    EXPECT_EQ(*why, "Nothing can open \"TmpA.IMP\": the desktop's opener xdg-open is not "
                    "installed (package xdg-utils)");
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(waitForFile(root + "/record", 1));
}

// No application for reports anywhere (the report viewer not installed, no
// default): xdg-open gives up at once and the reason comes back, with its
// exit code; no child of ours is left.
TEST_F(ViewerDesktop, NoApplicationIsSaid) {
    ::unlink((root + "/data/applications/rec.desktop").c_str());
    ::unlink((root + "/config/mimeapps.list").c_str());
    env.set("BROWSER", std::nullopt);
    const auto why = VisualizaSpool(0, "TmpA.IMP");
    ASSERT_TRUE(why) << "a viewer was taken as started";
    EXPECT_EQ(why->rfind("Nothing can open \"TmpA.IMP\": xdg-open found no application for "
                         "reports (exit code ",
                         0),
              0u)
        << *why;
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(VisualizaSpool, GoesThroughTheDesktopOpener) {
    struct Recorder : shell::DesktopOpen {
        std::vector<std::pair<std::uint64_t, std::string>> calls;
        std::optional<std::string> open(std::uint64_t owner, std::string_view file) override {
            calls.emplace_back(owner, std::string(file));
            return "why";
        }
    } recorder;
    {
        ScopedOverride<shell::DesktopOpen> use(recorder);
        EXPECT_EQ(VisualizaSpool(0x2a00007, "TmpZ.IMP"), "why");
    }
    EXPECT_EQ(recorder.calls,
              (std::vector<std::pair<std::uint64_t, std::string>>{{0x2a00007, "TmpZ.IMP"}}));
}

TEST_F(ViewerDesktop, ProgramsPlantedInTheSpoolFolderAreNeverRun) {
    // Anyone who can write a report can put programs beside it. An empty or
    // relative PATH entry would find them there: the system's opener runs
    // instead, and the programs it runs in turn come from the system too.
    for (const char *planted : {"xdg-open", "xdg-mime", "mimetype", "file"})
        write(std::string("spool/") + planted, "#!/bin/sh\necho planted > " + root + "/planted\n");
    for (const char *planted : {"xdg-open", "xdg-mime", "mimetype", "file"})
        ::chmod((root + "/spool/" + planted).c_str(), 0755);
    const char *systemPath = std::getenv("PATH");
    env.set("PATH", std::string(":.:spool:") + (systemPath ? systemPath : "/usr/bin:/bin"));

    VisualizaSpool(0, "TmpA.IMP");
    const auto record = waitForFile(root + "/record", 20);
    ASSERT_TRUE(record) << "the system's opener did not start the viewer";
    EXPECT_EQ(*record, root + "/spool\narg:TmpA.IMP\nend\n");
    EXPECT_EQ(::access((root + "/planted").c_str(), F_OK), -1) << "a planted program ran";
}

TEST(DesktopOpen, TheOpenerIsLookedUpInAbsoluteFoldersOnly) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    for (const char *sub : {"/a", "/b", "/b/sub"})
        ASSERT_EQ(::mkdir((root + sub).c_str(), 0755), 0);
    for (const char *file : {"/b/prog", "/b/sub/prog", "/a/prog"}) {
        std::ofstream(root + file) << "#!/bin/sh\n";
    }
    ::chmod((root + "/b/prog").c_str(), 0755);
    ::chmod((root + "/b/sub/prog").c_str(), 0755);
    // a/prog is not executable; b/sub/prog is reached only relatively.
    const struct {
        std::string path;
        std::optional<std::string> found;
    } cases[] = {
        {root + "/a:" + root + "/b", root + "/b/prog"},
        {root + "/b/:" + root + "/a", root + "/b/prog"},
        {":" + root + "/b", root + "/b/prog"},
        {"sub:" + root + "/a", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {root + "/a", std::nullopt},
    };
    char cwd[PATH_MAX];
    const std::string saved = ::getcwd(cwd, sizeof cwd);
    ASSERT_EQ(::chdir((root + "/b").c_str()), 0);
    for (const auto &c : cases)
        EXPECT_EQ(shell::DesktopOpen::findInPath("prog", c.path), c.found) << c.path;
    ASSERT_EQ(::chdir(saved.c_str()), 0);
}
