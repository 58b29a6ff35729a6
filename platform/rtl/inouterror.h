// EInOutError: the exception of every file and device failure.
//
// It carries a numeric code, Windows style, and its message comes from one
// table, held here and nowhere else:
//
//   2    "File not found"
//   3    "Invalid filename"
//   4    "Too many open files"
//   5    "File access denied"
//   100  "Read beyond end of file"
//   101  "Disk full"
//   106  "Invalid numeric input"
//   any other code: "I/O error %d" (105 for an output whose kind cannot be
//   told, 32 for a sharing violation, ...)
//
// Linux errors are turned into these codes by codeFromErrno(); its table is
// documented there.
#pragma once

#include "exceptions.h"

namespace quorin {

class EInOutError : public Exception {
public:
    explicit EInOutError(int code) : Exception(messageFor(code)), m_code(code) {}
    int errorCode() const noexcept { return m_code; }
    const char *className() const noexcept override { return "EInOutError"; }

    // The message of the I/O error table for a code.
    static std::string messageFor(int code);

    // Builds the exception from a Linux errno value (see codeFromErrno).
    static EInOutError fromErrno(int err, bool folderMissing = false) {
        return EInOutError(codeFromErrno(err, folderMissing));
    }

    // Maps a Linux errno value to a Windows-style code:
    //   ENOENT                       2, or 3 when a folder on the way is missing
    //   ENOTDIR, ENAMETOOLONG, ELOOP 3
    //   EMFILE, ENFILE               4
    //   EACCES, EPERM, EROFS, EISDIR 5
    //   ETXTBSY, EAGAIN               32  (sharing violation)
    //   ENOSPC, EDQUOT, EFBIG        101
    //   ENXIO, ENODEV                21  (device not ready)
    //   EIO                          31  (general failure)
    //   EPIPE, ECONNRESET            109 (the reader went away)
    //   anything else                the errno value itself
    static int codeFromErrno(int err, bool folderMissing = false);

private:
    int m_code;
};

} // namespace quorin
