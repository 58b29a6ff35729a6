// Following a print job after its document is sent, so that no report is
// lost without a word.
//
// followJob() asks the scheduler for the job's state until the job has
// ended, for at most FollowLimit (nothing is shown meanwhile), and judges
// each answer (judge()):
//   - aborted or cancelled: failed;
//   - completed with no impressions and a printer message (a printer that
//     refused the document: "Unable to add document to print job."): failed;
//   - completed otherwise: printed;
//   - pending, held, processing or stopped: under way. A job still under way
//     when the time is up counts as queued, as on a paused Windows queue,
//     and so does a job whose state the scheduler no longer tells.
// A failed job raises EPrinter with a message naming the queue, the job and
// the scheduler's reason (failureMessage()):
//   "Printing on the queue Laser failed (job 12 aborted): Unable to add
//    document to print job."
// The reason is the printer's message when there is one, else the job's
// state reasons.
//
// The scheduler's answers, the clock and the pause between questions come
// from a JobWatch; tests put their own in front with
// ScopedOverride<JobWatch>.
#pragma once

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
};

enum class JobOutcome { UnderWay, Printed, Failed };

JobOutcome judge(const JobStatus &status);
std::string failureMessage(std::string_view queue, int jobId, const JobStatus &status);

class JobWatch {
public:
    virtual ~JobWatch() = default;
    // The job's state now; nullopt when the scheduler does not tell it.
    virtual std::optional<JobStatus> status(http_t *http, int jobId);
    virtual std::chrono::steady_clock::time_point now();
    virtual void pause(std::chrono::milliseconds length);
};

inline constexpr std::chrono::seconds FollowLimit{10};
inline constexpr std::chrono::milliseconds FollowInterval{200};

// Follows job `jobId` of `queue` on the connection `http`; throws EPrinter
// when the job failed.
void followJob(http_t *http, std::string_view queue, int jobId);

} // namespace quorin::cups
