/*
 * Polls the scheduler over IPP after a print job is sent, until the job has ended or the time is
 * up, and turns a failure into an exception. followJob() drives the loop: a JobWatch takes one
 * snapshot of the job and its queue, judge() sorts it into failed, printed or under way, and a
 * failure builds both of its texts from that same snapshot. Clock, pauses, questions and
 * cancelling go through the JobWatch in use, so the loop can run without a scheduler or real
 * waiting. The small helpers read IPP attributes and reason lists.
 */
#include "jobfollowing.h"

#include "platform/cups/jobfailure.h"
#include "platform/rtl/scopedoverride.h"

#include <cups/cups.h>

#include <thread>

namespace quorin::cups {

namespace {

// Compares whole items of a comma separated list, not substrings, so "printer-stopped-partly" does
// not count as "printer-stopped". In "none, printer-stopped" the first comma is at 4, so the next
// item starts at 5 and loses its leading blank before it is compared.
bool hasReason(std::string_view reasons, std::string_view reason) {
    std::size_t at = 0;
    // At the end of the text `at` may equal the size, where substr still gives an empty item; the
    // step past `end` then makes it size + 1 and ends the loop before substr could throw.
    while (at <= reasons.size()) {
        std::size_t end = reasons.find(',', at);
        if (end == std::string_view::npos)
            end = reasons.size();
        std::string_view item = reasons.substr(at, end - at);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        if (item == reason)
            return true;
        at = end + 1;
    }
    return false;
}

// The two signs come from different requests: printerState stays 0 when the queue's own question
// fails, and then the job's reason can still tell of the stopped queue.
bool queueStopped(const JobStatus &status) {
    return status.printerState == IPP_PSTATE_STOPPED ||
           hasReason(status.reasons, "printer-stopped");
}

// A reasons list that says something: "none" says nothing.
std::string telling(const std::string &reasons) {
    return reasons == "none" ? std::string() : reasons;
}

// The names are IPP's keywords, which differ from the libcups constants for held and stopped jobs.
// The switch has no default, so a value outside the enumeration falls through to "unknown".
const char *jobStateName(int state) {
    switch (static_cast<ipp_jstate_t>(state)) {
    case IPP_JSTATE_PENDING:
        return "pending";
    case IPP_JSTATE_HELD:
        return "pending-held";
    case IPP_JSTATE_PROCESSING:
        return "processing";
    case IPP_JSTATE_STOPPED:
        return "processing-stopped";
    case IPP_JSTATE_CANCELED:
        return "canceled";
    case IPP_JSTATE_ABORTED:
        return "aborted";
    case IPP_JSTATE_COMPLETED:
        return "completed";
    }
    return "unknown";
}

const char *printerStateName(int state) {
    switch (state) {
    case IPP_PSTATE_IDLE:
        return "idle";
    case IPP_PSTATE_PROCESSING:
        return "processing";
    case IPP_PSTATE_STOPPED:
        return "stopped";
    default:
        return "not told";
    }
}

// Joins the values with a comma and a blank, the form that hasReason() takes apart again. An
// attribute that is absent (null) gives an empty string.
std::string listOf(ipp_attribute_t *a) {
    std::string out;
    for (int i = 0; a && i < ippGetCount(a); ++i) {
        if (!out.empty())
            out += ", ";
        out += ippGetString(a, i, nullptr);
    }
    return out;
}

// IPP_TAG_ZERO matches an attribute of whatever value type. An absent attribute and an empty text
// both come back as "", so callers test with empty() alone.
std::string textOf(ipp_t *response, const char *name) {
    ipp_attribute_t *a = ippFindAttribute(response, name, IPP_TAG_ZERO);
    const char *text = a ? ippGetString(a, 0, nullptr) : nullptr;
    return text ? text : "";
}

} // namespace

// Works on the snapshot alone and asks nothing, so the same status gives the same verdict each
// time.
JobOutcome judge(const JobStatus &status) {
    switch (static_cast<ipp_jstate_t>(status.state)) {
    case IPP_JSTATE_ABORTED:
    case IPP_JSTATE_CANCELED:
    case IPP_JSTATE_STOPPED:
        return JobOutcome::Failed;
    case IPP_JSTATE_COMPLETED:
        if (hasReason(status.reasons, "job-completed-with-errors") ||
            hasReason(status.reasons, "document-format-error") ||
            hasReason(status.reasons, "document-unprintable-error"))
            return JobOutcome::Failed;
        // A count of 0 is also what a job has when the scheduler gave no count, so 0 alone is no
        // failure; the message must be there too. 0 impressions with a message is Failed, 3
        // impressions with the same message is Printed.
        return status.impressions == 0 && !status.printerMessage.empty() ? JobOutcome::Failed
                                                                         : JobOutcome::Printed;
    case IPP_JSTATE_HELD:
        // Held as the user's or the queue's job-hold-until asks: waiting.
        // Held for anything else (a login the scheduler wants, a policy):
        // it will not print by itself.
        if (!hasReason(status.reasons, "job-hold-until-specified"))
            return JobOutcome::Failed;
        // Even a hold that was asked for fails on a stopped queue, as the job could not print when
        // the hold ends.
        return queueStopped(status) ? JobOutcome::Failed : JobOutcome::UnderWay;
    case IPP_JSTATE_PENDING:
    case IPP_JSTATE_PROCESSING:
        return queueStopped(status) ? JobOutcome::Failed : JobOutcome::UnderWay;
    }
    // A state number outside the enumeration, such as the initial 0, gives no verdict: the job is
    // asked about again until the time is up.
    return JobOutcome::UnderWay;
}

// Names the three final states and negates them, so a stopped job counts as in the queue: IPP lets
// it resume. followJob() cancels by this test and failureMessage() words the outcome by it, so the
// two must keep using the same one.
bool stillInQueue(const JobStatus &status) {
    return status.state != IPP_JSTATE_ABORTED && status.state != IPP_JSTATE_CANCELED &&
           status.state != IPP_JSTATE_COMPLETED;
}

// Expects a status that judge() called Failed. The default wording relies on that: a pending or
// processing job fails only because its queue is stopped.
std::string failureMessage(std::string_view queue, int jobId, const JobStatus &status) {
    std::string what;
    switch (static_cast<ipp_jstate_t>(status.state)) {
    case IPP_JSTATE_ABORTED:
        what = "aborted";
        break;
    case IPP_JSTATE_CANCELED:
        what = "cancelled";
        break;
    case IPP_JSTATE_COMPLETED:
        // The substring "error" occurs in each of the three reasons that judge() fails a completed
        // job for. A job failed for its missing impressions has none of them as a rule and reads
        // "completed".
        what = status.reasons.find("error") != std::string::npos ? "completed with errors"
                                                                 : "completed";
        break;
    case IPP_JSTATE_STOPPED:
        what = "stopped";
        break;
    case IPP_JSTATE_HELD:
        what = queueStopped(status) ? "held on a stopped queue" : "held";
        break;
    default:
        what = "waiting on a stopped queue";
        break;
    }
    if (stillInQueue(status))
        what += ", now cancelled";
    std::string reason = status.printerMessage;
    if (reason.empty())
        reason = status.queueMessage;
    // telling() turns "none" into an empty string, so that it does not hide the queue's reasons:
    // with no messages, job reasons "none" and queue reasons "media-empty-error", the text ends in
    // "media-empty-error".
    if (reason.empty())
        reason = telling(status.reasons);
    if (reason.empty())
        reason = telling(status.queueReasons);
    if (reason.empty())
        reason = "no reason given";
    return "Printing on the queue " + std::string(queue) + " failed (job " + std::to_string(jobId) +
           " " + what + "): " + reason;
}

// Gives each field of the status, also those the message passed over, with the state numbers
// beside their names so that an unknown value can still be read.
std::string failureDetail(const JobPlace &place, const JobStatus &status) {
    auto orNone = [](const std::string &s) { return s.empty() ? std::string("none") : s; };
    std::string out = "follow job " + std::to_string(place.jobId) + " on the queue " + place.queue +
                      " at " + place.address + ": job-state " + std::to_string(status.state) +
                      " (" + jobStateName(status.state) + ")";
    out += ", job-state-reasons " + orNone(status.reasons);
    out += ", job-impressions-completed " + std::to_string(status.impressions);
    out += ", job-printer-state-message \"" + status.printerMessage + "\"";
    out += ", printer-state " + std::to_string(status.printerState) + " (" +
           printerStateName(status.printerState) + ")";
    out += ", printer-state-message \"" + status.queueMessage + "\"";
    out += ", printer-state-reasons " + orNone(status.queueReasons);
    return out;
}

// Asks two questions on the same connection. The job's answer is required; the queue's only adds
// to it, and when it fails the queue fields keep their initial values.
std::optional<JobStatus> JobWatch::status(http_t *http, std::string_view queue, int jobId) {
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    // The URI names the job within the scheduler that `http` is connected to; it does not choose
    // the host that is asked.
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    static const char *const wanted[] = {"job-state", "job-state-reasons",
                                         "job-impressions-completed", "job-printer-state-message"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(wanted)), nullptr, wanted);
    // cupsDoRequest frees the request whether or not it succeeds, so only the response is deleted
    // here.
    ipp_t *response = cupsDoRequest(http, request, "/");
    if (!response)
        return std::nullopt;
    std::optional<JobStatus> result;
    // A refused request can still bring a response, one with an error status. The presence of
    // job-state decides whether the job was told, and without it the result stays empty.
    if (ipp_attribute_t *state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM)) {
        JobStatus s;
        s.state = ippGetInteger(state, 0);
        if (ipp_attribute_t *a =
                ippFindAttribute(response, "job-impressions-completed", IPP_TAG_INTEGER))
            s.impressions = ippGetInteger(a, 0);
        s.printerMessage = textOf(response, "job-printer-state-message");
        s.reasons = listOf(ippFindAttribute(response, "job-state-reasons", IPP_TAG_KEYWORD));
        result = std::move(s);
    }
    ippDelete(response);
    if (!result)
        return result;

    // The queue's own state: a job waits quietly on a stopped queue.
    request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const std::string printerUri = "ipp://localhost/printers/" + std::string(queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri.c_str());
    static const char *const printerWanted[] = {"printer-state", "printer-state-message",
                                                "printer-state-reasons"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(printerWanted)), nullptr, printerWanted);
    if ((response = cupsDoRequest(http, request, "/")) != nullptr) {
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-state", IPP_TAG_ENUM))
            result->printerState = ippGetInteger(a, 0);
        result->queueMessage = textOf(response, "printer-state-message");
        result->queueReasons =
            listOf(ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD));
        ippDelete(response);
    }
    return result;
}

