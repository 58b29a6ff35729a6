// FileId: a file's identity on its file system (device and inode), the same
// through every name, hard link or symbolic link that leads to it.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace quorin::fs {

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// The identity of what `linuxPath` leads to now (links followed), or nullopt
// when it leads nowhere.
std::optional<FileId> fileIdOf(const std::string &linuxPath);

} // namespace quorin::fs
