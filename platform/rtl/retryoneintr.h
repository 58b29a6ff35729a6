// retryOnEintr: the one place where a system call interrupted by a signal
// before it did anything is made again.
//
//   const ssize_t n = retryOnEintr([&] { return fs::os().read(fd, buffer, size); });
//
// `call` returns -1 on failure with the reason in errno, as the C library's
// calls do; it is made again as long as it fails with EINTR, and its last
// result is returned with errno as it left it. close() is never retried:
// Linux releases the descriptor even when it is interrupted.
#pragma once

#include <cerrno>

namespace quorin {

template <typename Call>
auto retryOnEintr(Call &&call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result != -1 || errno != EINTR)
            return result;
    }
}

} // namespace quorin
