/*
 * Asks stat for device and inode; any stat failure, not just absence, gives nullopt.
 */
#include "fileid.h"

#include "os.h"

#include <sys/stat.h>

namespace quorin::fs {

std::optional<FileId> fileIdOf(const std::string &linuxPath) {
    struct stat st {};
    if (os().stat(linuxPath.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

} // namespace quorin::fs
