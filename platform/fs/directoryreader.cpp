/*
 * Walks a folder through os() and turns open and read failures into exceptions. The constructor
 * opens the stream, next() advances it and the destructor closes it; namesOf() runs that cycle
 * once and returns the names sorted.
 */
#include "directoryreader.h"

#include "os.h"
#include "platform/rtl/inouterror.h"

#include <algorithm>
#include <cerrno>

namespace quorin::fs {

DirectoryReader::DirectoryReader(const std::string &path) : m_dir(os().opendir(path.c_str())) {
    if (!m_dir)
        throw EInOutError::fromErrno(errno);
}

DirectoryReader::~DirectoryReader() {
    os().closedir(m_dir);
}

const struct dirent *DirectoryReader::next() {
    for (;;) {
        // readdir returns null both at the end and on failure, and leaves errno alone at the end,
        // so errno must be zero before the call to tell them apart.
        errno = 0;
        const struct dirent *e = os().readdir(m_dir);
        if (!e) {
            if (errno != 0)
                throw EInOutError::fromErrno(errno);
            return nullptr;
        }
        const char *n = e->d_name;
        if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0)))
            continue;
        return e;
    }
}

std::vector<std::string> DirectoryReader::namesOf(const std::string &path) {
    std::vector<std::string> names;
    try {
        DirectoryReader dir(path);
        while (const struct dirent *e = dir.next())
            names.emplace_back(e->d_name);
    } catch (EInOutError &e) {
        e.about("list folder", path);
        if (e.systemError() == EACCES || e.systemError() == EPERM)
            e.because("let its users list it: chmod a+rx " + path);
        throw;
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace quorin::fs
