// The I/O error code a call raises, or 0 when it raises none.
#pragma once

#include "platform/rtl/inouterror.h"

#include <functional>

namespace quorin::test {

inline int ioErrorCode(const std::function<void()> &call) {
    try {
        call();
    } catch (const EInOutError &e) {
        return e.errorCode();
    }
    return 0;
}

} // namespace quorin::test
