// quorin --view REPORT [--charset NAME] [--media NAME]: the report viewer
// (reportviewer.h), the program the desktop starts for a report (the
// package's desktop entry for text/x-quorin-report, Exec=quorin --view %f).
//
// The arguments are read in order up to a lone "--" (what follows is an
// operand). When one of them is "--view", the program shows the report
// instead of running its job; --help, --version and --render are answered
// first. Then:
//   REPORT           the first operand, a Linux path
//   --charset NAME   the character set of the bytes 0x80-0xFF
//                    (windows-1252, the default, cp437, cp850, cp860)
//   --media NAME     the page size (A4, the default, Letter, a PWG name, ...)
// Both also as --charset=NAME, --media=NAME, as for --render.
//
// Usage errors are said on standard error before any display is needed,
// "quorin: missing operand after '--view'" and the like followed by "Try
// 'quorin --help' for more information.", exit code 1. A report that cannot
// be read is shown in the error box (its EInOutError message, "File not
// found.") and the program ends with 1 once it is dismissed; otherwise it
// ends with 0 when the window is closed.
#pragma once

#include "platform/pages/reportdocument.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace quorin {

struct ViewRequest {
    std::string report;
    pages::RenderOptions options;
    // --charset was given; otherwise the viewer starts from the user's last
    // choice or the default queue's (app/viewersettings.h).
    bool charsetGiven = false;
};

// A usage error; what() is the text after "quorin: ".
class ViewUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request when the arguments ask for --view; none when they do not.
// Throws ViewUsageError.
std::optional<ViewRequest> viewRequest(int argc, const char *const *argv);

// Shows the viewer and runs the application's loop until it is closed;
// returns the exit code. Needs the application object, and no window may
// have been created before: the viewer's windows are of the X class
// "quorin-viewer" (instance and class), which the desktop entry names as
// StartupWMClass.
int runViewer(const ViewRequest &request);

} // namespace quorin
