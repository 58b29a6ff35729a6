// Windows name rules that need no file system: DOS device names, names
// Windows can spell, network names that would climb out of the share map.
#include "platform/fs/windowsname.h"

#include <gtest/gtest.h>

using namespace quorin;
using fs::dosDeviceName;

namespace {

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
        {"\\\\.\\C:", std::nullopt},
        {"LPT1\\x", std::nullopt},
        {"C:\\LPT1\\", std::nullopt},
        {"", std::nullopt},
        {".", std::nullopt},
        {"Laser", std::nullopt},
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

TEST(WindowsName, NetworkNamesThatClimbOut) {
    EXPECT_EQ(fs::badNetworkName("srv", "q"), 0);
    EXPECT_EQ(fs::badNetworkName("..", "q"), 53);
    EXPECT_EQ(fs::badNetworkName(".", "q"), 53);
    EXPECT_EQ(fs::badNetworkName("srv", ".."), 67);
    EXPECT_EQ(fs::badNetworkName("srv", "."), 67);
    EXPECT_EQ(fs::badNetworkName("...", "q..."), 0);
}

} // namespace
