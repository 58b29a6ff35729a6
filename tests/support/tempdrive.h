// TempDrive: a throw-away drive map for the file layer's tests.
//
// A temporary folder holding "map/" (the drive map, $QUORIN_DOSDEVICES) with
// "c:" linked to "c/"; more drives, devices and shares can be linked in. The
// file layer is reset to read it; the destructor restores the process's
// current directory and the environment and resets the layer again.
#pragma once

#include "platform/fs/filesystem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

namespace quorin::test {

class TempDrive {
public:
    TempDrive() {
        char cwd[PATH_MAX];
        m_savedCwd = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        if (const char *v = std::getenv("QUORIN_DOSDEVICES"))
            m_savedEnv = v;
        EXPECT_TRUE(m_dir.isValid());
        char real[PATH_MAX];
        m_root = ::realpath(m_dir.path().toStdString().c_str(), real) ? real : "";
        mkdir("map");
        mkdir("c");
        link("map/c:", m_root + "/c");
        use();
    }
    ~TempDrive() {
        if (::chdir(m_savedCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << m_savedCwd;
        if (m_savedEnv)
            ::setenv("QUORIN_DOSDEVICES", m_savedEnv->c_str(), 1);
        else
            ::unsetenv("QUORIN_DOSDEVICES");
        fs::FileSystem::reset();
    }
    TempDrive(const TempDrive &) = delete;
    TempDrive &operator=(const TempDrive &) = delete;

    // Absolute path of a path below the temporary folder.
    std::string path(const std::string &rel = "") const {
        return rel.empty() ? m_root : m_root + "/" + rel;
    }
    // Absolute path below drive C:.
    std::string c(const std::string &rel = "") const {
        return rel.empty() ? path("c") : path("c/" + rel);
    }

    void mkdir(const std::string &rel) const {
        ASSERT_EQ(::mkdir(path(rel).c_str(), 0755), 0) << rel;
    }
    void file(const std::string &rel, const std::string &content = "") const {
        const int fd = ::open(path(rel).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << rel;
        ASSERT_EQ(::write(fd, content.data(), content.size()), ssize_t(content.size()));
        ::close(fd);
    }
    void link(const std::string &rel, const std::string &target) const {
        ASSERT_EQ(::symlink(target.c_str(), path(rel).c_str()), 0) << rel;
    }
    // Reads the map again, starting from the process's current directory.
    void use() const {
        ::setenv("QUORIN_DOSDEVICES", path("map").c_str(), 1);
        fs::FileSystem::reset();
    }
    // Goes to a folder below the temporary folder, then reads the map again.
    void startIn(const std::string &rel) const {
        ASSERT_EQ(::chdir(path(rel).c_str()), 0) << rel;
        use();
    }

    static std::string cwd() {
        char buffer[PATH_MAX];
        return ::getcwd(buffer, sizeof buffer) ? buffer : "";
    }

private:
    QTemporaryDir m_dir;
    std::string m_root;
    std::string m_savedCwd;
    std::optional<std::string> m_savedEnv;
};

} // namespace quorin::test
