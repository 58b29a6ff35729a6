#include "app/core/spoollookup.h"
#include "platform/fs/filesystem.h"
#include "platform/rtl/inouterror.h"
#include "tests/platform/failingos.h"
#include "tests/support/errorcode.h"
#include "tests/support/tempdrive.h"
#include "tests/support/writelock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorin;
using test::TempDrive;

namespace {

int codeOf(const std::function<void()> &f) {
    return test::ioErrorCode(f);
}

TEST(PointerLine, FirstLineEndsAtCrOrCtrlZOnly) {
    using namespace std::string_literals;
    const std::string longLine(PointerLineMax, 'x'); // as long as a path can be
    const struct {
        std::string content, line;
    } cases[] = {
        {"D:\\SPOOL\r\nC:\\OTHER\r\n", "D:\\SPOOL"},
        {"D:\\SPOOL\nC:\\OTHER\n", "D:\\SPOOL\nC:\\OTHER\n"}, // LF is content
        {"D:\\SPOOL \r\n", "D:\\SPOOL "},                     // nothing trimmed
        {"  D:\\SPOOL", "  D:\\SPOOL"},
        {"", ""},
        {"\r\nD:\\SPOOL", ""},
        {"D:\\SP\x1aOOL\r", "D:\\SP"},
        {"D:\\SP\rOOL\x1a", "D:\\SP"},
        {"a\0b\r"s, "a\0b"s},
        {longLine + "\r\nrest", longLine},
        {longLine, longLine},
        // A byte-order mark tells how the line is written (Notepad's UTF-8,
        // PowerShell 5's ">" in UTF-16); the line is the suite's text.
        {"\xEF\xBB\xBF"
         "D:\\SPOOL\r\n",
         "D:\\SPOOL"},
        {"\xFF\xFE"
         "D\0:\0\\\0S\0\xE3\0o\0\r\0\n\0"s,
         "D:\\S\xC3\xA3o"},
        {"\xFE\xFF"
         "\0D\0:\0\\\0X\0\x1a\0Y"s,
         "D:\\X"},
        {"\xFF\xFE"
         "D\0\r\x01:\0\r\0"s,
         "D\xC4\x8D:"}, // a unit that only holds 0D
        {"\xFF\xFE"
         "D\0:\0"s,
         "D:"},
        {"\xFF\xFE"
         "D\0:"s,
         "D\xEF\xBF\xBD"}, // an odd last byte
    };
    for (const auto &c : cases) {
        TempDrive d;
        d.file("c/QuoRin.txt", c.content);
        EXPECT_EQ(pointerLine(d.c("QuoRin.txt")), c.line) << c.content.substr(0, 30);
    }
}

TEST(PointerLine, ALineLongerThanAnyPathIsNoDirectoryName) {
    TempDrive d;
    d.file("c/QuoRin.txt", std::string(PointerLineMax + 1, 'x') + "\r\n");
    EXPECT_EQ(codeOf([&] { pointerLine(d.c("QuoRin.txt")); }), 3);
    // A file without any line end is not read on for ever either.
    d.file("c/QuoRin.txt", std::string(8 << 20, 'x'));
    EXPECT_EQ(codeOf([&] { pointerLine(d.c("QuoRin.txt")); }), 3);
}

TEST(SpoolDirectoryText, APointerFileThatIsNoRegularFileCountsAsAbsent) {
    // A FIFO nobody writes, or a link to a device that never ends: no hang,
    // no endless read; the defaults apply.
    for (const char *kind : {"fifo", "zero", "null"}) {
        TempDrive d;
        d.mkdir("c/RODEDOROD");
        if (std::string(kind) == "fifo")
            ASSERT_EQ(::mkfifo(d.c("QuoRin.txt").c_str(), 0644), 0);
        else
            d.link("c/QuoRin.txt", std::string("/dev/") + kind);
        d.startIn("c");
        EXPECT_EQ(spoolDirectoryText(), "C:\\RODEDOROD\\") << kind;
    }
}

TEST(PointerLine, OpenAndReadFailuresRaise) {
    TempDrive d;
    d.file("c/QuoRin.txt", "C:\\X\r\n");
    const std::string path = d.c("QuoRin.txt");
    {
        // A writer holding a write lock: a sharing violation.
        const test::WriteLock writer(path);
        ASSERT_TRUE(writer.held());
        EXPECT_EQ(codeOf([&] { pointerLine(path); }), 32);
        EXPECT_EQ(codeOf([] { spoolDirectoryText(); }), 32);
    }
    const struct {
        int openErr, readErr, code;
    } cases[] = {{EACCES, 0, 5}, {EMFILE, 0, 4}, {0, EIO, 31}, {0, EISDIR, 5}};
    for (const auto &c : cases) {
        test::FailingOs fake;
        fake.failOpen = c.openErr;
        fake.failRead = c.readErr;
        ScopedOverride<fs::Os> use(fake);
        EXPECT_EQ(codeOf([&] { pointerLine(path); }), c.code);
    }
}

TEST(SpoolDirectoryText, PointerFileWinsThenRodedorodThenRoot) {
    const struct {
        bool rodedorod;
        const char *pointerContent; // null: no pointer file
        bool pointerIsFolder;
        const char *text;
    } cases[] = {
        {false, nullptr, false, "C:\\"},
        {true, nullptr, false, "C:\\RODEDOROD\\"},
        {true, "D:\\SPOOL\r\nX", false, "D:\\SPOOL"},
        {false, "D:\\SPOOL", false, "D:\\SPOOL"},
        {true, "", false, ""},
        {true, nullptr, true, "C:\\RODEDOROD\\"}, // a folder named QuoRin.txt is no pointer
    };
    for (const auto &c : cases) {
        TempDrive d;
        if (c.rodedorod)
            d.mkdir("c/RODEDOROD");
        if (c.pointerContent)
            d.file("c/quorin.TXT", c.pointerContent); // found case-blind
        if (c.pointerIsFolder)
            d.mkdir("c/QuoRin.txt");
        d.startIn("c");
        EXPECT_EQ(spoolDirectoryText(), c.text);
    }
}

class Enter : public ::testing::Test {
protected:
    void SetUp() override {
        d.mkdir("c/SPOOL");
        d.mkdir("c/SPOOL/Sub");
        d.file("c/SPOOL/Tmp1.IMP", "x");
        d.file("c/SPOOL/Report.txt", "x");
        d.mkdir("c/start");
        d.mkdir("d");
        d.mkdir("d/Spool");
        d.link("map/d:", d.path("d"));
        d.startIn("c/start");
    }
    TempDrive d;
};

TEST_F(Enter, DirectoryRules) {
    const struct {
        const char *text;
        const char *cwd; // below the temporary folder
        int code;
    } cases[] = {
        {"", "c/start", 0}, // nothing changes
        {"C:\\SPOOL", "c/SPOOL", 0},
        {"C:\\SPOOL\\", "c/SPOOL", 0},
        {"c:/spool", "c/SPOOL", 0},
        {"C:\\SPOOL\\Tmp*.IMP", "c/SPOOL", 0}, // a mask names its folder
        {"C:\\SPOOL\\Tmp?.IMP", "c/SPOOL", 0},
        {"C:\\SPOOL\\report.TXT", "c/SPOOL", 0}, // an existing file names its folder
        {"C:\\SPOOL\\sub", "c/SPOOL/Sub", 0},
        {"..\\SPOOL", "c/SPOOL", 0}, // relative to C:\start
        {"\\SPOOL", "c/SPOOL", 0},
        {"C:", "c/start", 0},
        {"D:\\SPOOL", "d/Spool", 0},
        {"D:", "d", 0},
        {"C:\\SPOOL\\nofile.txt", "c/start", 2},
        {"C:\\missing", "c/start", 2},
        {"C:\\missing\\x", "c/start", 3},
        {"C:\\SPOOL\\Tmp1.IMP\\x", "c/start", 3},
        {"C:\\SPOOL\nC:\\OTHER\n", "c/start", 123}, // LF-only pointer file
        {"Q:\\SPOOL", "c/start", 3},
    };
    for (const auto &c : cases) {
        d.startIn("c/start");
        EXPECT_EQ(codeOf([&] { enterDirectory(c.text); }), c.code) << c.text;
        EXPECT_EQ(TempDrive::cwd(), d.path(c.cwd)) << c.text;
    }
}

TEST_F(Enter, TrailingSpaceIsHandedToTheSystem) {
    // A folder whose name ends in a space is entered as it stands; without
    // one, the space is dropped as Windows drops it.
    d.mkdir("c/Blank ");
    d.use();
    enterDirectory("C:\\Blank ");
    EXPECT_EQ(TempDrive::cwd(), d.c("Blank "));
    enterDirectory("C:\\SPOOL ");
    EXPECT_EQ(TempDrive::cwd(), d.c("SPOOL"));
}

TEST_F(Enter, AccessRefusedIsCode5) {
    test::FailingOs fake;
    fake.failChdir = EACCES;
    ScopedOverride<fs::Os> use(fake);
    EXPECT_EQ(codeOf([] { enterDirectory("C:\\SPOOL"); }), 5);
    EXPECT_EQ(TempDrive::cwd(), d.c("start"));
}

// The whole lookup, as the main form runs it, for the cases that matter.
TEST(SpoolLookup, EdgeCases) {
    const struct {
        const char *what;
        std::vector<std::string> files; // in c/SPOOL
        std::optional<std::string> last;
    } cases[] = {
        {"numbered", {"Tmp0001.IMP", "Tmp0002.IMP", "Tmp0010.IMP"}, "Tmp0010.IMP"},
        {"digits as characters", {"Tmp9.IMP", "Tmp10.IMP"}, "Tmp9.IMP"},
        {"case blind, case kept", {"tmp001.imp", "TMP002.IMP"}, "TMP002.IMP"},
        {"empty run", {"Tmp.IMP"}, "Tmp.IMP"},
        {"others", {"Report.IMP", "Tmp1.TXT", "Tmp1.IMPX"}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        TempDrive d;
        d.mkdir("c/SPOOL");
        d.mkdir("c/SPOOL/Tmp999.IMP"); // a folder is never chosen
        for (const auto &f : c.files)
            d.file("c/SPOOL/" + f, "x");
        d.file("c/QuoRin.txt", "C:\\spool\r\n");
        d.mkdir("c/RODEDOROD");
        d.file("c/RODEDOROD/Tmp99999.IMP", "x");
        d.startIn("c");

        enterDirectory(spoolDirectoryText());
        EXPECT_EQ(TempDrive::cwd(), d.c("SPOOL")) << c.what;
        EXPECT_EQ(lastSpoolFile(), c.last) << c.what;
    }
}

TEST(SpoolLookup, APointerLineInWindows1252FindsItsFolder) {
    TempDrive d;
    d.mkdir("c/RELAT\xc3\x93RIOS");
    d.file("c/RELAT\xc3\x93RIOS/Tmp1.IMP", "x");
    d.file("c/QuoRin.txt", "C:\\RELAT\xd3RIOS\r\n");
    d.startIn("c");
    enterDirectory(spoolDirectoryText());
    EXPECT_EQ(TempDrive::cwd(), d.c("RELAT\xc3\x93RIOS"));
    EXPECT_EQ(lastSpoolFile(), "Tmp1.IMP");
}

TEST(SpoolLookup, DefaultsWithoutPointerFile) {
    {
        TempDrive d;
        d.file("c/Tmp1.IMP", "x");
        d.mkdir("c/elsewhere");
        d.startIn("c/elsewhere");
        enterDirectory(spoolDirectoryText());
        EXPECT_EQ(TempDrive::cwd(), d.c());
        EXPECT_EQ(lastSpoolFile(), "Tmp1.IMP");
    }
    {
        TempDrive d;
        d.file("c/Tmp1.IMP", "x");
        d.mkdir("c/RODEDOROD");
        d.file("c/RODEDOROD/Tmp0.IMP", "x");
        d.startIn("c");
        enterDirectory(spoolDirectoryText());
        EXPECT_EQ(TempDrive::cwd(), d.c("RODEDOROD"));
        EXPECT_EQ(fs::FileSystem::instance().currentDirectory(), "C:\\RODEDOROD");
        EXPECT_EQ(lastSpoolFile(), "Tmp0.IMP");
    }
    {
        // An empty pointer line: the start-up folder is searched.
        TempDrive d;
        d.file("c/QuoRin.txt", "\r\n");
        d.mkdir("c/RODEDOROD");
        d.mkdir("c/start");
        d.file("c/start/Tmp5.IMP", "x");
        d.startIn("c/start");
        enterDirectory(spoolDirectoryText());
        EXPECT_EQ(TempDrive::cwd(), d.c("start"));
        EXPECT_EQ(lastSpoolFile(), "Tmp5.IMP");
    }
}

} // namespace
