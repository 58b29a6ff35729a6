/*
 * Supplies the texts and code mapping behind EInOutError. A Linux errno is turned into a
 * Windows-style code, and that code picks the user's message. The operation, path, errno and cause
 * are gathered separately as the exception travels outward, and detail() joins whichever are
 * known.
 */
#include "inouterror.h"

#include <cerrno>
#include <cstring>

namespace quorin {

std::string EInOutError::messageFor(int code) {
    // The cast is valid for every int because IoCode has int as its fixed underlying type. Codes
    // that have a name but no text here, such as SharingViolation, fall to the default: "I/O error
    // 32".
    switch (static_cast<IoCode>(code)) {
    case IoCode::FileNotFound:
        return "File not found";
    case IoCode::PathNotFound:
        return "Invalid filename";
    case IoCode::TooManyOpenFiles:
        return "Too many open files";
    case IoCode::AccessDenied:
        return "File access denied";
    case IoCode::ReadBeyondEnd:
        return "Read beyond end of file";
    case IoCode::DiskFull:
        return "Disk full";
    case IoCode::InvalidNumericInput:
        return "Invalid numeric input";
    default:
        return "I/O error " + std::to_string(code);
    }
}

EInOutError &EInOutError::about(std::string operation, std::string linuxPath) & {
    // Operation and path are recorded as a pair: once either is set, later calls change nothing,
    // so an outer handler can call this freely without hiding the innermost place.
    if (m_operation.empty() && m_linuxPath.empty()) {
        m_operation = std::move(operation);
        m_linuxPath = std::move(linuxPath);
    }
    return *this;
}

EInOutError &EInOutError::because(std::string cause) & {
    if (m_cause.empty())
        m_cause = std::move(cause);
    return *this;
}

std::string EInOutError::detail() const {
    std::string out = m_operation;
    if (!m_linuxPath.empty())
        out += (out.empty() ? "" : " ") + m_linuxPath;
    if (m_errno != 0)
        out += (out.empty() ? "" : ": ") + std::string(std::strerror(m_errno));
    // After an errno text the cause is a second remark and follows "; "; straight after the
    // operation or path it is the explanation and follows ": ".
    if (!m_cause.empty())
        out += (out.empty() ? "" : m_errno != 0 ? "; " : ": ") + m_cause;
    return out;
}

int EInOutError::codeFromErrno(int err, bool folderMissing) {
    switch (err) {
    case ENOENT:
        // ENOENT does not say which part of the path is missing, so the caller has to find that
        // out and pass it in; the flag affects no other errno.
        return codeOf(folderMissing ? IoCode::PathNotFound : IoCode::FileNotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return codeOf(IoCode::PathNotFound);
    case EMFILE:
    case ENFILE:
        return codeOf(IoCode::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBUSY:
        return codeOf(IoCode::AccessDenied);
    case ETXTBSY:
    case EAGAIN:
        return codeOf(IoCode::SharingViolation);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return codeOf(IoCode::DiskFull);
    case ENXIO:
    case ENODEV:
        return codeOf(IoCode::NotReady);
    case EIO:
        return codeOf(IoCode::GeneralFailure);
    case EPIPE:
    case ECONNRESET:
        return codeOf(IoCode::BrokenPipe);
    default:
        return err;
    }
}

} // namespace quorin
