// quorin --view REPORT [--charset NAME] [--media NAME]: the report viewer
// (reportviewer.h), the program the desktop starts for a report (the
// package's desktop entry for text/x-quorin-report, Exec=quorin --view %f).
//
// The command line (commandline.h) gives:
//   REPORT           the one operand, a Linux path
//   --charset NAME   the character set of the bytes 0x80-0xFF
//                    (windows-1252, the default, cp437, cp850, cp860)
//   --media NAME     the page size (A4, the default, Letter, a PWG name, ...)
//   --pins N         the printer the report was written for, 9 or 24 pins
//                    (24, the default)
//
// Usage errors are the command line's, said before any display is needed.
// A report that cannot
// be read is shown in the error box (its EInOutError message, "File not
// found.") and the program ends with 1 once it is dismissed; otherwise it
// ends with 0 when the window is closed.
#pragma once

#include "app/commandline.h"
#include "platform/pages/reportdocument.h"

#include <string>

namespace quorin {

struct ViewRequest {
    std::string report;
    pages::RenderOptions options;
    // --charset was given; otherwise the viewer starts from the user's last
    // choice or the default queue's (app/viewersettings.h).
    bool charsetGiven = false;
};

// The request of a command line of mode View.
ViewRequest viewRequest(const CommandLine &line);

// Shows the viewer and runs the application's loop until it is closed;
// returns the exit code. Needs the application object, and no window may
// have been created before: the viewer's windows are of the X class
// "quorin-viewer" (instance and class), which the desktop entry names as
// StartupWMClass.
int runViewer(const ViewRequest &request);

} // namespace quorin
