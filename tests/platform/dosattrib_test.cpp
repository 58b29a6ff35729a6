#include "platform/fs/directorylisting.h"
#include "platform/fs/dosattrib.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <memory>

using namespace quorin::fs;

namespace {

TEST(DosAttrib, ParsesTheTextFormRobustly) {
    using namespace std::string_literals;
    const struct {
        std::string value;
        std::optional<std::uint32_t> bits;
    } cases[] = {
        {"0x2", 0x2},
        {"0x22", 0x22},
        {"0X4", 0x4},
        {"  0x20", 0x20},
        {"0x21\0\3\0\3\0\0\0"s, 0x21}, // Samba's text, NUL, binary block
        {"0x0000000002", 0x2},
        {"0xffffffff", 0xffffffffu},
        {"0x100000000", std::nullopt}, // does not fit
        {"0x", std::nullopt},
        {"0xZZ", std::nullopt},
        {"22", std::nullopt},
        {"", std::nullopt},
        {"\0\0\0\0"s, std::nullopt},
        // Text, NUL, then the binary part: version twice, valid flags,
        // attributes (little-endian), then sizes and times.
        {"\0\5\0\5\0\x11\0\0\0\x22\0\0\0"s + std::string(16, '\0'), 0x22},     // v5
        {"\0\4\0\4\0\x01\0\0\0\x06\0\0\0"s + std::string(44, '\0'), 0x6},      // v4
        {"0x20\0\3\0\3\0\x01\0\0\0\x21\0\0\0"s + std::string(36, '\0'), 0x21}, // v3
        {"0x20\0\5\0\5\0\x10\0\0\0\x22\0\0\0"s, 0x20}, // attributes not valid: the text
        {"\0\5\0\5\0\x10\0\0\0\x22\0\0\0"s, std::nullopt},
        {"\0\5\0\4\0\x01\0\0\0\x22\0\0\0"s, std::nullopt}, // the two versions differ
        {"\0\6\0\6\0\x01\0\0\0\x22\0\0\0"s, std::nullopt}, // a version not known
        {"0x1\0\5\0\5\0\x01\0\0\0\x22"s, 0x1},             // a block cut short
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseDosAttrib(c.value), c.bits) << c.value;
}

// Sets user.DOSATTRIB; false when the file system takes no user xattrs.
bool setAttrib(const std::string &path, const std::string &value) {
    return ::setxattr(path.c_str(), kDosAttribXattr, value.data(), value.size(), 0) == 0;
}

void writeFile(const std::string &path, const std::string &content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
    ::close(fd);
}

// A temporary folder whose file system takes user xattrs: the usual temporary
// place (tmpfs takes them from Linux 6.6 on), else one in the build tree.
std::unique_ptr<QTemporaryDir> xattrFolder(std::string &why) {
    for (const QString &pattern :
         {QString(), QStringLiteral(QUORIN_BINARY_DIR "/xattr-test-XXXXXX")}) {
        auto dir = pattern.isEmpty() ? std::make_unique<QTemporaryDir>()
                                     : std::make_unique<QTemporaryDir>(pattern);
        if (!dir->isValid())
            continue;
        const std::string probe = dir->path().toStdString() + "/probe";
        writeFile(probe, "");
        const bool ok = setAttrib(probe, "0x20");
        why += dir->path().toStdString() + ": " + std::strerror(errno) + "; ";
        ::unlink(probe.c_str());
        if (ok)
            return dir;
    }
    return nullptr;
}

// Sets user.DOSATTRIB to the bytes written in hex, the way an administrator
// (or a test of Samba's forms) writes it: setfattr -n user.DOSATTRIB -v 0x...
void setfattr(const std::string &path, const std::string &hex) {
    QProcess tool;
    tool.start(QStringLiteral("setfattr"),
               {QStringLiteral("-n"), QString::fromLatin1(kDosAttribXattr), QStringLiteral("-v"),
                QString::fromStdString("0x" + hex), QString::fromStdString(path)});
    ASSERT_TRUE(tool.waitForFinished(10000)) << path;
    ASSERT_EQ(tool.exitCode(), 0) << path << ": " << tool.readAllStandardError().toStdString();
}

// The values Samba writes today: an empty text part, then a block of
// version 4 or 5 (or 3, after the text) holding the attributes.
TEST(DosAttrib, SambasBinaryFormsHideFilesFromListings) {
    std::string why;
    const auto folder = xattrFolder(why);
    if (!folder)
        GTEST_SKIP() << "no file system here takes user xattrs (" << why << ")";
    const std::string dir = folder->path().toStdString();
    const std::string times = "00e0b3c0d3d8d901"
                              "0000000000000000";
    const std::string sizes = "00000000"
                              "0100000000000000"
                              "0010000000000000";
    const struct {
        const char *name;
        std::string hex; // the whole value
        bool listed;
    } cases[] = {
        // v5: "", version 5 twice, valid flags, attributes, itime, create time.
        {"Tmp1.IMP",
         "00"
         "05000500"
         "11000000"
         "22000000" +
             times,
         false}, // hidden
        {"Tmp2.IMP",
         "00"
         "05000500"
         "11000000"
         "04000000" +
             times,
         false}, // system
        {"Tmp3.IMP",
         "00"
         "05000500"
         "11000000"
         "21000000" +
             times,
         true}, // read-only
        // v4: "", version 4 twice, valid flags, attributes, ea size, size,
        // allocation size, create time, change time, itime.
        {"Tmp4.IMP",
         "00"
         "04000400"
         "51000000"
         "22000000" +
             sizes + times + times,
         false},
        {"Tmp5.IMP",
         "00"
         "04000400"
         "51000000"
         "20000000" +
             sizes + times + times,
         true},
        // v3 after the text "0x22": both say hidden.
        {"Tmp6.IMP",
         "30783232"
         "00"
         "03000300"
         "31000000"
         "22000000" +
             sizes + times,
         false},
        // Attributes not marked valid: nothing hides the file.
        {"Tmp7.IMP",
         "00"
         "05000500"
         "10000000"
         "22000000" +
             times,
         true},
    };
    std::vector<std::string> expected;
    for (const auto &c : cases) {
        const std::string path = dir + "/" + c.name;
        writeFile(path, "x");
        setfattr(path, c.hex);
        EXPECT_EQ(isHiddenOrSystem(path), !c.listed) << c.name;
        if (c.listed)
            expected.push_back(c.name);
    }
    EXPECT_EQ(listFiles(dir, "Tmp*.IMP"), expected);
    EXPECT_EQ(lastFile(dir, "Tmp*.IMP"), "Tmp7.IMP");
}

TEST(DosAttrib, HiddenAndSystemFilesAreLeftOutOfListings) {
    std::string why;
    const auto folder = xattrFolder(why);
    if (!folder)
        GTEST_SKIP() << "no file system here takes user xattrs (" << why << ")";
    const std::string dir = folder->path().toStdString();
    using namespace std::string_literals;
    const struct {
        const char *name;
        std::string value; // empty: no attribute
        bool listed;
    } cases[] = {
        {"Tmp1.IMP", "", true},      {"Tmp2.IMP", "0x1", true},          // read-only
        {"Tmp3.IMP", "0x20", true},                                      // archive
        {"Tmp4.IMP", "0x21", true},  {"Tmp5.IMP", "garbage", true},      // unreadable: a plain file
        {"Tmp6.IMP", "0x2", false},                                      // hidden
        {"Tmp7.IMP", "0x4", false},                                      // system
        {"Tmp8.IMP", "0x26", false}, {"Tmp9.IMP", "0x22\0\3\0"s, false}, // Samba's binary tail
    };
    std::vector<std::string> expected;
    for (const auto &c : cases) {
        writeFile(dir + "/" + c.name, "x");
        if (!c.value.empty()) {
            ASSERT_TRUE(setAttrib(dir + "/" + c.name, c.value));
        }
        EXPECT_EQ(isHiddenOrSystem(dir + "/" + c.name), !c.listed) << c.name;
        if (c.listed)
            expected.push_back(c.name);
    }
    EXPECT_EQ(listFiles(dir, "Tmp*.IMP"), expected);
    // The hidden names sort after every listed one, yet none is the last.
    EXPECT_EQ(lastFile(dir, "Tmp*.IMP"), "Tmp5.IMP");
}

} // namespace
