#include "platform/fs/directorylisting.h"
#include "platform/fs/dosattrib.h"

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
