#include "jobfollowing.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"

#include <cups/cups.h>

#include <thread>

namespace quorin::cups {

JobOutcome judge(const JobStatus &status) {
    switch (static_cast<ipp_jstate_t>(status.state)) {
    case IPP_JSTATE_ABORTED:
    case IPP_JSTATE_CANCELED:
        return JobOutcome::Failed;
    case IPP_JSTATE_COMPLETED:
        return status.impressions == 0 && !status.printerMessage.empty() ? JobOutcome::Failed
                                                                         : JobOutcome::Printed;
    default:
        return JobOutcome::UnderWay;
    }
}

std::string failureMessage(std::string_view queue, int jobId, const JobStatus &status) {
    const char *state = status.state == IPP_JSTATE_ABORTED    ? "aborted"
                        : status.state == IPP_JSTATE_CANCELED ? "cancelled"
                                                              : "completed";
    std::string reason = !status.printerMessage.empty() ? status.printerMessage : status.reasons;
    if (reason.empty())
        reason = "no reason given";
    return "Printing on the queue " + std::string(queue) + " failed (job " + std::to_string(jobId) +
           " " + state + "): " + reason;
}

std::optional<JobStatus> JobWatch::status(http_t *http, int jobId) {
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons",
                                         "job-impressions-completed", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    ipp_t *response = cupsDoRequest(http, request, "/");
    if (!response)
        return std::nullopt;
    std::optional<JobStatus> result;
    if (ipp_attribute_t *state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        JobStatus s;
        s.state = ippGetInteger(state, 0);
        if (ipp_attribute_t *a =
                ippFindAttribute(response, "job-impressions-completed", IPP_TAG_INTEGER))
            s.impressions = ippGetInteger(a, 0);
        if (ipp_attribute_t *a =
                ippFindAttribute(response, "job-printer-state-message", IPP_TAG_TEXT))
            s.printerMessage = ippGetString(a, 0, nullptr);
        if (ipp_attribute_t *a = ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD))
            for (int i = 0; i < ippGetCount(a); ++i) {
                if (!s.reasons.empty())
                    s.reasons += ", ";
                s.reasons += ippGetString(a, i, nullptr);
            }
        result = std::move(s);
    }
    ippDelete(response);
    return result;
}

std::chrono::steady_clock::time_point JobWatch::now() {
    return std::chrono::steady_clock::now();
}

void JobWatch::pause(std::chrono::milliseconds length) {
    std::this_thread::sleep_for(length);
}

void followJob(http_t *http, std::string_view queue, int jobId) {
    static JobWatch real;
    JobWatch &watch = ScopedOverride<JobWatch>::inUse(real);
    const auto deadline = watch.now() + FollowLimit;
    for (;;) {
        const std::optional<JobStatus> status = watch.status(http, jobId);
        if (!status)
            return;
        switch (judge(*status)) {
        case JobOutcome::Failed:
            throw EPrinter(failureMessage(queue, jobId, *status));
        case JobOutcome::Printed:
            return;
        case JobOutcome::UnderWay:
            break;
        }
        const auto now = watch.now();
        if (now >= deadline)
            return;
        watch.pause(std::min(
            FollowInterval, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)));
    }
}

} // namespace quorin::cups
