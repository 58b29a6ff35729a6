/*
 * Opens a regular file by its Linux path, locks it against writers and hands out its bytes.
 * openShared wraps openSharedAt, which opens, checks and locks one descriptor, and adds the
 * operation and path to any EInOutError on its way out. read counts the bytes delivered against
 * the size seen at open; readAll loops over read and so shares its position and its check for a
 * shortened file.
 */
#include "inputfile.h"

#include "os.h"
#include "platform/rtl/inouterror.h"
#include "sharinglock.h"

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>

namespace quorin::fs {

namespace {

// True when the folder holding `path` is missing or is no folder.
bool folderOnTheWayMissing(const std::string &path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return false; // the current directory
    const std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat st {};
    if (os().stat(parent.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    return !S_ISDIR(st.st_mode);
}

} // namespace

InputFile InputFile::openShared(const std::string &linuxPath) {
    try {
        InputFile file = openSharedAt(linuxPath);
        file.m_path = linuxPath;
        return file;
    } catch (EInOutError &e) {
        e.about("open for reading", linuxPath);
        throw;
    }
}

InputFile InputFile::openSharedAt(const std::string &linuxPath) {
    const int fd = retryOnEintr(
        [&] { return os().open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK); });
    if (fd < 0) {
        // Saved first because the stat in folderOnTheWayMissing can overwrite errno.
        const int err = errno;
        throw EInOutError::fromErrno(err, err == ENOENT && folderOnTheWayMissing(linuxPath));
    }
    InputFile file;
    file.m_fd.reset(fd);

    struct stat st {};
    if (os().fstat(fd, &st) != 0)
        throw EInOutError::fromErrno(errno);
    if (S_ISDIR(st.st_mode))
        throw EInOutError(IoCode::AccessDenied); // a folder is not a file to read
    if (!S_ISREG(st.st_mode))
        throw EInOutError(IoCode::FileNotFound); // a FIFO or a device is no file
    file.m_id = FileId{st.st_dev, st.st_ino};
    file.m_sizeAtOpen = st.st_size;
    // Non-blocking mode matters only until the type is known, so it is cleared here; failure of
    // either call is ignored.
    const int flags = os().fcntlInt(fd, F_GETFL, 0);
    if (flags >= 0)
        os().fcntlInt(fd, F_SETFL, flags & ~O_NONBLOCK);

    takeSharingLock(fd, ShareMode::ShareRead);
    return file;
}

std::size_t InputFile::read(char *buffer, std::size_t size) {
    const ssize_t n = retryOnEintr([&] { return os().read(m_fd.get(), buffer, size); });
    // With 100 bytes at open and a cut to 60, the read after byte 60 returns 0 and throws, as 60 <
    // 100. Growth to 120 is read to its end. A size of 0 before that point would throw too.
    if (n < 0 || (n == 0 && m_position < m_sizeAtOpen)) {
        // A failure, or the file cut short by another program while we read it.
        EInOutError e = n < 0 ? EInOutError::fromErrno(errno) : EInOutError(IoCode::ReadBeyondEnd);
        e.about("read", m_path);
        throw e;
    }
    m_position += n;
    return static_cast<std::size_t>(n);
}

std::optional<std::string> InputFile::readAll(std::size_t limit) {
    std::string content;
    char buffer[16384];
    for (;;) {
        const std::size_t n = read(buffer, sizeof buffer);
        if (n == 0)
            return content;
        // Exactly limit bytes still pass. With a limit of 20000, two full buffers make 32768 and
        // give nullopt, their bytes already consumed.
        if (content.size() + n > limit)
            return std::nullopt;
        content.append(buffer, n);
    }
}

void InputFile::close() {
    try {
        m_fd.close();
    } catch (EInOutError &e) {
        e.about("close", m_path);
        throw;
    }
}

} // namespace quorin::fs
