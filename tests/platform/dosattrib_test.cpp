#include "platform/fs/directorylisting.h"
#include "platform/fs/dosattrib.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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
        // Text, NUL, padding to an even offset, the version twice, padding
        // to a multiple of four, valid flags, attributes (little-endian),
        // then sizes and times.
        {"\0\0\5\0\5\0\0\0\x11\0\0\0\x22\0\0\0"s + std::string(8, '\0'), 0x22},      // v5
        {"\0\0\4\0\4\0\0\0\x01\0\0\0\x06\0\0\0"s + std::string(16, '\0'), 0x6},      // v4
        {"0x20\0\0\3\0\3\0\0\0\x01\0\0\0\x21\0\0\0"s + std::string(40, '\0'), 0x21}, // v3
        {"0x2\0\3\0\3\0\x01\0\0\0\x21\0\0\0"s, 0x21},        // even text: no padding
        {"0x20\0\0\5\0\5\0\0\0\x10\0\0\0\x22\0\0\0"s, 0x20}, // attributes not valid: the text
        {"\0\0\5\0\5\0\0\0\x10\0\0\0\x22\0\0\0"s, std::nullopt},
        {"\0\0\5\0\4\0\0\0\x01\0\0\0\x22\0\0\0"s, std::nullopt}, // the two versions differ
        {"\0\0\6\0\6\0\0\0\x01\0\0\0\x22\0\0\0"s, std::nullopt}, // a version not known
        {"0x1\0\5\0\5\0\x01\0\0\0\x22"s, 0x1},                   // a block cut short
        // The version right after the NUL, without the padding: not Samba's.
        {"\0\5\0\5\0\x11\0\0\0\x22\0\0\0"s + std::string(8, '\0'), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseDosAttrib(c.value), c.bits) << c.value;
}

// A value as Samba's own NDR library packs it, from the fixtures made by
// fixtures/dosattrib/make-fixtures.py.
std::string sambaValue(const std::string &name) {
    const std::string path =
        QUORIN_SOURCE_DIR "/tests/platform/fixtures/dosattrib/" + name + ".bin";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct SambaCase {
    const char *fixture;
    std::optional<std::uint32_t> bits;
    bool listed;
};

const SambaCase sambaCases[] = {
    {"v5-hidden-archive", 0x22, false},
    {"v5-archive", 0x20, true},
    {"v5-system", 0x4, false},
    {"v5-hidden-not-valid", std::nullopt, true},
    {"v5-text-hidden-archive", 0x22, false},
    {"v5-text-says-archive-blob-says-hidden", 0x22, false}, // the binary part wins
    {"v4-hidden-archive", 0x22, false},
    {"v4-archive", 0x20, true},
    {"v4-text-hidden", 0x2, false},
    {"v3-text-hidden-archive", 0x22, false},
    {"v3-text-readonly", 0x1, true},
    {"v3-hidden-no-text", 0x2, false},
};

TEST(DosAttrib, ReadsSambasOwnPacking) {
    for (const auto &c : sambaCases) {
        const std::string value = sambaValue(c.fixture);
        ASSERT_FALSE(value.empty()) << c.fixture;
        EXPECT_EQ(parseDosAttrib(value), c.bits) << c.fixture;
    }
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

// The values Samba writes, set on files the way an administrator sets them:
// hidden and system files are left out of listings.
TEST(DosAttrib, SambasBinaryFormsHideFilesFromListings) {
    std::string why;
    const auto folder = xattrFolder(why);
    if (!folder)
        GTEST_SKIP() << "no file system here takes user xattrs (" << why << ")";
    const std::string dir = folder->path().toStdString();
    std::vector<std::string> expected;
    std::string last;
    int n = 0;
    for (const auto &c : sambaCases) {
        char name[16];
        std::snprintf(name, sizeof name, "Tmp%02d.IMP", ++n);
        const std::string path = dir + "/" + name;
        writeFile(path, "x");
        setfattr(path, QByteArray::fromStdString(sambaValue(c.fixture)).toHex().toStdString());
        EXPECT_EQ(isHiddenOrSystem(path), !c.listed) << c.fixture;
        if (c.listed)
            expected.push_back(last = name);
    }
    EXPECT_EQ(listFiles(dir, "Tmp*.IMP"), expected);
    EXPECT_EQ(lastFile(dir, "Tmp*.IMP"), last);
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
