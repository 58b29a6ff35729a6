// TempDrive: a throw-away drive map for the file layer's tests.
//
// A temporary folder holding "map/" (a drive map) with "c:" linked to "c/";
// more drives, devices and shares can be linked in. The map is put in front
// of the program's own (ScopedOverride<fs::DriveMap>), so the current folders
// start afresh from the process's current directory; the destructor restores
// that directory and the map in use before.
#pragma once

#include "platform/fs/drivemap.h"
#include "platform/fs/filesystem.h"
#include "platform/rtl/scopedoverride.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>

namespace quorin::test {

class TempDrive {
public:
    TempDrive() {
        char cwd[PATH_MAX];
        m_savedCwd = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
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
        m_use.reset();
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
    void use() {
        m_use.reset(); // the one before goes first: overrides nest
        m_map.emplace(fs::DriveMap::Places{path("map"), {}, {}, {}});
        m_use.emplace(*m_map);
    }
    // Goes to a folder below the temporary folder, then reads the map again.
    void startIn(const std::string &rel) {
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
    std::optional<fs::DriveMap> m_map;
    std::optional<ScopedOverride<fs::DriveMap>> m_use;
};

} // namespace quorin::test
