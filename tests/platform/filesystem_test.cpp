#include "platform/fs/directoryreader.h"
#include "platform/fs/drivemap.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/windowspath.h"
#include "platform/rtl/inouterror.h"
#include "tests/platform/failingos.h"
#include "tests/support/errorcode.h"
#include "tests/support/tempdrive.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <utility>

using namespace quorin;
using fs::FileSystem;

namespace {

// The map's target for the DOS device a name stands for.
std::optional<std::string> deviceTarget(std::string_view name) {
    const auto device = fs::WindowsPath::classify(name).device();
    return device ? FileSystem::instance().map().device(*device) : std::nullopt;
}

// Drive C: with a few folders and files, D: beside it.
class Drives : public ::testing::Test {
protected:
    void SetUp() override {
        d.mkdir("c/RODEDOROD");
        d.mkdir("c/Spool Dir");
        d.mkdir("c/Mixed");
        d.mkdir("c/Mixed/Sub");
        d.mkdir("c/RELAT\xc3\x93RIOS"); // "RELATÓRIOS" as Linux spells it
        d.mkdir("c/lat\xe9");           // an 8-bit name on disk
        d.mkdir("c/DUP");
        d.mkdir("c/Dup");
        d.mkdir("c/dup");
        d.file("c/QuoRin.txt", "x");
        d.mkdir("d");
        d.mkdir("d/Spool");
        d.link("map/d:", "../d"); // relative to the map folder
        d.link("map/e:", d.path("nowhere"));
        d.startIn("c");
    }
    static int codeOf(const std::function<void()> &f) { return test::ioErrorCode(f); }
    test::TempDrive d;
};

TEST_F(Drives, WindowsNamesMapToLinuxPaths) {
    const struct {
        const char *win;
        const char *rel; // below the temporary folder
    } cases[] = {
        {"C:\\", "c"},
        {"c:", "c"}, // the drive's current directory: its root here
        {"C:\\RODEDOROD", "c/RODEDOROD"},
        {"c:\\rodedorod", "c/RODEDOROD"},
        {"C:\\RODEDOROD\\", "c/RODEDOROD"},
        {"C:/rodedorod/", "c/RODEDOROD"},
        {"C:\\\\RODEDOROD\\\\", "c/RODEDOROD"},
        {"C:\\.\\RODEDOROD\\.", "c/RODEDOROD"},
        {"C:\\RODEDOROD\\..\\quorin.TXT", "c/QuoRin.txt"},
        {"C:\\..\\..\\RODEDOROD", "c/RODEDOROD"}, // never above the root
        {"C:\\mixed\\SUB\\new.TXT", "c/Mixed/Sub/new.TXT"},
        {"C:\\NEW\\file.txt", "c/NEW/file.txt"},
        {"C:\\Spool Dir", "c/Spool Dir"},
        {"C:\\RODEDOROD  ", "c/RODEDOROD"}, // trailing blanks dropped when not found
        {"C:\\new. ", "c/new"},
        {"C:\\dUp", "c/DUP"}, // several fold together: first in byte order
        {"C:\\dup", "c/dup"}, // exact name first
        {"D:\\spool\\x", "d/Spool/x"},
        {"\\RODEDOROD", "c/RODEDOROD"}, // current drive
        {"rodedorod", "c/RODEDOROD"},   // relative to C:'s current directory
        // The suite's 8-bit names: their bytes first, else read as Windows-1252.
        {"C:\\RELAT\xd3RIOS", "c/RELAT\xc3\x93RIOS"},
        {"C:\\relat\xf3rios\\x", "c/RELAT\xc3\x93RIOS/x"},
        {"C:\\RELAT\xc3\x93RIOS", "c/RELAT\xc3\x93RIOS"},
        {"C:\\lat\xe9", "c/lat\xe9"},
        {"C:\\NOVO\xc9.txt", "c/NOVO\xc3\x89.txt"}, // to be created: as Linux spells it
        {"", "c"},
        // The namespaces name the same files.
        {"\\\\?\\C:\\RODEDOROD\\q.txt", "c/RODEDOROD/q.txt"},
        {"\\\\.\\c:\\rodedorod\\x.txt", "c/RODEDOROD/x.txt"},
        {"C:\\RODEDOROD\0\0garbage", "c/RODEDOROD"}, // the name ends at a NUL
    };
    auto &fs = FileSystem::instance();
    for (const auto &c : cases)
        EXPECT_EQ(fs.toLinuxPath(c.win), d.path(c.rel)) << c.win;
}

TEST_F(Drives, BadNamesAreRefused) {
    auto &fs = FileSystem::instance();
    const struct {
        const char *win;
        int code;
    } cases[] = {
        {"Q:\\x", 3},
        {"\\\\nosrv\\share\\x", 3},
        {"\\\\srv", 3},
        {"C:\\a<b", 123},
        {"C:\\a|b", 123},
        {"C:\\a\nb", 123},
        {"C:\\x\\Tmp*.IMP", 123},
        {"C:\\a:b", 123},
        {"ab:\\x", 123},
        // No network name climbs out of the map of shares.
        {"\\\\..\\..\\escaped.txt", 53},
        {"\\\\.\\share\\x", 3}, // the device namespace holds no such thing
        {"\\\\.\\LPT1", 3},     // a device is no path
        {"//../x", 53},
        {"\\\\srv\\..\\x", 67},
        {"\\\\srv\\.", 67},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(codeOf([&] { fs.toLinuxPath(c.win); }), c.code) << c.win;
        EXPECT_EQ(codeOf([&] { fs.setCurrentDirectory(c.win); }), c.code) << c.win;
        EXPECT_FALSE(fs.fileExists(c.win)) << c.win;
        EXPECT_FALSE(fs.directoryExists(c.win)) << c.win;
    }
}

TEST_F(Drives, ExistenceTellsFilesFromFolders) {
    const struct {
        const char *win;
        bool file, directory;
    } cases[] = {
        {"C:\\QuoRin.txt", true, false},
        {"c:\\QUORIN.TXT", true, false},
        {"C:\\RODEDOROD", false, true},
        {"C:\\rodedorod\\", false, true},
        {"C:\\", false, true},
        {"C:\\missing", false, false},
        {"C:\\QuoRin.txt\\x", false, false},
        {"C:\\missing\\x", false, false},
        {"E:\\", false, false},
        {"D:\\SPOOL", false, true},
        {"C:\\fifo", false, false}, // a FIFO, a device, a dangling link: no file
        {"C:\\zero", false, false},
        {"C:\\dangling", false, false},
        {"C:\\QuoRin-link.txt", true, false},
    };
    ASSERT_EQ(::mkfifo(d.c("fifo").c_str(), 0644), 0);
    d.link("c/zero", "/dev/zero");
    d.link("c/dangling", d.c("nothing"));
    d.link("c/QuoRin-link.txt", d.c("QuoRin.txt"));
    auto &fs = FileSystem::instance();
    for (const auto &c : cases) {
        EXPECT_EQ(fs.fileExists(c.win), c.file) << c.win;
        EXPECT_EQ(fs.directoryExists(c.win), c.directory) << c.win;
    }
}

TEST_F(Drives, EnteringFailuresCarryTheirCodes) {
    auto &fs = FileSystem::instance();
    const struct {
        const char *win;
        int code;
    } cases[] = {
        {"C:\\missing", 2},                       // the directory itself
        {"C:\\missing\\sub", 3},                  // a folder on the way
        {"C:\\QuoRin.txt", 3},                    // not a folder
        {"C:\\QuoRin.txt\\sub", 3}, {"E:\\", 21}, // drive whose target is missing: not ready
        {"C:\\RODEDOROD\n", 123},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(codeOf([&] { fs.setCurrentDirectory(c.win); }), c.code) << c.win;
        EXPECT_EQ(fs.currentDirectory(), "C:\\") << "state kept after " << c.win;
        EXPECT_EQ(test::TempDrive::cwd(), d.c());
    }
}

TEST_F(Drives, SystemFailuresWhileEnteringAreInjected) {
    const struct {
        int chdirErr, statErr;
        int code;
    } cases[] = {
        {EACCES, 0, 5}, {EPERM, 0, 5}, {EMFILE, 0, 4}, {EIO, 0, 31}, {0, EACCES, 5},
    };
    for (const auto &c : cases) {
        test::FailingOs fake;
        fake.failChdir = c.chdirErr;
        fake.failStat = c.statErr;
        fake.failStatSuffix = "/RODEDOROD";
        ScopedOverride<fs::Os> use(fake);
        EXPECT_EQ(codeOf([] { FileSystem::instance().setCurrentDirectory("C:\\RODEDOROD"); }),
                  c.code);
        EXPECT_EQ(test::TempDrive::cwd(), d.c());
    }
}

namespace {

// The error a call raises as {code, detail}; {0, ""} when it raises none.
std::pair<int, std::string> raisedWithDetail(const std::function<void()> &call) {
    try {
        call();
    } catch (const EInOutError &e) {
        return {e.errorCode(), e.detail()};
    }
    return {0, ""};
}

} // namespace

// A folder that cannot be listed is never taken to hold nothing: the listing
// says which folder, the system's text and, where the user may not list it,
// the fix.
TEST_F(Drives, AFolderThatCannotBeListedIsTold) {
    d.file("plain", "x");
    const struct {
        const char *what;
        std::string folder;
        int injected; // opendir's error, 0: the real one
        int code;
        std::string detail;
    } cases[] = {
        {"unreadable", d.c(), EACCES, 5,
         "list folder " + d.c() + ": Permission denied; let its users list it: chmod a+rx " +
             d.c()},
        {"refused by a security module", d.c(), EPERM, 5,
         "list folder " + d.c() + ": Operation not permitted; let its users list it: chmod a+rx " +
             d.c()},
        {"missing", d.path("nowhere"), 0, 2,
         "list folder " + d.path("nowhere") + ": No such file or directory"},
        {"not a folder", d.path("plain"), 0, 3,
         "list folder " + d.path("plain") + ": Not a directory"},
        {"failing disk", d.c(), EIO, 31, "list folder " + d.c() + ": Input/output error"},
    };
    for (const auto &c : cases) {
        test::FailingOs fake;
        fake.failOpendir = c.injected;
        ScopedOverride<fs::Os> use(fake);
        const auto [code, detail] =
            raisedWithDetail([&] { fs::DirectoryReader::namesOf(c.folder); });
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_EQ(detail, c.detail) << c.what;
    }

    // Through a Windows name: "rodedorod" is found as RODEDOROD only by
    // listing C:'s folder, so a folder that cannot be listed is its error,
    // with the folder and the fix, not "not found".
    auto &files = FileSystem::instance();
    const std::string why = "Permission denied; the folder " + d.c() +
                            " cannot be listed (let its users list it: chmod a+rx " + d.c() + ")";
    test::FailingOs fake;
    fake.failOpendir = EACCES;
    ScopedOverride<fs::Os> use(fake);
    const auto entered = raisedWithDetail([&] { files.setCurrentDirectory("C:\\rodedorod"); });
    EXPECT_EQ(entered.first, 5);
    EXPECT_EQ(entered.second, "enter folder " + d.c("rodedorod") + ": " + why);
    const auto below = raisedWithDetail([&] { files.toLinuxPath("C:\\rodedorod\\x.txt"); });
    EXPECT_EQ(below.first, 5);
    EXPECT_EQ(below.second, why);
    // Names that need no listing are found as before, and a last part in a
    // folder one cannot list is kept as written (it may be made there).
    EXPECT_EQ(files.toLinuxPath("C:\\RODEDOROD\\x.txt"), d.c("RODEDOROD/x.txt"));
    EXPECT_EQ(files.toLinuxPath("C:\\new.txt"), d.c("new.txt"));
    EXPECT_FALSE(files.fileExists("C:\\quorin.TXT"));
}

TEST_F(Drives, EachDriveKeepsItsCurrentDirectory) {
    auto &fs = FileSystem::instance();
    fs.setCurrentDirectory("c:\\mixed");
    EXPECT_EQ(fs.currentDirectory(), "C:\\Mixed");
    EXPECT_EQ(test::TempDrive::cwd(), d.c("Mixed"));

    fs.setCurrentDirectory("sub\\"); // relative to C:\Mixed
    EXPECT_EQ(fs.currentDirectory(), "C:\\Mixed\\Sub");
    EXPECT_EQ(test::TempDrive::cwd(), d.c("Mixed/Sub"));

    fs.setCurrentDirectory("D:\\SPOOL");
    EXPECT_EQ(fs.currentDirectory(), "D:\\Spool");
    EXPECT_EQ(test::TempDrive::cwd(), d.path("d/Spool"));
    EXPECT_EQ(fs.toLinuxPath("C:file"), d.c("Mixed/Sub/file"));
    EXPECT_EQ(fs.toLinuxPath("file"), d.path("d/Spool/file"));
    EXPECT_EQ(fs.toLinuxPath("..\\x"), d.path("d/x"));

    fs.setCurrentDirectory("C:");
    EXPECT_EQ(fs.currentDirectory(), "C:\\Mixed\\Sub");
    EXPECT_EQ(test::TempDrive::cwd(), d.c("Mixed/Sub"));

    fs.setCurrentDirectory("..");
    EXPECT_EQ(fs.currentDirectory(), "C:\\Mixed");
}

TEST(FileSystemStart, StartUpDirectoryNamesTheCurrentDrive) {
    test::TempDrive d;
    d.mkdir("c/sub");
    d.mkdir("c/sub/deeper");
    d.mkdir("outside");
    d.link("map/z:", d.c());      // same target as c:: the first letter wins
    d.link("map/y:", d.c("sub")); // longer target: wins over c: and z:

    d.startIn("c");
    EXPECT_EQ(FileSystem::instance().currentDirectory(), "C:\\");
    d.startIn("c/sub/deeper");
    EXPECT_EQ(FileSystem::instance().currentDirectory(), "Y:\\deeper");
    EXPECT_EQ(FileSystem::instance().toLinuxPath("x"), d.c("sub/deeper/x"));

    // Outside every drive the Linux folder itself is current.
    d.startIn("outside");
    auto &fs = FileSystem::instance();
    EXPECT_EQ(fs.currentDirectory(), d.path("outside"));
    EXPECT_EQ(fs.toLinuxPath("x.txt"), d.path("outside/x.txt"));
    fs.setCurrentDirectory("C:\\SUB");
    EXPECT_EQ(fs.currentDirectory(), "C:\\sub");
}

// The map's folder, first that applies: $QUORIN_DOSDEVICES (even when it is
// missing), $WINEPREFIX/dosdevices, ~/.wine/dosdevices, the system-wide
// folder, the built-ins.
TEST(FileSystemMap, WhereTheMapComesFrom) {
    test::TempDrive d;
    for (const char *dir :
         {"home", "home/.wine", "home/.wine/dosdevices", "homec", "prefix", "prefix/dosdevices",
          "prefixc", "plainhome", "etc", "etc/dosdevices", "etcc"})
        d.mkdir(dir);
    d.link("home/.wine/dosdevices/c:", d.path("homec"));
    d.link("prefix/dosdevices/c:", d.path("prefixc"));
    d.link("etc/dosdevices/c:", d.path("etcc"));

    const std::string etc = d.path("etc/dosdevices");
    const std::string noEtc = d.path("etc/none");
    const struct {
        std::optional<std::string> dosdevices, wineprefix;
        std::string home, system;
        std::optional<std::string> cRoot; // nullopt: no drive C:
    } cases[] = {
        {d.path("map"), d.path("prefix"), d.path("home"), etc, d.c()},
        {d.path("nomap"), d.path("prefix"), d.path("home"), etc, std::nullopt},
        {std::nullopt, d.path("prefix"), d.path("home"), etc, d.path("prefixc")},
        {std::nullopt, d.path("nothere"), d.path("home"), etc, d.path("homec")},
        {std::nullopt, std::nullopt, d.path("home"), etc, d.path("homec")},
        {std::nullopt, std::nullopt, d.path("plainhome"), etc, d.path("etcc")},
        {std::nullopt, std::nullopt, d.path("plainhome"), noEtc, "/"},
    };
    for (const auto &c : cases) {
        fs::DriveMap map(fs::DriveMap::Places{c.dosdevices, c.wineprefix, c.home, c.system});
        ScopedOverride<fs::DriveMap> use(map);
        const auto drive = map.drives().find('c');
        EXPECT_EQ(drive == map.drives().end() ? std::nullopt : std::optional(drive->second),
                  c.cRoot)
            << c.cRoot.value_or("none");
        if (c.cRoot)
            EXPECT_EQ(FileSystem::instance().toLinuxPath("C:\\"), *c.cRoot);
        else
            EXPECT_EQ(test::ioErrorCode([] { FileSystem::instance().toLinuxPath("C:\\"); }), 3);
    }
}

// The map says which places it hid, and why a drive is missing or cannot be
// entered; the file layer's errors carry that as their cause.
TEST(FileSystemMap, WhatTheMapSaysAboutItself) {
    test::TempDrive d;
    for (const char *dir : {"home", "home/.wine", "home/.wine/dosdevices", "prefix",
                            "prefix/dosdevices", "plainhome", "etc", "etc/dosdevices", "broken"})
        d.mkdir(dir);
    d.link("broken/c:", d.path("nowhere"));
    const std::string map = d.path("map"), home = d.path("home/.wine/dosdevices");
    const std::string prefix = d.path("prefix/dosdevices"), etc = d.path("etc/dosdevices");
    const auto hides = [](const std::string &by, const char *byName, const std::string &hidden,
                          const char *hiddenName) {
        return "the drive map " + by + " (" + byName + ") hides the drive map " + hidden + " (" +
               hiddenName + "), which is not read";
    };
    const struct {
        fs::DriveMap::Places places;
        std::vector<std::string> warnings;
        std::string cause; // of entering C:\ (empty: it is entered)
    } cases[] = {
        {{map, d.path("prefix"), d.path("home"), etc},
         {hides(map, "$QUORIN_DOSDEVICES", prefix, "$WINEPREFIX/dosdevices"),
          hides(map, "$QUORIN_DOSDEVICES", home, "~/.wine/dosdevices"),
          hides(map, "$QUORIN_DOSDEVICES", etc, "the system-wide map")},
         ""},
        {{std::nullopt, d.path("nothere"), d.path("home"), etc},
         {hides(home, "~/.wine/dosdevices", etc, "the system-wide map")},
         "drive C: is not mapped: the drive map " + home + " has no link " + home +
             "/c: (make it: ln -s FOLDER " + home + "/c:)"},
        {{d.path("nomap"), std::nullopt, d.path("plainhome"), d.path("noetc")},
         {"the drive map " + d.path("nomap") + " does not exist: no drive is mapped"},
         "drive C: is not mapped: the drive map " + d.path("nomap") + " does not exist"},
        {{d.path("broken"), std::nullopt, d.path("plainhome"), d.path("noetc")},
         {},
         "drive C: is the link " + d.path("broken") + "/c: -> " + d.path("nowhere") +
             " of the drive map " + d.path("broken") + ": No such file or directory"},
        {{std::nullopt, std::nullopt, d.path("plainhome"), d.path("noetc")}, {}, ""},
    };
    for (const auto &c : cases) {
        fs::DriveMap drives(c.places);
        ScopedOverride<fs::DriveMap> use(drives);
        EXPECT_EQ(drives.warnings(), c.warnings) << drives.folder();
        std::string cause;
        try {
            FileSystem::instance().setCurrentDirectory("C:\\");
        } catch (const EInOutError &e) {
            cause = e.cause();
            EXPECT_NE(e.detail().find(cause), std::string::npos) << e.detail();
        }
        EXPECT_EQ(cause, c.cause) << drives.folder();
    }
    fs::DriveMap builtIn(fs::DriveMap::Places{{}, {}, d.path("plainhome"), d.path("noetc")});
    EXPECT_EQ(builtIn.whyNoDrive('d'), "drive D: is not mapped: no drive map is in use, and "
                                       "without one only C: and Z: are (both /)");
}

// A relative $QUORIN_DOSDEVICES or $WINEPREFIX is taken against the folder
// the program is in when the map is read, whatever folder is entered later.
TEST(FileSystemMap, RelativePlacesAreTakenFromTheStartFolder) {
    test::TempDrive d;
    d.mkdir("prefix");
    d.mkdir("prefix/dosdevices");
    d.mkdir("prefixc");
    d.link("prefix/dosdevices/c:", d.path("prefixc"));
    const char *savedMap = std::getenv("QUORIN_DOSDEVICES");
    const char *savedPrefix = std::getenv("WINEPREFIX");
    const std::optional<std::string> map =
        savedMap ? std::optional<std::string>(savedMap) : std::nullopt;
    const std::optional<std::string> prefix =
        savedPrefix ? std::optional<std::string>(savedPrefix) : std::nullopt;
    ASSERT_EQ(::chdir(d.path().c_str()), 0);
    ::setenv("QUORIN_DOSDEVICES", "map", 1);
    ::setenv("WINEPREFIX", "prefix", 1);
    const fs::DriveMap::Places places = fs::DriveMap::Places::fromEnvironment();
    EXPECT_EQ(places.quorinDosdevices, d.path("map"));
    EXPECT_EQ(places.winePrefix, d.path("prefix"));
    ::unsetenv("QUORIN_DOSDEVICES");
    const fs::DriveMap::Places wine = fs::DriveMap::Places::fromEnvironment();
    ASSERT_EQ(::chdir("/"), 0);
    EXPECT_EQ(fs::DriveMap(wine).drives().at('c'), d.path("prefixc"));
    if (map)
        ::setenv("QUORIN_DOSDEVICES", map->c_str(), 1);
    if (prefix)
        ::setenv("WINEPREFIX", prefix->c_str(), 1);
    else
        ::unsetenv("WINEPREFIX");
}

TEST(FileSystemMap, BuiltInDefaults) {
    test::TempDrive d;
    d.mkdir("emptyhome");
    fs::DriveMap map(fs::DriveMap::Places{{}, {}, d.path("emptyhome"), d.path("noetc")});
    ScopedOverride<fs::DriveMap> use(map);
    auto &fs = FileSystem::instance();

    EXPECT_EQ(fs.toLinuxPath("C:\\etc"), "/etc");
    EXPECT_EQ(fs.toLinuxPath("z:\\ETC"), "/etc");
    EXPECT_EQ(map.folder(), "");
    const struct {
        const char *name;
        std::optional<std::string> target;
    } devices[] = {
        {"LPT1", "/dev/lp0"},    {"lpt3:", "/dev/lp2"},     {"COM1", "/dev/ttyS0"},
        {"com9", "/dev/ttyS8"},  {"PRN", "/dev/lp0"},       {"aux", "/dev/ttyS0"},
        {"NUL", "/dev/null"},    {"CON", "/dev/tty"},       {"LPT0", std::nullopt},
        {"LPT10", std::nullopt}, {"PRINTER", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &c : devices)
        EXPECT_EQ(deviceTarget(c.name), c.target) << c.name;
}

TEST(FileSystemMap, DevicesAndSharesFromTheMap) {
    test::TempDrive d;
    d.file("out.txt");
    d.mkdir("share");
    d.mkdir("share/sub");
    d.link("map/LPT1", d.path("out.txt")); // names are matched case-blind
    d.link("map/com2", "/dev/ttyUSB0");
    d.mkdir("map/unc");
    d.mkdir("map/unc/Server");
    d.link("map/unc/Server/Share", "../../../share");
    d.link("map/unc/Server/Queue", d.path("out.txt"));
    d.link("map/unc/Server/Later", d.path("later.prn"));
    d.use();
    auto &fs = FileSystem::instance();

    EXPECT_EQ(deviceTarget("lpt1"), d.path("out.txt"));
    EXPECT_EQ(deviceTarget("PRN"), d.path("out.txt")); // follows the map's lpt1
    EXPECT_EQ(deviceTarget("COM2:"), "/dev/ttyUSB0");
    EXPECT_EQ(deviceTarget("LPT2"), "/dev/lp1"); // missing in the map: default

    const auto shareRoot = [&](std::string_view server, std::string_view share) {
        const auto found = fs.map().share(server, share);
        return found ? std::optional<std::string>(found->root) : std::nullopt;
    };
    EXPECT_EQ(shareRoot("SERVER", "share"), d.path("share"));
    // A share whose target does not exist yet is a file to be created.
    EXPECT_EQ(shareRoot("server", "later"), d.path("later.prn"));
    EXPECT_EQ(shareRoot("server", ".."), std::nullopt);
    EXPECT_EQ(shareRoot("server", "QUEUE"), d.path("out.txt"));
    EXPECT_EQ(shareRoot("server", "none"), std::nullopt);
    EXPECT_EQ(shareRoot("other", "share"), std::nullopt);

    EXPECT_EQ(fs.toLinuxPath("\\\\server\\QUEUE"), d.path("out.txt"));
    EXPECT_TRUE(fs.directoryExists("\\\\SERVER\\SHARE\\SUB"));
    fs.setCurrentDirectory("//server/share/SUB/");
    EXPECT_EQ(fs.currentDirectory(), "\\\\Server\\Share\\sub");
    EXPECT_EQ(test::TempDrive::cwd(), d.path("share/sub"));
    EXPECT_EQ(fs.toLinuxPath("f.txt"), d.path("share/sub/f.txt"));
    EXPECT_EQ(fs.toLinuxPath("C:\\x"), d.c("x"));
}

} // namespace
