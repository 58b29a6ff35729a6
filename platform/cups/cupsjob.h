// CupsJob: one print job on a CUPS queue, fed as a byte stream.
//
// This is what writing to a shared printer \\SERVER\QUEUE becomes when the
// drive map does not name that share (and what a "CUPSn" port of the printer
// list leads to). One job, in three steps, each in its own place:
//   1. where the report goes, raw bytes or pages, is decided once for the
//      job from the destination's facts (outputdecision.h: classes by their
//      members, forwarding queues by the far queue, the rule of
//      queueoutput.h);
//   2. the document is sent (here):
//      - raw: the bytes go to the queue unchanged (CUPS_FORMAT_RAW, no
//        filters), streamed as one document while they come;
//      - pages: the bytes are collected in an unnamed temporary file (TMPDIR,
//        else /tmp; memory does not grow with the report), and close() draws
//        them as pages (platform/pages) in the queue's character set option
//        quorin-charset, its printer model quorin-pins (9 or 24), its
//        quorin-forms-per-sheet (how many short forms share a sheet,
//        platform/pages/reportdocument.h; 1 turns sharing off) and its default
//        media (the user's or the queue's media option first, then
//        media-default; A4 when none is named) into a second such file, sent
//        as the one application/pdf document, which CUPS turns into what the
//        printer takes;
//   3. the job is followed to its end (jobfollowing.h).
//
// The job carries the destination's options as lp sends them: those of the
// queue and of the user's lpoptions that cupsGetNamedDest gathers (copies,
// sides, media, number-up, page-ranges, job-hold-until, ...), less the
// values the printer's supported lists leave out (cupsCheckDestSupported),
// the queue's own description (printer-*, device-uri, ...) and this
// program's quorin-* options.
//
// An empty report makes no job: nothing is printed and nothing is said, as
// on a port.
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
// Failures are CupsError (cupserror.h), an EInOutError with Windows' codes
// for the network case and the cause in words after them, its detail naming
// the operation, the scheduler's address, the queue, the job, the IPP status
// and libcups' own text:
//   scheduler cannot be reached        53  "I/O error 53: the print server
//                                           localhost does not answer"
//   no such queue on that scheduler    67  "I/O error 67: the print server
//                                           localhost has no printer queue X"
//   the scheduler refuses us            5  "File access denied: the print
//                                           server localhost wants a user name
//                                           and password to print on the
//                                           queue X" (or "does not let USER
//                                           print", or "no password was given
//                                           ..., so the report was not sent")
//   the queue does not accept jobs     21  "I/O error 21: the printer queue X
//                                           does not accept jobs now"
//   the document cannot be sent        59  "I/O error 59: the connection to
//                                           the print server localhost was
//                                           lost while the report was sent"
//   any other refusal of the job       31  "I/O error 31: the print server
//                                           localhost refused the job for the
//                                           queue X (libcups' text)"
//   the temporary files cannot be written: the file codes ("Disk full", ...)
// and EPrinter for an unknown quorin-output or quorin-charset value of the
// queue, whatever it gets (queueoutput.h; "The option quorin-charset=latin9
// of the queue Laser is none of windows-1252, cp437, cp850, cp860"), and for
// a class or forwarding queue that cannot be judged (outputdecision.h).
//
// Once the document is sent, close() follows the job for a few seconds
// (jobfollowing.h) and raises JobFailure (an EPrinter), naming the queue,
// the job and the scheduler's own words, when the job was aborted,
// cancelled, stopped, held, completed with errors or left on a stopped
// queue.
//
// A job that is not finished (a failure before close(), abandon(), or
// destruction without close()) is cancelled: a copy that failed prints
// nothing.
#pragma once

#include "platform/pages/reportdocument.h"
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

    // What a job on the queue would get, found as a job finds it but without
    // creating one: its pages or its bytes, and the pages' character set and
    // media. Throws as the constructor does before it creates the job.
    struct Plan {
        bool pages = false;
        pages::RenderOptions options;
    };
    static Plan plan(std::string_view server, std::string_view queue);

private:
    void sendPages();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::cups
