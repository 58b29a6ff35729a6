// Windows name rules that need no file system: how a name reads (its kind,
// its parts, the DOS device it stands for), the errors it carries, names
// Windows can spell.
#include "platform/fs/windowsname.h"
#include "platform/fs/windowspath.h"

#include <gtest/gtest.h>

using namespace quorin;
using fs::WindowsPath;
using Kind = WindowsPath::Kind;

namespace {

std::optional<std::string> dosDeviceName(std::string_view name) {
    return WindowsPath::classify(name).device();
}

TEST(WindowsName, DosDeviceNames) {
    const struct {
        const char *name;
        std::optional<std::string> device;
    } cases[] = {
        {"LPT1", "lpt1"},
        {"lpt1", "lpt1"},
        {"LPT1:", "lpt1"},
        {"LPT1 ", "lpt1"}, // trailing spaces and dots, a final colon: dropped
        {"LPT1.", "lpt1"},
        {"LPT1: ", "lpt1"},
        {"LPT1 .. ", "lpt1"},
        {"\\\\.\\LPT1", "lpt1"}, // the device namespace
        {"//./com2", "com2"},
        {"LPT1.txt", "lpt1"}, // any extension
        {"lpt1 .prn", "lpt1"},
        {"C:\\SAIDA\\LPT1", "lpt1"}, // in any folder
        {"C:LPT1", "lpt1"},
        {"1:CON", std::nullopt}, // no drive: a name with a colon
        {"..\\nul.txt", "nul"},
        {"PRN", "prn"},
        {"AuX", "aux"},
        {"CON", "con"},
        {"COM9", "com9"},
        {"LPT0", std::nullopt},
        {"LPT10", std::nullopt},
        {"LPT1x", std::nullopt},
        {"xLPT1", std::nullopt},
        {"\\\\SERVER\\LPT1", std::nullopt}, // a share of that name
        {"\\\\.\\LPT1.txt", std::nullopt},  // the namespace takes names as they are
        {"\\\\?\\LPT1", "lpt1"},
        {"\\\\?\\C:\\SAIDA\\LPT1", std::nullopt}, // a file there, as written
        {"LPT1\0junk", "lpt1"},                   // a name ends at its first NUL
        {"\\\\.\\C:", std::nullopt},
        {"LPT1\\x", std::nullopt},
        {"C:\\LPT1\\", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"Laser", std::nullopt},
        // Superscript digits are device digits (Windows-1252 and UTF-8).
        {"LPT\xB9", "lpt1"},
        {"COM\xB2", "com2"},
        {"com\xC2\xB3:", "com3"},
        {"C:\\SAIDA\\LPT\xC2\xB9.txt", "lpt1"},
        {"LPT\xB4", std::nullopt}, // acute accent, no digit
        {"LPT\xC2\xB4", std::nullopt},
        {"LPT\xC2", std::nullopt},
        {"NUL\xB9", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dosDeviceName(c.name), c.device) << c.name;
}

TEST(WindowsName, NamesWindowsCanSpell) {
    EXPECT_TRUE(fs::isValidWindowsName("Tmp0001.IMP"));
    EXPECT_TRUE(fs::isValidWindowsName("Relat\xc3\xb3rio \xe9.IMP")); // any high byte
    EXPECT_TRUE(fs::isValidWindowsName("a b."));
    for (const char *bad : {"Tmpz:x.IMP", "Tmpz*.IMP", "a?b", "a<b", "a>b", "a|b", "a\"b", "a\\b",
                            "a/b", "a\x01z", "\x1f"})
        EXPECT_FALSE(fs::isValidWindowsName(bad)) << bad;
}

// Each name read once: its kind, its parts, the error it carries whatever
// it is used for, and the error it gives as a file to write.
TEST(WindowsName, NamesReadIntoWhatTheyAre) {
    const struct {
        std::string name;
        Kind kind;
        int error, fileError;
        const char *where; // drive letter, or "server|share"; "" for neither
        std::vector<std::string> components;
    } cases[] = {
        {"C:\\SAIDA\\x.txt", Kind::DriveAbsolute, 0, 0, "c", {"SAIDA", "x.txt"}},
        {"c:/saida//x.txt", Kind::DriveAbsolute, 0, 0, "c", {"saida", "x.txt"}},
        {"C:x.txt", Kind::DriveRelative, 0, 0, "c", {"x.txt"}},
        {"C:", Kind::DriveRelative, 0, 0, "c", {}},
        {"\\SAIDA\\x", Kind::Rooted, 0, 0, "", {"SAIDA", "x"}},
        {"x.txt", Kind::Relative, 0, 0, "", {"x.txt"}},
        {"..\\x", Kind::Relative, 0, 0, "", {"..", "x"}},
        // The namespaces: the same file as C:\SAIDA\q.txt.
        {"\\\\?\\C:\\SAIDA\\q.txt", Kind::DriveAbsolute, 0, 0, "c", {"SAIDA", "q.txt"}},
        {"\\\\.\\C:\\SAIDA\\x.txt", Kind::DriveAbsolute, 0, 0, "c", {"SAIDA", "x.txt"}},
        {"//./c:/SAIDA", Kind::DriveAbsolute, 0, 0, "c", {"SAIDA"}},
        {"\\\\?\\UNC\\srv\\q\\x", Kind::Unc, 0, 0, "srv|q", {"x"}},
        {"\\\\.\\unc\\srv\\q", Kind::Unc, 0, 0, "srv|q", {}},
        {"\\\\.\\LPT1", Kind::Device, 0, 0, "", {}},
        {"\\\\.\\FOO", Kind::Device, 2, 2, "", {}}, // nothing by that name
        {"\\\\.\\FOO\\x", Kind::Device, 3, 3, "", {}},
        {"\\\\?\\C:\\a\\..\\b", Kind::DriveAbsolute, 123, 123, "c", {"a", "..", "b"}},
        {"\\\\?\\C:\\a/b", Kind::DriveAbsolute, 123, 123, "c", {"a/b"}},
        // Shares: repeated and final separators change nothing.
        {"\\\\localhost\\Q", Kind::Unc, 0, 0, "localhost|Q", {}},
        {"\\\\localhost\\\\Q", Kind::Unc, 0, 0, "localhost|Q", {}},
        {"\\\\localhost\\Q\\", Kind::Unc, 0, 123, "localhost|Q", {}},
        {"//srv/share/a/b.txt", Kind::Unc, 0, 0, "srv|share", {"a", "b.txt"}},
        {"\\\\srv", Kind::Unc, 3, 3, "srv|", {}},
        {"\\\\", Kind::Unc, 3, 3, "|", {}},
        {"\\\\..\\..\\escaped.txt", Kind::Unc, 53, 53, "..|..", {"escaped.txt"}},
        {"//../x", Kind::Unc, 53, 53, "..|x", {}},
        {"\\\\srv\\..\\x", Kind::Unc, 67, 67, "srv|..", {"x"}},
        {"\\\\srv\\.", Kind::Unc, 67, 67, "srv|.", {}},
        {"\\\\s<r\\q", Kind::Unc, 123, 123, "s<r|q", {}},
        // Trailing blanks and dots of a share's name are dropped, as Windows
        // drops them, except in the long-path namespace.
        {"\\\\srv\\q   ", Kind::Unc, 0, 0, "srv|q", {}},
        {"\\\\localhost\\Q.", Kind::Unc, 0, 0, "localhost|Q", {}},
        {"\\\\srv\\q . .\\x.txt", Kind::Unc, 0, 0, "srv|q", {"x.txt"}},
        {"\\\\?\\UNC\\srv\\q.", Kind::Unc, 0, 0, "srv|q.", {}},
        // Names Windows cannot create as files.
        {"   ", Kind::Relative, 0, 123, "", {"   "}},
        {"...", Kind::Relative, 0, 123, "", {"..."}},
        {"C:\\SAIDA\\ . ", Kind::DriveAbsolute, 0, 123, "c", {"SAIDA", " . "}},
        {"C:\\SAIDA\\tb.txt\\", Kind::DriveAbsolute, 0, 123, "c", {"SAIDA", "tb.txt"}},
        {"C:\\SAIDA\\LPT1\\", Kind::DriveAbsolute, 0, 123, "c", {"SAIDA", "LPT1"}},
        {"C:\\", Kind::DriveAbsolute, 0, 123, "c", {}},
        {"C:\\SAIDA\\..", Kind::DriveAbsolute, 0, 0, "c", {"SAIDA", ".."}},
        {"C:\\a<b\\x", Kind::DriveAbsolute, 123, 123, "c", {"a<b", "x"}},
        {"ab:\\x", Kind::Relative, 123, 123, "", {"ab:", "x"}},
        // A name ends at its first NUL.
        {std::string("C:\\SPOOL\0\0\0", 11), Kind::DriveAbsolute, 0, 0, "c", {"SPOOL"}},
        {std::string("C:\\SPOOL\\\0x", 11), Kind::DriveAbsolute, 0, 123, "c", {"SPOOL"}},
        {std::string("\0C:\\x", 5), Kind::Relative, 0, 0, "", {}},
    };
    for (const auto &c : cases) {
        const WindowsPath p = WindowsPath::classify(c.name);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(p.kind(), c.kind);
        EXPECT_EQ(p.error(), c.error);
        EXPECT_EQ(p.fileError(), c.fileError);
        std::string where;
        if (p.kind() == Kind::Unc)
            where = p.server() + "|" + p.share();
        else if (p.drive())
            where = std::string(1, p.drive());
        EXPECT_EQ(where, c.where);
        EXPECT_EQ(p.components(), c.components);
    }
}

// Where the last component starts, for entering "the part before it".
TEST(WindowsName, LastComponent) {
    const struct {
        const char *name;
        std::size_t offset;
    } cases[] = {
        {"C:\\SPOOL\\Tmp*.IMP", 9},
        {"C:\\SPOOL\\", std::string::npos},
        {"C:x", 2},
        {"x", 0},
        {"\\\\srv\\q", std::string::npos},
        {"\\\\srv\\q\\f", 8},
        {"", std::string::npos},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowsPath::classify(c.name).lastComponentOffset(), c.offset) << c.name;
}

} // namespace
