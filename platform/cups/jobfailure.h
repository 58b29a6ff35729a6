// JobFailure: a print job that the scheduler took and then did not print
// (jobfollowing.h), an EPrinter whose message names the queue, the job and
// the scheduler's own words, and whose detail() gives an administrator the
// job's and the queue's states as the scheduler told them:
//   "follow job 12 on the queue Laser at /run/cups/cups.sock: job-state 6
//    (processing-stopped), job-state-reasons none, printer-state 5
//    (stopped), printer-state-message \"Filter failed\", printer-state-reasons
//    other-error"
#pragma once

#include "platform/rtl/exceptions.h"

#include <string>

namespace quorin::cups {

class JobFailure : public EPrinter {
public:
    JobFailure(std::string message, std::string detail)
        : EPrinter(std::move(message)), m_detail(std::move(detail)) {}
    std::string detail() const override { return m_detail; }

private:
    std::string m_detail;
};

} // namespace quorin::cups
