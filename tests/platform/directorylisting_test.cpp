#include "platform/fs/directorylisting.h"
#include "platform/rtl/inouterror.h"
#include "tests/platform/failingos.h"
#include "tests/support/tempdrive.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <random>

using namespace quorin;
using namespace quorin::fs;

namespace {

struct LocaleGuard {
    QLocale saved;
    ~LocaleGuard() { QLocale::setDefault(saved); }
};

// The order of the listing under several locales: case-blind, digits as
// characters, ties broken by bytes.
TEST(DirectoryListing, OrderIsCaseBlindWithDigitsAsCharacters) {
    const struct {
        std::vector<std::string> files; // created in this order
        std::vector<std::string> sorted;
    } cases[] = {
        {{"Tmp0010.IMP", "Tmp0001.IMP", "Tmp0002.IMP"},
         {"Tmp0001.IMP", "Tmp0002.IMP", "Tmp0010.IMP"}},
        {{"Tmp9.IMP", "Tmp10.IMP"}, {"Tmp10.IMP", "Tmp9.IMP"}},
        {{"TMP002.IMP", "tmp001.imp"}, {"tmp001.imp", "TMP002.IMP"}},
        {{"tmpB.IMP", "TMPa.IMP", "Tmpc.IMP"}, {"TMPa.IMP", "tmpB.IMP", "Tmpc.IMP"}},
        {{"Tmp1.IMP", "Tmp.IMP"}, {"Tmp.IMP", "Tmp1.IMP"}},
        {{"tmp1.imp", "TMP1.IMP", "Tmp1.Imp"}, {"TMP1.IMP", "Tmp1.Imp", "tmp1.imp"}},
    };
    LocaleGuard guard;
    for (const char *locale : {"C", "en_US", "pt_BR"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const auto &c : cases) {
            test::TempDrive drive;
            for (const auto &name : c.files)
                drive.file("c/" + name, "x");
            EXPECT_EQ(listFiles(drive.c(), "Tmp*.IMP"), c.sorted) << locale;
            EXPECT_EQ(lastFile(drive.c(), "Tmp*.IMP"), c.sorted.back()) << locale;
            for (std::size_t i = 1; i < c.sorted.size(); ++i)
                EXPECT_LT(compareNames(c.sorted[i - 1], c.sorted[i]), 0)
                    << locale << ": " << c.sorted[i - 1] << " < " << c.sorted[i];
        }
    }
}

// Letters sort where they belong under every locale, "C" and none included,
// and a name that is not UTF-8 is read as Windows-1252.
TEST(DirectoryListing, OrderIsAlphabeticalWhateverTheLocale) {
    const struct {
        std::vector<std::string> sorted;
    } cases[] = {
        {{"Tmp\xc3\xa9.IMP", "Tmpf.IMP"}},         // é (UTF-8) before f
        {{"Tmpd.IMP", "Tmp\xe9.IMP", "Tmpf.IMP"}}, // é (Windows-1252) between d and f
        {{"Tmp_1.IMP", "Tmp1.IMP"}},               // punctuation before digits
        // A word sort passes over hyphens and apostrophes, only them.
        {{"Tmp5.IMP", "Tmp-9.IMP"}},
        {{"Tmp1.IMP", "Tmp'2.IMP", "Tmp3.IMP"}},
        {{"Tmp_9.IMP", "Tmp.7.IMP", "Tmp-0.IMP", "Tmp5.IMP", "Tmp--6.IMP", "Tmp7.IMP"}},
        {{"Tmpa.IMP", "TMP\xc9Z.IMP", "tmp\xe9zz.imp", "Tmpf.IMP"}},
    };
    LocaleGuard guard;
    for (const char *locale : {"C", "POSIX", "en_US", "pt_BR", "de_DE"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const auto &c : cases) {
            test::TempDrive drive;
            for (auto name = c.sorted.rbegin(); name != c.sorted.rend(); ++name)
                drive.file("c/" + *name, "x");
            EXPECT_EQ(listFiles(drive.c(), "Tmp*.IMP"), c.sorted) << locale;
            EXPECT_EQ(lastFile(drive.c(), "Tmp*.IMP"), c.sorted.back()) << locale;
        }
    }
}

// Names that no Windows folder can hold are never listed: a report found
// can always be opened again by its name.
TEST(DirectoryListing, NamesWindowsCannotSpellAreNeverListed) {
    test::TempDrive drive;
    drive.file("c/Tmpa.IMP", "x");
    for (const char *name : {"Tmpz:x.IMP", "Tmpz*.IMP", "Tmpz?.IMP", "Tmpz\x01.IMP", "Tmpz\\x.IMP",
                             "Tmpz<.IMP", "Tmpz|.IMP", "Tmpz\".IMP"})
        drive.file(std::string("c/") + name, "x");
    EXPECT_EQ(listFiles(drive.c(), "Tmp*.IMP"), std::vector<std::string>{"Tmpa.IMP"});
    EXPECT_EQ(lastFile(drive.c(), "Tmp*.IMP"), "Tmpa.IMP");
}

// More names that fail the checks than the lookup keeps at the top: the
// folder is read again, and the best plain file still wins.
TEST(DirectoryListing, ManyNamesThatAreNoFilesAtTheTop) {
    test::TempDrive drive;
    drive.file("c/Tmp1.IMP", "x");
    drive.file("c/Tmp2.IMP", "x");
    for (int i = 0; i < 40; ++i) {
        const std::string name = "Tmp9" + std::to_string(100 + i) + ".IMP";
        if (i % 2)
            drive.link("c/" + name, drive.c("missing"));
        else
            ASSERT_EQ(::mkfifo(drive.c(name).c_str(), 0644), 0);
    }
    EXPECT_EQ(lastFile(drive.c(), "Tmp*.IMP"), "Tmp2.IMP");
}

// Only plain files of the folder itself that match are listed.
TEST(DirectoryListing, OnlyMatchingPlainFiles) {
    test::TempDrive drive;
    drive.file("c/Tmp1.IMP", "x");
    drive.file("c/Report.IMP", "x");
    drive.file("c/Tmp1.TXT", "x");
    drive.file("c/Tmp1.IMPX", "x");
    drive.mkdir("c/Tmp999.IMP"); // a directory
    drive.mkdir("c/sub");
    drive.file("c/sub/Tmp998.IMP", "x");                 // not searched
    drive.link("c/Tmp997.IMP", drive.c("sub"));          // link to a directory
    drive.link("c/Tmp996.IMP", drive.c("missing"));      // dangling link
    drive.link("c/Tmp2.IMP", drive.c("sub/Tmp998.IMP")); // link to a file
    ASSERT_EQ(::mkfifo(drive.c("Tmp995.IMP").c_str(), 0644), 0);
    drive.file("c/Tmp3.IMP", "x");
    ASSERT_EQ(::chmod(drive.c("Tmp3.IMP").c_str(), 0444), 0); // read-only is listed

    const std::vector<std::string> expected{"Tmp1.IMP", "Tmp2.IMP", "Tmp3.IMP"};
    EXPECT_EQ(listFiles(drive.c(), "Tmp*.IMP"), expected);
    EXPECT_EQ(lastFile(drive.c(), "Tmp*.IMP"), "Tmp3.IMP");
    EXPECT_EQ(listFiles(drive.c(), "*.*"),
              (std::vector<std::string>{"Report.IMP", "Tmp1.IMP", "Tmp1.IMPX", "Tmp1.TXT",
                                        "Tmp2.IMP", "Tmp3.IMP"}));
}

TEST(DirectoryListing, EmptyFolderGivesNone) {
    test::TempDrive drive;
    EXPECT_TRUE(listFiles(drive.c(), "Tmp*.IMP").empty());
    EXPECT_EQ(lastFile(drive.c(), "Tmp*.IMP"), std::nullopt);
}

// The one-pass last name is always the last of the sorted listing.
TEST(DirectoryListing, OnePassAgreesWithTheSortedListing) {
    test::TempDrive drive;
    std::mt19937 random(42);
    const std::string alphabet = "aAbBzZ019_-. ";
    for (int i = 0; i < 400; ++i) {
        std::string name = (random() % 2) ? "Tmp" : "tMP";
        const int length = int(random() % 6);
        for (int k = 0; k < length; ++k)
            name += alphabet[random() % alphabet.size()];
        name += (random() % 2) ? ".IMP" : ".imp";
        if (!::access(drive.c(name).c_str(), F_OK))
            continue;
        drive.file("c/" + name, "");
    }
    const auto sorted = listFiles(drive.c(), "Tmp*.IMP");
    ASSERT_GT(sorted.size(), 100u);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return compareNames(a, b) < 0;
    }));
    EXPECT_EQ(lastFile(drive.c(), "Tmp*.IMP"), sorted.back());
}

TEST(DirectoryListing, FailuresAreInOutErrors) {
    test::TempDrive drive;
    for (int i = 0; i < 10; ++i)
        drive.file("c/Tmp" + std::to_string(i) + ".IMP");
    const struct {
        int opendirErr, readdirErr, code;
    } cases[] = {
        {EACCES, 0, 5},
        {EMFILE, 0, 4},
        {ENOENT, 0, 2},
        {0, EIO, 31},
    };
    for (const auto &c : cases) {
        test::FailingOs fake;
        fake.failOpendir = c.opendirErr;
        fake.failReaddir = c.readdirErr;
        ScopedOverride<fs::Os> use(fake);
        for (int pass = 0; pass < 2; ++pass) {
            fake.readdirCalls = 0;
            try {
                if (pass == 0)
                    listFiles(drive.c(), "Tmp*.IMP");
                else
                    lastFile(drive.c(), "Tmp*.IMP");
                ADD_FAILURE() << "no error for code " << c.code;
            } catch (const EInOutError &e) {
                EXPECT_EQ(e.errorCode(), c.code);
            }
        }
    }
}

} // namespace
