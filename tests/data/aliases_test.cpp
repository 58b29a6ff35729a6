// Aliases: the alias file's rules and the default database of an alias,
// from one table of cases, each in a fresh temporary home.
#include "platform/db/aliases.h"
#include "platform/db/dberror.h"
#include "tempdatabase.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorin::db {
namespace {

// One row: which alias files exist, what the environment says, and the path or the error that the
// alias must lead to. A row sets either `expected` or `error` and leaves the other null; the test
// looks at `error` first.
struct Case {
    const char *what;
    const char *defaultFile;  // config/quorin/aliases.conf, or nullptr
    // Never null, since the test reads its first character. "." names the temp folder itself,
    // which gives the case of a folder in place of a file.
    const char *explicitFile; // $QUORIN_ALIASES below the temp folder ("" unset)
    const char *explicitText; // its content, or nullptr for an absent file
    const char *xdgDataHome;  // nullptr: the temp folder's data/
    const char *alias;
    // A relative path in an alias file counts from that file's folder: db/m.sqlite becomes
    // ~/config/quorin/db/m.sqlite.
    const char *expected; // '~' stands for the temp folder
    const char *error;    // a part of the message, when it must fail
};
// In the files' texts '\x01' stands for a NUL byte and '\x02' for a path
// of 50 MB.

const Case cases[] = {
    {"unconfigured, upper case", nullptr, "", nullptr, nullptr, "MORVEL",
     "~/data/quorin/MORVEL.sqlite", nullptr},
    {"unconfigured, mixed case shares the file", nullptr, "", nullptr, nullptr, "Morvel",
     "~/data/quorin/MORVEL.sqlite", nullptr},
    {"configured, matched case-blind", "morvel=/srv/suite/m.sqlite\n", "", nullptr, nullptr,
     "MORVEL", "/srv/suite/m.sqlite", nullptr},
    {"comments, blanks, relative path", "  # the suite\n\n Morvel = db/m.sqlite \r\n", "", nullptr,
     nullptr, "MORVEL", "~/config/quorin/db/m.sqlite", nullptr},
    {"UTF-8 byte-order mark before the first line", "\xEF\xBB\xBFMORVEL=/bom.sqlite\n", "", nullptr,
     nullptr, "MORVEL", "/bom.sqlite", nullptr},
    {"last line wins", "A=/one\na=/two\n", "", nullptr, nullptr, "A", "/two", nullptr},
    {"other aliases only", "OTHER=/x.sqlite\n", "", nullptr, nullptr, "Morvel",
     "~/data/quorin/MORVEL.sqlite", nullptr},
    {"QUORIN_ALIASES wins", "MORVEL=/default\n", "custom.conf", "MORVEL=/custom\n", nullptr,
     "morvel", "/custom", nullptr},
    {"QUORIN_ALIASES absent", nullptr, "missing.conf", nullptr, nullptr, "MORVEL", nullptr,
     "Cannot read the alias file \"~/missing.conf\""},
    {"line without '='", "# ok\nMORVEL /x\n", "", nullptr, nullptr, "MORVEL", nullptr,
     "aliases.conf\", line 2: expected NAME=/path/to/file.sqlite"},
    {"empty path", "MORVEL=\n", "", nullptr, nullptr, "MORVEL", nullptr, "line 1"},
    {"unconfigured path-like alias", nullptr, "", nullptr, nullptr, "../etc", nullptr,
     "is not a plain name"},
    {"QUORIN_ALIASES names a folder", nullptr, ".", nullptr, nullptr, "MORVEL", nullptr,
     "Cannot read the alias file \"~/.\": it is not a file"},
    {"NUL in a path",
     "MORVEL=/srv/a\x01"
     "b.sqlite\n",
     "", nullptr, nullptr, "MORVEL", nullptr, "aliases.conf\", line 1: a NUL character"},
    {"50 MB line", "MORVEL=/\x02\n", "", nullptr, nullptr, "MORVEL", nullptr,
     "aliases.conf\", line 1: longer than"},
    {"relative XDG_DATA_HOME ignored", nullptr, "", nullptr, "relative", "x1",
     "~/home/.local/share/quorin/X1.sqlite", nullptr},
};

// Replaces each '~', wherever it stands. With the root /tmp/t, "~/data/quorin/X1.sqlite" becomes
// /tmp/t/data/quorin/X1.sqlite.
std::string expand(const std::string &text, const std::string &root) {
    std::string out;
    for (char c : text)
        out += c == '~' ? root : std::string(1, c);
    return out;
}

void write(const std::string &file, const std::string &text) {
    std::string bytes;
    for (char c : text)
        bytes += c == '\x01'   ? std::string(1, '\0')
                 : c == '\x02' ? std::string(50 << 20, 'x')
                               : std::string(1, c);
    std::ofstream(file, std::ios::binary) << bytes;
}

TEST(Aliases, DatabasePathFollowsTheAliasFileRules) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDatabase temp;
        if (c.defaultFile) {
            ::mkdir(temp.path("config/quorin").c_str(), 0755);
            write(temp.path("config/quorin/aliases.conf"), c.defaultFile);
        }
        // An empty string skips the variable. A name without a text still sets it but writes
        // nothing, so it points at a missing file or at a folder.
        if (*c.explicitFile) {
            ::setenv("QUORIN_ALIASES", temp.path(c.explicitFile).c_str(), 1);
            if (c.explicitText)
                write(temp.path(c.explicitFile), c.explicitText);
        }
        if (c.xdgDataHome)
            ::setenv("XDG_DATA_HOME", c.xdgDataHome, 1);
        if (c.error) {
            try {
                Aliases::databasePath(c.alias);
                // Reached only when databasePath returned; any exception other than EDatabaseError
                // also fails the test.
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError &e) {
                // Only a part of the message is compared, after expanding '~' in it as in the
                // paths. The printed message is cut to 500 characters in case it holds the huge
                // line.
                EXPECT_NE(e.message().find(expand(c.error, temp.path())), std::string::npos)
                    << e.message().substr(0, 500);
                // The message must not repeat the offending line, which in one case is 50 MB long.
                EXPECT_LT(e.message().size(), 1000u);
            }
        } else {
            EXPECT_EQ(Aliases::databasePath(c.alias), expand(c.expected, temp.path()));
        }
    }
}

} // namespace
} // namespace quorin::db
