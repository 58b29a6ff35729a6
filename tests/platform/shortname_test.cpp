#include "platform/fs/filesystem.h"
#include "platform/fs/shortname.h"
#include "tests/support/tempdrive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace quorin;
using fs::ShortName;

namespace {

const std::vector<std::string> folder = {
    "Program Files",
    "Program Files (x86)",
    "ProgramData",
    "Programas antigos",
    "Programs 5",
    "index.html",
    "index.htm",
    "indexes.html",
    ".bashrc",
    "Relat\xc3\xb3rio mensal.txt",
    "a+b=c[1].txt",
    "My.Long.Name.text",
    "README.TXT",
    "readme.txt",
    "x.y",
    "LISTAS~1.TXT", // a real file named like an alias
    "Listas de pre\xc3\xa7os.txt",
    "Listas antigas.txt",
};

} // namespace

TEST(ShortName, AliasesAsWindowsGivesThem) {
    const struct {
        const char *name;
        std::optional<std::string> alias;
    } cases[] = {
        {"Program Files", "PROGRA~1"},
        {"Program Files (x86)", "PROGRA~2"},
        {"ProgramData", "PROGRA~3"},
        {"Programas antigos", "PROGRA~4"},
        {"Programs 5", std::nullopt}, // the fifth: Windows' hashed form, not built
        {"index.html", "INDEX~1.HTM"},
        {"index.htm", std::nullopt}, // an 8.3 name itself
        {"indexes.html", "INDEXE~1.HTM"},
        {".bashrc", "BASHRC~1"},
        {"Relat\xc3\xb3rio mensal.txt", "RELAT_~1.TXT"},
        {"a+b=c[1].txt", "A_B_C_~1.TXT"},
        {"My.Long.Name.text", "MYLONG~1.TEX"},
        {"README.TXT", std::nullopt},
        {"readme.txt", std::nullopt}, // 8.3 but for letter case: no alias
        {"x.y", std::nullopt},
        // LISTAS~1.TXT is taken by a real file: numbering passes it over.
        {"Listas antigas.txt", "LISTAS~2.TXT"},
        {"Listas de pre\xc3\xa7os.txt", "LISTAS~3.TXT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortName::aliasOf(c.name, folder), c.alias) << c.name;
}

TEST(ShortName, AliasesResolveToTheirLongNames) {
    const struct {
        const char *alias;
        std::optional<std::string> name;
    } cases[] = {
        {"PROGRA~1", "Program Files"},
        {"progra~2", "Program Files (x86)"},
        {"Progra~4", "Programas antigos"},
        {"PROGRA~5", std::nullopt},
        {"PROGRA~0", std::nullopt},
        {"PROGRA~12", std::nullopt},
        {"INDEX~1.HTM", "index.html"},
        {"index~1.htm", "index.html"},
        {"INDEX~1", std::nullopt}, // the extension is part of the alias
        {"INDEX~1.HTML", std::nullopt},
        {"INDEX~1.", std::nullopt},
        {"INDEXE~1.HTM", "indexes.html"},
        {"BASHRC~1", ".bashrc"},
        {"RELAT_~1.TXT", "Relat\xc3\xb3rio mensal.txt"},
        {"A_B_C_~1.TXT", "a+b=c[1].txt"},
        {"MYLONG~1.TEX", "My.Long.Name.text"},
        {"LISTAS~2.TXT", "Listas antigas.txt"},
        {"LISTAS~3.TXT", "Listas de pre\xc3\xa7os.txt"},
        {"LISTAS~1.TXT", std::nullopt}, // the real file's name, not an alias
        {"README~1.TXT", std::nullopt},
        {"~1", std::nullopt},
        {"PROGRAM~1", std::nullopt}, // 7 characters before ~N
        {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShortName::resolve(c.alias, folder), c.name) << c.alias;
}

// Through the name lookup: an alias finds the long name on every level, and
// an exact name always wins over an alias.
TEST(ShortName, WindowsPathsWithAliasesReachTheLongNames) {
    test::TempDrive d;
    d.mkdir("c/Program Files");
    d.mkdir("c/Program Files/Empresa Sistemas");
    d.mkdir("c/Program Files (x86)");
    d.file("c/Program Files/Empresa Sistemas/Listas de impressoras.txt", "x");
    d.mkdir("c/PROGRA~2");
    d.startIn("c");
    const struct {
        const char *win;
        const char *rel;
    } cases[] = {
        {"C:\\PROGRA~1", "c/Program Files"},
        {"c:\\progra~1\\EMPRES~1\\LISTAS~1.TXT",
         "c/Program Files/Empresa Sistemas/Listas de impressoras.txt"},
        {"C:\\PROGRA~2", "c/PROGRA~2"},            // a real name first
        {"C:\\PROGRA~3", "c/Program Files (x86)"}, // ~2 is taken by that name
        {"C:\\PROGRA~4\\new.txt", "c/PROGRA~4/new.txt"},
    };
    auto &fs = fs::FileSystem::instance();
    for (const auto &c : cases)
        EXPECT_EQ(fs.toLinuxPath(c.win), d.path(c.rel)) << c.win;
}
