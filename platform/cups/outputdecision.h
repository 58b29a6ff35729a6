// Where one job's report goes, raw bytes or pages, decided once per job
// before anything is sent (cupsjob.h sends, jobfollowing.h follows). The
// facts of the destination are gathered here, once, and judged by the rule
// of queueoutput.h:
//   - the destination's own quorin-output (lpoptions, its own or the
//     system's) decides first, for a class too;
//   - a class is judged by its members (member-names): when all of them
//     take the same output that is the class's (a class whose members the
//     scheduler does not tell raises CupsError); when they differ, CUPS may
//     print a job on either, so the job is refused with EPrinter:
//       "The class Office has members that take different output (Matrix:
//        raw, Laser: pages): set quorin-output=raw or quorin-output=pages for
//        the class with lpoptions -p Office -o quorin-output=..."
//   - a queue without a printer description that forwards to another
//     scheduler or an IPP printer (its device URI ipp:// or ipps://, CUPS'
//     "Remote Printer") is judged by the far end's own description: its
//     make and model, the formats it takes and, for a CUPS queue
//     (/printers/NAME), its printer description, asked within
//     RemoteQuestionLimit; any other far end is the printer itself
//     (QueueFacts::printerItself: a driverless printer gets pages). When
//     the far end does not answer, the job is refused with EPrinter naming
//     quorin-output:
//       "The queue Fwd forwards to ipp://printsrv/printers/Laser, which does
//        not answer: set quorin-output=raw or quorin-output=pages for the
//        queue with lpoptions -p Fwd -o quorin-output=..."
//   - any other queue by its own facts.
#pragma once

#include "platform/cups/cupserror.h"
#include "platform/cups/queueoutput.h"

#include <cups/cups.h>

#include <chrono>
#include <optional>
#include <string>

namespace quorin::cups {

inline constexpr std::chrono::milliseconds RemoteQuestionLimit{5000};

// The facts of a queue of the scheduler on `http`, as libcups tells them
// (`place` names it in errors). Its printer description is asked for twice
// at most: a queue without one is told by 404 Not Found, and a description
// that cannot be read raises CupsError rather than being taken for none
// (a driverless queue would then get the report's raw bytes).
QueueFacts localFacts(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, const JobPlace &place);

// The facts of the printer or queue at `uri` (ipp:// or ipps://), asked of
// the far end; nullopt when it does not answer within RemoteQuestionLimit
// or its printer description cannot be read.
std::optional<QueueFacts> remoteFacts(const std::string &uri);

// The output for a job on `dest`.
QueueOutput decideOutput(http_t *http, cups_dest_t *dest, cups_dinfo_t *info,
                         const JobPlace &place);

} // namespace quorin::cups
