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
#include <future>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

using namespace quorin;

namespace {

// Polls every 50 ms, so 20 seconds means up to 400 tries. A file that exists but does not yet end
// with "end\n" counts as not there and is read again from its start. Running out of tries gives
// nullopt, which some tests expect as proof that nothing was started.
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
    // A nullopt value unsets the variable. Only the first call for a name saves the old value, so
    // setting PATH twice in one test still restores the PATH from before the test. The old value
    // is copied into a string because the pointer from getenv may not survive the setenv below.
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
    // Variables that did not exist before are unset again rather than left as empty strings, since
    // many programs tell the two apart.
    ~Env() {
        for (const auto &[name, value] : m_saved) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

private:
    // The value of each changed variable before its first change; nullopt means that it was not
    // set.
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
    // The steps build on each other: folders first, then the files in them, the environment that
    // points at them, the compiled MIME database, and last the change into the spool folder. Each
    // ASSERT leaves SetUp at once, so a test body does not run on a half-built desktop.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        char real[PATH_MAX];
        // The path with symbolic links resolved, since the tests compare it letter for letter with
        // what `pwd` prints in the viewer.
        root = ::realpath(dir.path().toStdString().c_str(), real);
        // Parents come before their children because mkdir makes one level at a time.
        for (const char *sub : {"data", "data/applications", "data/mime", "data/mime/packages",
                                "config", "spool", "bin"})
            ASSERT_EQ(::mkdir((root + "/" + sub).c_str(), 0755), 0);
        // The viewer blocks when it opens this FIFO for reading, until a writer opens the other
        // end. That keeps it running for as long as a test needs it to.
        ASSERT_EQ(::mkfifo((root + "/release").c_str(), 0600), 0);
        // The record is built as record.tmp and renamed, so a reader sees it whole or not at all.
        // The line "parent:xdg-open" is written only when the script's parent process has that
        // name, which tells a start through xdg-open from a direct one. After the record the
        // script waits on the FIFO, and "done" appears only once it has been released.
        write("bin/rec.sh",
              "#!/bin/sh\n"
              "{ pwd; for a in \"$@\"; do echo \"arg:$a\"; done;\n"
              "  p=$(cat /proc/$PPID/comm); [ \"$p\" = xdg-open ] && echo parent:$p;\n"
              "  echo end; } > " +
                  root +
                  "/record.tmp\n"
                  "mv " +
                  root + "/record.tmp " + root +
                  "/record\n"
                  "read x < " +
                  root + "/release\n" + "echo end > " + root + "/done\n");
        ::chmod((root + "/bin/rec.sh").c_str(), 0755);
        // %f stands for one file, and the only type listed is the report's own, so a report taken
        // for plain text or binary data would not lead to this viewer.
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
        // xdg-open recognises a desktop by variables such as these. One left over from the
        // developer's session could send it to that desktop's own opener instead of the viewer set
        // up here.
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
        // Programs read the compiled database, not the XML in packages/, so this has to run after
        // the copy above.
        ASSERT_EQ(std::system(("update-mime-database '" + root + "/data/mime'").c_str()), 0);
        char cwd[PATH_MAX];
        // Kept so that TearDown can leave the spool folder before the temporary folder is removed.
        savedCwd = ::getcwd(cwd, sizeof cwd);
        ASSERT_EQ(::chdir((root + "/spool").c_str()), 0);
    }
    void TearDown() override {
        // Let a viewer still waiting go.
        const int fd = ::open((root + "/release").c_str(), O_WRONLY | O_NONBLOCK);
        // Opening a FIFO for writing with O_NONBLOCK fails when nobody reads it, so a test that
        // started no viewer, or has already released it, passes through here without hanging.
        if (fd >= 0) {
            (void)!::write(fd, "x\n", 2);
            ::close(fd);
        }
        // A record means that a viewer ran. It gets up to two seconds to write "done", so that it
        // is not still writing while the temporary folder is being deleted.
        if (::access((root + "/record").c_str(), F_OK) == 0)
            waitForFile(root + "/done", 2);
        (void)!::chdir(savedCwd.c_str());
    }
    // Lets the waiting viewer end.
    void release() {
        // Without O_NONBLOCK the open waits until the viewer has reached its read, so a release
        // right after the record appears is not lost. Call it only when a viewer was started, or
        // it blocks for good.
        const int fd = ::open((root + "/release").c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // The newline is needed: the script's `read` takes a whole line.
        ASSERT_EQ(::write(fd, "x\n", 2), 2);
        ::close(fd);
    }
    // Replaces the file `rel` below root; its folder must exist already. The name hides the system
    // call inside the fixture, which is why the FIFO code says ::write. Files come out without the
    // execute bit, so scripts need a chmod afterwards.
    void write(const std::string &rel, const std::string &text) {
        std::ofstream(root + "/" + rel) << text;
    }

    // Members are destroyed in reverse order: env puts the environment back first, and only then
    // does dir delete the folder that the variables pointed at.
    QTemporaryDir dir;
    std::string root, savedCwd;
    Env env;
};

} // namespace

