// CupsJob: one raw print job on a CUPS queue, fed as a byte stream.
//
// This is what writing to a shared printer \\SERVER\QUEUE becomes when the
// drive map does not name that share. The bytes go to the queue unchanged
// (CUPS_FORMAT_RAW, no filters), as one job with one document.
//
//   CupsJob job("localhost", "Q", "TmpA.IMP");   // connects, creates the job
//   job.write(bytes); ...                        // streams the document
//   job.close();                                 // ends it: the job prints
//
// It is an output channel's target (platform/rtl/outputtarget.h): bytes go in
// as the channel hands them over, never one request per line.
//
// SERVER is resolved by isDefaultScheduler() (scheduler.h): the default
// scheduler (CUPS_SERVER honoured, a local socket included), else a
// connection to that host on libcups' IPP port (IPP_PORT honoured).
//
// Failures are EInOutError, as for a device that cannot be opened or
// written, with Windows' codes for the network case:
//   scheduler cannot be reached                       53  "I/O error 53"
//                                                         (network path not found)
//   no such queue on that scheduler                   67  "I/O error 67"
//                                                         (network name not found)
//   the scheduler refuses us (forbidden, not
//   authorised, authentication needed)                 5  "File access denied"
//   the queue does not accept jobs now                21  "I/O error 21"
//                                                         (device not ready)
//   the document cannot be sent or ended              59  "I/O error 59"
//                                                         (unexpected network error)
//   any other refusal of the job                      31  "I/O error 31"
//
// Once the document is sent, close() follows the job for a few seconds
// (jobfollowing.h) and raises EPrinter, naming the queue and the scheduler's
// reason, when the job was aborted, cancelled or refused by the printer.
//
// A job that is not finished (a failure before close(), abandon(), or
// destruction without close()) is cancelled: a copy that failed prints
// nothing.
#pragma once

#include "platform/rtl/outputtarget.h"

#include <memory>
#include <string_view>

namespace quorin::cups {

class CupsJob : public OutputTarget {
public:
    // Connects, checks the queue and starts the job and its document.
    CupsJob(std::string_view server, std::string_view queue, std::string_view title);
    ~CupsJob() override;
    CupsJob(const CupsJob &) = delete;
    CupsJob &operator=(const CupsJob &) = delete;

    // Sends bytes of the document; throws EInOutError 59 when they cannot go.
    void write(std::string_view bytes) override;
    // Ends the document and so the job; throws EInOutError on a refusal,
    // EPrinter when the job then fails (jobfollowing.h).
    void close() override;
    // Cancels the job, if any; reports nothing.
    void abandon() noexcept override;
    bool characterDevice() const noexcept override { return false; }

    int jobId() const noexcept;

    // Maps an IPP status of the scheduler onto the codes above.
    static int codeForStatus(int ippStatus);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::cups
