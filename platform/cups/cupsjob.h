// CupsJob: one print job on a CUPS queue, fed as a byte stream.
//
// This is what writing to a shared printer \\SERVER\QUEUE becomes when the
// drive map does not name that share (and what a "CUPSn" port of the printer
// list leads to). What the queue gets follows the rule of queueoutput.h:
//   - raw: the bytes go to the queue unchanged (CUPS_FORMAT_RAW, no
//     filters), streamed as one document while they come;
//   - pages: the bytes are collected in an unnamed temporary file (TMPDIR,
//     else /tmp; memory does not grow with the report), and close() draws
//     them as pages (platform/pages) in the queue's character set option
//     quorin-charset, its default media (media-default; A4 when the queue
//     names none) and its quorin-forms-per-sheet (how many short forms share
//     a sheet, platform/pages/reportdocument.h; 1 turns sharing off) into a
//     second such file, sent as the one application/pdf
//     document, which CUPS turns into what the printer takes.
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
//   the temporary files cannot be written             the file codes ("Disk full", ...)
// and EPrinter for an unknown quorin-output or quorin-charset value of the
// queue (queueoutput.h; "The option quorin-charset=latin9 of the queue Laser
// is none of windows-1252, cp437, cp850, cp860").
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
    // True when the queue gets pages rather than the bytes.
    bool pages() const noexcept;

    // Maps an IPP status of the scheduler onto the codes above.
    static int codeForStatus(int ippStatus);

private:
    void sendPages();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::cups
