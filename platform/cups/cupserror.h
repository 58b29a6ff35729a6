// CupsError: a print job that the scheduler could not be reached for, or
// refused; an EInOutError with Windows' code for the network case (cupsjob.h
// lists them) and a message that says the cause in the user's words:
//
//   "I/O error 21: the printer queue Laser does not accept jobs now"
//   "I/O error 53: the print server localhost does not answer"
//   "File access denied: the print server localhost wants a user name and
//    password to print on the queue Laser"
//
// detail() is what an administrator needs to find the cause: the operation,
// the scheduler (its address as libcups reaches it), the queue, the job when
// there is one, the IPP status by name and number, and libcups' own text:
//   "create a job on the queue Laser at /run/cups/cups.sock:
//    client-error-not-accepting-jobs (0x0506): Destination "Laser" is not
//    accepting jobs."
#pragma once

#include "platform/rtl/inouterror.h"

#include <string>
#include <string_view>

namespace quorin::cups {

// Where a request went.
struct JobPlace {
    std::string server;  // as the user named it ("localhost", "printsrv")
    std::string address; // where libcups reached it (a socket or host:port)
    std::string queue;
    int jobId = 0; // 0 before the job exists
};

class CupsError : public EInOutError {
public:
    CupsError(int code, const std::string &cause, std::string detail)
        : EInOutError(code, cause), m_detail(std::move(detail)) {}
    std::string detail() const override { return m_detail; }

    // The failure of libcups' last request on this thread, made while doing
    // `operation` ("create a job on", "send the report to") at `place`.
    static CupsError lastRequest(const JobPlace &place, std::string_view operation);
    // A request that ended with `ippStatus` and libcups' text `text`.
    static CupsError ofStatus(const JobPlace &place, std::string_view operation, int ippStatus,
                              std::string_view text);
    // A scheduler that does not answer at all.
    static CupsError unreachable(const JobPlace &place, std::string_view operation,
                                 std::string_view systemText);
    // The connection lost while the document was under way.
    static CupsError connectionLost(const JobPlace &place, std::string_view operation);

    // The detail line of a request that ended with `ippStatus` and libcups'
    // text `text`.
    static std::string detailOf(const JobPlace &place, std::string_view operation, int ippStatus,
                                std::string_view text);

private:
    std::string m_detail;
};

// Windows' code for an IPP status of the scheduler (cupsjob.h's table).
int codeForCupsStatus(int ippStatus);

} // namespace quorin::cups
