// Following a print job after its document is sent, so that no report is
// lost without a word.
//
// followJob() asks the scheduler for the job's state and its queue's state
// until the job has ended, for at most FollowLimit (nothing is shown
// meanwhile), and judges each answer (judge()):
//   - aborted or cancelled: failed;
//   - completed with the reason job-completed-with-errors,
//     document-format-error or document-unprintable-error: failed;
//   - completed with no impressions and a printer message (a printer that
//     refused the document: "Unable to add document to print job."): failed;
//   - completed otherwise: printed (a printer message beside printed
//     impressions is the backend's news, not a failure);
//   - stopped (processing-stopped), or held for another reason than the
//     job-hold-until that the user's or the queue's options ask for (the
//     reason job-hold-until-specified): failed;
//   - pending or processing on a queue that is stopped (printer-state
//     stopped, or the job's reason printer-stopped): failed;
//   - pending, processing, or held as asked: under way. A job still under
//     way when the time is up counts as queued, as on a paused Windows
//     queue, and so does a job whose state the scheduler no longer tells.
// A failed job that has not ended (stopped, held, waiting on a stopped
// queue) is cancelled, so that it does not print later unannounced, and
// raises JobFailure (an EPrinter) whose message names the queue, the job,
// what became of it and the scheduler's own words (failureMessage()):
//   "Printing on the queue Laser failed (job 12 aborted): Unable to add
//    document to print job."
//   "Printing on the queue Laser failed (job 12 stopped, now cancelled):
//    Filter failed"
// The words are the job's printer message when there is one, else the
// queue's printer-state-message, else the job's state reasons, else the
// queue's.
//
// The scheduler's answers, the clock, the pause between questions and the
// cancel come from a JobWatch; tests put their own in front with
// ScopedOverride<JobWatch>.
#pragma once

#include "platform/cups/cupserror.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

typedef struct _http_s http_t;

namespace quorin::cups {

struct JobStatus {
    int state = 0;              // ipp_jstate_t: 3 pending ... 9 completed
    int impressions = 0;        // job-impressions-completed
    std::string printerMessage; // job-printer-state-message
    std::string reasons;        // job-state-reasons, comma separated
    // The queue's state: ipp_pstate_t (3 idle, 4 processing, 5 stopped), 0
    // when not told; its printer-state-message and printer-state-reasons.
    int printerState = 0;
    std::string queueMessage;
    std::string queueReasons;
};

enum class JobOutcome { UnderWay, Printed, Failed };

JobOutcome judge(const JobStatus &status);
// True when a failed job with this status has not ended (and is cancelled).
bool stillInQueue(const JobStatus &status);
std::string failureMessage(std::string_view queue, int jobId, const JobStatus &status);
std::string failureDetail(const JobPlace &place, const JobStatus &status);

class JobWatch {
public:
    virtual ~JobWatch() = default;
    // The job's and its queue's state now; nullopt when the scheduler does
    // not tell the job's.
    virtual std::optional<JobStatus> status(http_t *http, std::string_view queue, int jobId);
    virtual void cancel(http_t *http, std::string_view queue, int jobId);
    virtual std::chrono::steady_clock::time_point now();
    virtual void pause(std::chrono::milliseconds length);
};

inline constexpr std::chrono::seconds FollowLimit{10};
// The pauses between questions: FirstFollowInterval, doubled after each
// question up to FollowInterval (25, 50, 100, 200, 200, ... ms), so that a
// job the printer takes at once (a raw queue, a printer at hand) is seen
// to end within tens of milliseconds, and a longer one costs five
// questions a second.
inline constexpr std::chrono::milliseconds FirstFollowInterval{25};
inline constexpr std::chrono::milliseconds FollowInterval{200};

// Follows the job `place.jobId` of `place.queue` on the connection `http`;
// throws JobFailure when the job failed.
void followJob(http_t *http, const JobPlace &place);

} // namespace quorin::cups