TEST_F(ViewerDesktop, TheViewerGetsTheBareNameInTheSpoolFolderAndIsNotWaitedFor) {
    // The names vary the case of name and extension, and one holds a space. Each round first
    // removes the record and "done" of the round before, which waitForFile would otherwise take
    // for new ones.
    for (const std::string name : {"TmpA.IMP", "Tmp B.IMP", "tmpc.imp", "TmpD.Imp"}) {
        ::unlink((root + "/record").c_str());
        ::unlink((root + "/done").c_str());
        // Runs on its own thread, so the test can watch the record appear and then put a time
        // limit on the call's return.
        auto opened = std::async(std::launch::async, [&] { return VisualizaSpool(0, name); });
        const auto record = waitForFile(root + "/record", 20);
        ASSERT_TRUE(record) << "the viewer was not started";
        // The viewer stays open (it waits for the release), and a generic
        // xdg-open waits for it: the open comes back all the same.
        ASSERT_EQ(opened.wait_for(std::chrono::seconds(6)), std::future_status::ready)
            << "the open waits for the viewer";
        // For VisualizaSpool nullopt means success; a string would be the reason why nothing was
        // opened.
        EXPECT_EQ(opened.get(), std::nullopt) << "a viewer was started";
        // No child of ours is left, not even a zombie.
        errno = 0;
        // With WNOHANG, 0 would mean a child still running and a positive number one that had
        // ended but was not yet reaped. Only -1 with ECHILD says that the process has no children
        // at all.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
        // An exact comparison: "Tmp B.IMP" must arrive as the single line "arg:Tmp B.IMP", neither
        // split at the space nor turned into a full path.
        EXPECT_EQ(*record, root + "/spool\narg:" + name + "\nparent:xdg-open\nend\n");
        // "done" is still missing, so the call really returned while the viewer was open. Only now
        // may it be released.
        EXPECT_EQ(::access((root + "/done").c_str(), F_OK), -1);
        release();
        EXPECT_TRUE(waitForFile(root + "/done", 20));
    }
}

// The program's own report viewer is the handler: started directly from its
// desktop entry's command, in the spool folder, without the desktop's opener.
TEST_F(ViewerDesktop, TheOwnViewerIsStartedDirectly) {
    ::unlink((root + "/data/applications/rec.desktop").c_str());
    // Exec names rec.sh without a folder, so it is found only through the PATH set below.
    write("data/applications/quorin-viewer.desktop",
          "[Desktop Entry]\nType=Application\nName=Report viewer\n"
          "Exec=rec.sh --view %f\nMimeType=text/x-quorin-report;\n");
    write("config/mimeapps.list",
          "[Default Applications]\ntext/x-quorin-report=quorin-viewer.desktop\n");
    const char *systemPath = std::getenv("PATH");
    env.set("PATH", root + "/bin:" + (systemPath ? systemPath : "/usr/bin:/bin"));
    EXPECT_EQ(VisualizaSpool(0, "Tmp B.IMP"), std::nullopt);
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    // The call does not wait for the viewer, so the record may appear after it has returned.
    const auto record = waitForFile(root + "/record", 20);
    ASSERT_TRUE(record) << "the viewer was not started";
    // There is no "parent:xdg-open" line here, and that absence is what shows the direct start.
    // The viewer is left waiting on the FIFO until TearDown lets it go.
    EXPECT_EQ(*record, root + "/spool\narg:--view\narg:Tmp B.IMP\nend\n");
}

