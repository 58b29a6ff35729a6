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
// The codes have names (iocode.h). Linux errors are turned into them by
// codeFromErrno(); its table is documented there.
//
// What an administrator needs beside the Windows text: the operation, the
// Linux path and the system's own text for the error (strerror of the errno
// it came from). about() records the first two where the failure is caught
// with a path at hand (the innermost caller wins); fromErrno() records the
// errno. because() adds what in the set-up causes the failure and its fix
// where one is known ("drive C: is the link /etc/quorin/dosdevices/c: ->
// /srv/c of the drive map /etc/quorin/dosdevices: No such file or
// directory"). detail() puts them in one line, "open for writing /dev/lp0:
// No such device or address", which the error box shows in its detail area
// and its caller writes to standard error; the box's text is the Windows
// text alone.
#pragma once

#include "exceptions.h"
#include "iocode.h"

namespace quorin {

class EInOutError : public Exception {
public:
    explicit EInOutError(int code) : Exception(messageFor(code)), m_code(code) {}
    explicit EInOutError(IoCode code) : EInOutError(codeOf(code)) {}
    int errorCode() const noexcept { return m_code; }
    const char *className() const noexcept override { return "EInOutError"; }

    // The operation and the Linux path, when none is recorded yet.
    EInOutError &about(std::string operation, std::string linuxPath) &;
    const std::string &operation() const noexcept { return m_operation; }
    const std::string &linuxPath() const noexcept { return m_linuxPath; }
    int systemError() const noexcept { return m_errno; } // 0 when none
    // The cause in the set-up, when none is recorded yet.
    EInOutError &because(std::string cause) &;
    const std::string &cause() const noexcept { return m_cause; }
    // "OPERATION PATH: ERRNO TEXT; CAUSE" ("OPERATION PATH: CAUSE" without
    // an errno), any part that is known; empty when none.
    std::string detail() const override;

    // The message of the I/O error table for a code.
    static std::string messageFor(int code);

    // Builds the exception from a Linux errno value (see codeFromErrno).
    static EInOutError fromErrno(int err, bool folderMissing = false) {
        EInOutError e(codeFromErrno(err, folderMissing));
        e.m_errno = err;
        return e;
    }

    // A code of the channel's own, with the Linux error that stands for its
    // cause in the detail (e.g. 206 with ENAMETOOLONG).
    static EInOutError withCause(int code, int err) {
        EInOutError e(code);
        e.m_errno = err;
        return e;
    }

    // Maps a Linux errno value to a Windows-style code:
    //   ENOENT                       2, or 3 when a folder on the way is missing
    //   ENOTDIR, ENAMETOOLONG, ELOOP 3
    //   EMFILE, ENFILE               4
    //   EACCES, EPERM, EROFS, EISDIR 5
    //   EBUSY                        5   (a port another program holds)
    //   ETXTBSY, EAGAIN               32  (sharing violation)
    //   ENOSPC, EDQUOT, EFBIG        101
    //   ENXIO, ENODEV                21  (device not ready)
    //   EIO                          31  (general failure)
    //   EPIPE, ECONNRESET            109 (the reader went away)
    //   anything else                the errno value itself
    static int codeFromErrno(int err, bool folderMissing = false);

protected:
    // A failure whose cause the table's text alone does not tell: the
    // message is that text, a colon and the cause in the user's words
    // ("I/O error 21: the printer queue Laser does not accept jobs now").
    EInOutError(int code, const std::string &cause)
        : Exception(messageFor(code) + ": " + cause), m_code(code) {}

private:
    int m_code;
    int m_errno = 0;
    std::string m_operation, m_linuxPath, m_cause;
};

} // namespace quorin
