/*
 * Turns failed CUPS requests into CupsError values, each built from an error code, a sentence that
 * says what went wrong and a technical detail line. An IPP status picks the code and the sentence
 * through two parallel switches, while the detail line is put together from the job's place, the
 * operation and the status. Two of the factories fix the code themselves, because the failure they
 * describe is known without reading a status. Those that read the last CUPS error depend on state
 * the library keeps per thread, so they must run on the requesting thread before another CUPS call
 * replaces it.
 */
#include "cupserror.h"

#include <cups/cups.h>

#include <cstdio>

namespace quorin::cups {

namespace {

// The mask keeps the result to four digits, so it fits the buffer even for a negative status:
// 0x0406 gives "0406", -1 gives "ffff".
std::string hex4(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value) & 0xffffu);
    return text;
}

std::string user() {
    const char *name = cupsUser();
    return name && name[0] ? name : "this user";
}

// Groups the statuses as causeFor does, only more coarsely; a status added to one switch needs a
// look at the other, or code and sentence will disagree.
int codeFor(ipp_status_t status) {
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return codeOf(IoCode::BadNetPath);
    case IPP_STATUS_ERROR_NOT_FOUND:
        return codeOf(IoCode::BadNetName);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return codeOf(IoCode::AccessDenied);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return codeOf(IoCode::NotReady);
    default:
        return codeOf(IoCode::GeneralFailure);
    }
}

std::string causeFor(ipp_status_t status, const JobPlace &place, std::string_view text) {
    const std::string &server = place.server;
    const std::string &queue = place.queue;
    switch (status) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return "the print server " + server + " does not answer";
    case IPP_STATUS_ERROR_NOT_FOUND:
        return "the print server " + server + " has no printer queue " + queue;
    case IPP_STATUS_ERROR_FORBIDDEN:
        return "the print server " + server + " does not let " + user() + " print on the queue " +
               queue;
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
        return "the print server " + server +
               " wants a user name and password to print on the queue " + queue;
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return "no password was given for the print server " + server +
               ", so the report was not sent";
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return "the printer queue " + queue + " does not accept jobs now";
    case IPP_STATUS_ERROR_BUSY:
        return "the print server " + server + " is too busy to take the job";
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return "the printer queue " + queue + " is switched off";
    default: {
        std::string cause =
            "the print server " + server + " refused the job for the queue " + queue;
        // Only this branch uses the server's text; for the statuses named above it appears in the
        // detail line alone.
        if (!text.empty())
            cause += " (" + std::string(text) + ")";
        return cause;
    }
    }
}

} // namespace

std::string CupsError::detailOf(const JobPlace &place, std::string_view operation, int ippStatus,
                                std::string_view text) {
    std::string out(operation);
    out += " the queue " + place.queue + " at " + place.address;
    // A job id of 0 or less means there is no job to name, so that part is left out.
    if (place.jobId > 0)
        out += ", job " + std::to_string(place.jobId);
    out += ": ";
    out += ippErrorString(static_cast<ipp_status_t>(ippStatus));
    out += " (0x" + hex4(ippStatus) + ")";
    if (!text.empty())
        out += ": " + std::string(text);
    return out;
}

CupsError CupsError::ofStatus(const JobPlace &place, std::string_view operation, int ippStatus,
                              std::string_view text) {
    const auto status = static_cast<ipp_status_t>(ippStatus);
    return CupsError(codeFor(status), causeFor(status, place, text),
                     detailOf(place, operation, status, text));
}

CupsError CupsError::lastRequest(const JobPlace &place, std::string_view operation) {
    const ipp_status_t status = cupsLastError();
    // The string may be null, and a string_view must not be built from a null pointer, hence the
    // empty text instead.
    const char *raw = cupsLastErrorString();
    return ofStatus(place, operation, status, raw ? raw : "");
}

CupsError CupsError::unreachable(const JobPlace &place, std::string_view operation,
                                 std::string_view systemText) {
    // No status is read here: the unavailable status is supplied to get the matching sentence, and
    // systemText goes into the detail only.
    return CupsError(codeOf(IoCode::BadNetPath),
                     causeFor(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, place, {}),
                     detailOf(place, operation, IPP_STATUS_ERROR_SERVICE_UNAVAILABLE, systemText));
}

CupsError CupsError::connectionLost(const JobPlace &place, std::string_view operation) {
    const char *raw = cupsLastErrorString();
    // The code stays the same whatever status CUPS last recorded; that status shows only in the
    // detail.
    return CupsError(codeOf(IoCode::UnexpectedNetworkError),
                     "the connection to the print server " + place.server +
                         " was lost while the report was sent",
                     detailOf(place, operation, cupsLastError(), raw ? raw : ""));
}

int codeForCupsStatus(int ippStatus) {
    return codeFor(static_cast<ipp_status_t>(ippStatus));
}

} // namespace quorin::cups