// Nothing that could open a report: said before anything starts, each with
// what is missing.
TEST_F(ViewerDesktop, NothingToOpenWithIsSaidBeforeAnythingStarts) {
    // Shared by the first two cases. The third message ends without it, as there the viewer is
    // chosen and only its program is missing.
    const std::string remedy = "; install the quorin package's report viewer or choose an "
                               "application for the file type text/x-quorin-report";
    const struct {
        const char *what;
        std::string entryName;
        std::string entry; // empty: none
        // Empty: no mimeapps.list is written. In the second case the application is then found by
        // the MimeType line of its entry alone, and its Exec does not count because it stands in
        // an action's group.
        std::string mimeapps;
        std::string why;
    } cases[] = {
        {"no application", "", "", "",
         "no application is set for its file type text/x-quorin-report" + remedy},
        {"an entry without a command", "rec.desktop",
         "[Desktop Entry]\nType=Application\nName=Rec\nMimeType=text/x-quorin-report;\n"
         "[Desktop Action x]\nExec=" +
             root + "/bin/rec.sh %f\n",
         "",
         "the application " + root + "/data/applications/rec.desktop for its file type " +
             "text/x-quorin-report has no command (Exec)" + remedy},
        {"the own viewer's program missing", "quorin-viewer.desktop",
         "[Desktop Entry]\nType=Application\nName=Viewer\nExec=quorin-nowhere --view "
         "%f\nMimeType=text/x-quorin-report;\n",
         "[Default Applications]\ntext/x-quorin-report=quorin-viewer.desktop\n",
         "the report viewer's program quorin-nowhere (of " + root +
             "/data/applications/quorin-viewer.desktop) is not found"},
    };
    // The three files that a case may write are removed first, so that no case finds an
    // application left by SetUp or by the case before.
    for (const auto &c : cases) {
        ::unlink((root + "/data/applications/rec.desktop").c_str());
        ::unlink((root + "/data/applications/quorin-viewer.desktop").c_str());
        ::unlink((root + "/config/mimeapps.list").c_str());
        if (!c.entry.empty())
            write("data/applications/" + c.entryName, c.entry);
        if (!c.mimeapps.empty())
            write("config/mimeapps.list", c.mimeapps);
        const auto why = VisualizaSpool(0, "TmpA.IMP");
        ASSERT_TRUE(why) << c.what << ": a viewer was taken as started";
        EXPECT_EQ(*why, "Nothing can open \"TmpA.IMP\": " + c.why) << c.what;
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << c.what;
        EXPECT_EQ(errno, ECHILD) << c.what;
    }
    // One look after all the cases: a viewer started by mistake would write its record from
    // another process, perhaps after the call returned, hence the second of waiting.
    EXPECT_FALSE(waitForFile(root + "/record", 1)) << "something was started";
}

