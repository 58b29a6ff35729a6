// quorin --diagnose: what the program sees, said for an administrator on
// standard output, without a display and without printing anything.
//
// In this order, each a heading and indented lines:
//   Drive map       the folder in use and where it comes from; every place
//                   the map may come from, in the order they are tried, with
//                   what is there ("in use", "hidden by the map in use",
//                   "not set", "no folder"); the map's warnings (a map that
//                   hides another, a map that cannot be read);
//   Drives          each drive: its map entry, its target and whether this
//                   user can enter it ("reachable", or the system's text);
//   Devices         each device name the map holds a link for (the built-in
//                   ones when it holds none): its target and whether this
//                   user can write to it;
//   Spool           the pointer file C:\QuoRin.txt (its Linux path, its line,
//                   or "absent"), the spool folder chosen, the report that
//                   would be printed (or "none"), or the error the job would
//                   show, with its detail;
//   Destinations    their source: C:\Printers.txt (its Linux path and its
//                   lines), else the CUPS scheduler (its address, its default
//                   queue, each queue with what it gets: "the report's bytes
//                   (raw)" or "pages, CHARSET, MEDIA"), or why it cannot be
//                   asked;
//   Viewer          the desktop entry that opens reports
//                   (text/x-quorin-report, as xdg-mime answers), its file and
//                   its Exec line, or that none is set.
// A failure in one part is said in that part and the next part follows; the
// exit code is 0 whenever the text could be written.
#pragma once

#include <ostream>

namespace quorin {

// Writes the diagnosis. Enters the spool folder (the process's current
// directory changes). Needs no application object; the viewer's part runs
// xdg-mime.
void writeDiagnosis(std::ostream &out);

// quorin --diagnose: the diagnosis on standard output; returns the exit code.
int runDiagnosis();

} // namespace quorin
