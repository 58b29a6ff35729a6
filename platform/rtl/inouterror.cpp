#include "inouterror.h"

#include <cerrno>

namespace quorin {

std::string EInOutError::messageFor(int code) {
    switch (code) {
    case 2:
        return "File not found";
    case 3:
        return "Invalid filename";
    case 4:
        return "Too many open files";
    case 5:
        return "File access denied";
    case 100:
        return "Read beyond end of file";
    case 101:
        return "Disk full";
    case 106:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

int EInOutError::codeFromErrno(int err, bool folderMissing) {
    switch (err) {
    case ENOENT:
        return folderMissing ? 3 : 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return 5;
    case ETXTBSY:
    case EAGAIN:
        return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return 101;
    case ENXIO:
    case ENODEV:
        return 21;
    case EIO:
        return 31;
    case EPIPE:
    case ECONNRESET:
        return 109;
    default:
        return err;
    }
}

} // namespace quorin
