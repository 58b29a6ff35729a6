// RefusedWrite: the system refuses to open one file for writing, as it does
// for a file the user may only read or one on a read-only file system.
//
// SQLite makes its system calls through the table of its unix VFS; this
// replaces that table's "open" while it lives, so every open of `path` for
// writing fails with `error` (EACCES, EROFS, ...) and every other open goes
// to the system. It does not depend on who runs the test: root, whom file
// permissions do not stop, sees the same refusal as any user.
//
//   test::RefusedWrite refused(temp.morvelPath(), EACCES);
//   test::RefusedWrite mount(temp.morvelPath(), EROFS, test::RefusedWrite::WholeFolder);
//
// With WholeFolder every file of the database's folder is refused for
// writing, and none can be made there: a read-only file system. With
// NewFiles the files there can be written but none can be made (a folder
// the user may not write, holding a file the user may write); `path` is
// then only the folder's file that names it.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace quorin::test {

class RefusedWrite {
public:
    enum Scope { FileOnly, WholeFolder, NewFiles };
    RefusedWrite(const std::string &path, int error, Scope scope = FileOnly) {
        char resolved[PATH_MAX];
        s_path = ::realpath(path.c_str(), resolved) ? resolved : path;
        s_folder = scope != FileOnly ? s_path.substr(0, s_path.rfind('/') + 1) : std::string();
        s_newOnly = scope == NewFiles;
        s_error = error;
        m_vfs = sqlite3_vfs_find(nullptr);
        EXPECT_NE(m_vfs, nullptr);
        EXPECT_NE(m_vfs->xSetSystemCall, nullptr);
        s_open = m_vfs->xGetSystemCall(m_vfs, "open");
        EXPECT_EQ(m_vfs->xSetSystemCall(m_vfs, "open",
                                        reinterpret_cast<sqlite3_syscall_ptr>(&refusingOpen)),
                  SQLITE_OK);
    }
    ~RefusedWrite() {
        m_vfs->xSetSystemCall(m_vfs, "open", s_open);
        s_open = nullptr;
    }
    RefusedWrite(const RefusedWrite &) = delete;
    RefusedWrite &operator=(const RefusedWrite &) = delete;

    // How many opens for writing were refused.
    static inline int refusals = 0;

private:
    using OpenCall = int (*)(const char *, int, int);

    static int refusingOpen(const char *path, int flags, int mode) {
        const bool inFolder = !s_folder.empty() && std::string(path).starts_with(s_folder);
        const bool refused = s_newOnly ? inFolder && (flags & O_CREAT) && ::access(path, F_OK) != 0
                                       : ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT)) &&
                                             (s_path == path || inFolder);
        if (refused) {
            ++refusals;
            errno = s_error;
            return -1;
        }
        return reinterpret_cast<OpenCall>(s_open)(path, flags, mode);
    }

    static inline std::string s_path;
    static inline std::string s_folder; // with its final '/'; empty: the file only
    static inline int s_error = 0;
    static inline bool s_newOnly = false;
    static inline sqlite3_syscall_ptr s_open = nullptr;
    sqlite3_vfs *m_vfs = nullptr;
};

} // namespace quorin::test