void JobWatch::cancel(http_t *http, std::string_view queue, int jobId) {
    // The queue name is copied because a string_view need not end in a null character. The last
    // argument 0 cancels the job without purging it.
    cupsCancelJob2(http, std::string(queue).c_str(), jobId, 0);
}

std::chrono::steady_clock::time_point JobWatch::now() {
    // The steady clock does not jump when the system time is set, so the deadline in followJob()
    // holds.
    return std::chrono::steady_clock::now();
}

void JobWatch::pause(std::chrono::milliseconds length) {
    std::this_thread::sleep_for(length);
}

void followJob(http_t *http, const JobPlace &place) {
    static JobWatch real;
    JobWatch &watch = ScopedOverride<JobWatch>::inUse(real);
    const auto deadline = watch.now() + FollowLimit;
    std::chrono::milliseconds interval = FirstFollowInterval;
    for (;;) {
        const std::optional<JobStatus> status = watch.status(http, place.queue, place.jobId);
        if (!status)
            return;
        switch (judge(*status)) {
        case JobOutcome::Failed:
            // The cancel comes before the throw, which leaves the function. The texts use the
            // status from before it, so they tell the state that made the job fail, not
            // "canceled".
            if (stillInQueue(*status))
                watch.cancel(http, place.queue, place.jobId);
            throw JobFailure(failureMessage(place.queue, place.jobId, *status),
                             failureDetail(place, *status));
        case JobOutcome::Printed:
            return;
        case JobOutcome::UnderWay:
            break;
        }
        const auto now = watch.now();
        // The time is checked after the answer was judged, so at least one question is asked and a
        // failure seen in the last answer is still raised.
        if (now >= deadline)
            return;
        // The pause is cut to the time left, and one more question follows it. If questions took
        // no time, pauses of 25, 50 and 100 ms and 49 of 200 ms would make 9975 ms, and the next
        // would be cut to 25 ms.
        watch.pause(std::min(
            interval, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now)));
        interval = std::min(interval * 2, FollowInterval);
    }
}

} // namespace quorin::cups
