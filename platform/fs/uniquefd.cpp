/*
 * Closes an owned descriptor, either dropping a failure or throwing it once ownership has already
 * been given up.
 */
#include "uniquefd.h"

#include "os.h"
#include "platform/rtl/inouterror.h"

#include <cerrno>

namespace quorin::fs {

void UniqueFd::reset(int fd) noexcept {
    if (m_fd >= 0)
        os().close(m_fd);
    m_fd = fd;
}

void UniqueFd::close() {
    const int fd = release();
    if (fd >= 0 && os().close(fd) != 0 && errno != EINTR)
        throw EInOutError::fromErrno(errno);
}

} // namespace quorin::fs
