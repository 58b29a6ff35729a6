// DescribedTarget: an output target whose failures name the Linux object.
//
// A device or file opened by openDevice() is wrapped so that an EInOutError
// from writing or closing it carries the operation and the Linux path
// ("write to /dev/lp0", "close /srv/out.prn") beside the system's text
// (platform/rtl/inouterror.h), which the error box's caller writes to
// standard error. Everything else passes through unchanged.
#pragma once

#include "platform/rtl/outputtarget.h"

#include <memory>
#include <string>

namespace quorin::device {

class DescribedTarget : public OutputTarget {
public:
    DescribedTarget(std::unique_ptr<OutputTarget> target, std::string linuxPath);

    void write(std::string_view bytes) override;
    void close() override;
    void abandon() noexcept override { m_target->abandon(); }
    bool characterDevice() const noexcept override { return m_target->characterDevice(); }

private:
    std::unique_ptr<OutputTarget> m_target;
    std::string m_linuxPath;
};

} // namespace quorin::device