// The file takes the place of %f, %F, %u-style codes such as %U, and of a code inside an argument,
// as in --file=%f, and its space never splits it. %i, %c and %k vanish without leaving empty
// arguments, and %% becomes one percent sign. Inside quotes a backslash keeps the next character
// plain, so \$HOME stays the text $HOME.
TEST(DesktopOpen, ExecLinesAsArguments) {
    const struct {
        const char *exec;
        std::vector<std::string> arguments;
    } cases[] = {
        {"quorin --view %f", {"quorin", "--view", "Tmp B.IMP"}},
        {"  viewer   %U  ", {"viewer", "Tmp B.IMP"}},
        {"\"/opt/my viewer/bin\" -a %F", {"/opt/my viewer/bin", "-a", "Tmp B.IMP"}},
        {"v \"say \\\"hi\\\" \\$HOME\" %i %c %k 100%%", {"v", "say \"hi\" $HOME", "100%"}},
        {"v --file=%f", {"v", "--file=Tmp B.IMP"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::DesktopOpen::execArguments(c.exec, "Tmp B.IMP"), c.arguments) << c.exec;
    // Spaces around '=' and a trailing carriage return are not part of the value.
    EXPECT_EQ(shell::DesktopOpen::execLine("[Desktop Entry]\nName=x\nExec = v %f\n"), "v %f");
    EXPECT_EQ(shell::DesktopOpen::execLine("[Desktop Entry]\r\nExec=v %f\r\n"), "v %f");
    // An Exec in another group does not count, nor does a key that merely begins with Exec; an
    // empty value is the same as none.
    EXPECT_EQ(shell::DesktopOpen::execLine("[Other]\nExec=v\n[Desktop Entry]\nName=x\n"),
              std::nullopt);
    EXPECT_EQ(shell::DesktopOpen::execLine("[Desktop Entry]\nExecX=v\nExec=\n"), std::nullopt);
}

// A dash in an id may stand for a folder boundary or for itself. "kde4-two-x.desktop" is
// kde4/two-x.desktop: the first dash is a boundary, the second belongs to the file's name. An id
// that holds a slash finds nothing, even where such a path exists.
TEST(DesktopOpen, EntriesAreFoundByTheirIdInTheDataFolders) {
    QTemporaryDir dir;
    const std::string root = dir.path().toStdString();
    for (const char *sub : {"/a", "/a/applications", "/b", "/b/applications",
                            "/b/applications/kde4", "/b/applications/kde4/sub"})
        ASSERT_EQ(::mkdir((root + sub).c_str(), 0755), 0);
    for (const char *file :
         {"/a/applications/one.desktop", "/b/applications/one.desktop",
          "/b/applications/kde4/two-x.desktop", "/b/applications/kde4/sub/three.desktop"})
        std::ofstream(root + file) << "[Desktop Entry]\n";
    // The order matters: one.desktop lies in both folders, and the one in /a wins.
    const std::vector<std::string> dirs{root + "/a", root + "/b"};
    const struct {
        const char *id;
        std::optional<std::string> file;
    } cases[] = {
        {"one.desktop", root + "/a/applications/one.desktop"},
        {"kde4-two-x.desktop", root + "/b/applications/kde4/two-x.desktop"},
        {"kde4-sub-three.desktop", root + "/b/applications/kde4/sub/three.desktop"},
        {"kde4/sub/three.desktop", std::nullopt},
        {"none.desktop", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shell::DesktopOpen::entryFile(c.id, dirs), c.file) << c.id;
}

TEST_F(ViewerDesktop, MissingDesktopProgramsAreSaid) {
    // A folder with xdg-mime alone.
    ASSERT_EQ(::mkdir((root + "/bin-mime").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("/usr/bin/xdg-mime", (root + "/bin-mime/xdg-mime").c_str()), 0);
    // The folder bin-none is never made, so both programs are missing there and the message names
    // xdg-mime. With xdg-mime present, the same call names xdg-open.
    const struct {
        std::string path;
        const char *missing;
    } cases[] = {{root + "/bin-none", "xdg-mime"}, {root + "/bin-mime", "xdg-open"}};
    for (const auto &c : cases) {
        env.set("PATH", c.path);
        const auto why = VisualizaSpool(0, "TmpA.IMP");
        ASSERT_TRUE(why) << c.path;
        EXPECT_EQ(*why, std::string("Nothing can open \"TmpA.IMP\": the desktop's program ") +
                            c.missing + " is not installed (package xdg-utils)");
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
    EXPECT_FALSE(waitForFile(root + "/record", 1));
}

// Swaps in a recorder for the desktop opener, so nothing is started. Owner and file name must
// reach it unchanged, and its answer must come back as the result.
TEST(VisualizaSpool, GoesThroughTheDesktopOpener) {
    struct Recorder : shell::DesktopOpen {
        std::vector<std::pair<std::uint64_t, std::string>> calls;
        std::optional<std::string> open(std::uint64_t owner, std::string_view file) override {
            // Copied into a string, as a string_view does not own its text and the list is
            // compared after the call.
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
    // Executable, so that the missing permission is not what keeps them from running.
    for (const char *planted : {"xdg-open", "xdg-mime", "mimetype", "file"})
        ::chmod((root + "/spool/" + planted).c_str(), 0755);
    const char *systemPath = std::getenv("PATH");
    // The empty entry before the first colon and the "." both mean the current directory, here the
    // spool folder, and they stand ahead of the system's folders.
    env.set("PATH", std::string(":.:spool:") + (systemPath ? systemPath : "/usr/bin:/bin"));

    VisualizaSpool(0, "TmpA.IMP");
    const auto record = waitForFile(root + "/record", 20);
    ASSERT_TRUE(record) << "the system's opener did not start the viewer";
    EXPECT_EQ(*record, root + "/spool\narg:TmpA.IMP\nparent:xdg-open\nend\n");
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
        // An entry's trailing slash is not doubled: "/b/" gives /b/prog.
        std::string path;
        // The test runs inside /b, which holds an executable prog and sub/prog. The entries "",
        // "." and "sub" would therefore find one if relative folders were searched; nullopt shows
        // that they are skipped.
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
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow and before the temporary folder goes.
    ASSERT_EQ(::chdir(saved.c_str()), 0);
}
