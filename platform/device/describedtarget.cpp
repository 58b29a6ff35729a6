/*
 * Forwards output to an owned target, adding the operation and path to any EInOutError.
 */
#include "describedtarget.h"

#include "platform/rtl/inouterror.h"

namespace quorin::device {

DescribedTarget::DescribedTarget(std::unique_ptr<OutputTarget> target, std::string linuxPath)
    : m_target(std::move(target)), m_linuxPath(std::move(linuxPath)) {}

void DescribedTarget::write(std::string_view bytes) {
    try {
        m_target->write(bytes);
    } catch (EInOutError &e) {
        // The exception is caught by reference, so the bare throw passes on this same object with
        // the added text.
        e.about("write to", m_linuxPath);
        throw;
    }
}

void DescribedTarget::close() {
    try {
        m_target->close();
    } catch (EInOutError &e) {
        e.about("close", m_linuxPath);
        throw;
    }
}

} // namespace quorin::device
