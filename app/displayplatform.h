// Which window system the program talks to, decided before the application
// object exists, from the environment alone.
//
// The dialogs place themselves and their frames at designed positions, which
// only X11 honours, so the program always runs on X11 (Qt's "xcb" platform):
//   - DISPLAY set (not empty): "xcb", whatever QT_QPA_PLATFORM or
//     XDG_SESSION_TYPE say; on a Wayland desktop that is its Xwayland. Qt is
//     never left to pick a platform itself, so it never warns about a
//     "wayland" plugin it was told of and does not have;
//   - QT_QPA_PLATFORM "offscreen" or "minimal" (windows drawn in memory, for
//     tests and benches): honoured, with or without DISPLAY;
//   - otherwise there is no display to run on: one line on standard error
//     naming DISPLAY and WAYLAND_DISPLAY (noDisplayMessage), exit code 1.
//     WAYLAND_DISPLAY alone is not enough: the program needs X11.
#pragma once

#include <optional>
#include <string>

namespace quorin {

struct DisplayEnvironment {
    std::optional<std::string> display;        // DISPLAY
    std::optional<std::string> waylandDisplay; // WAYLAND_DISPLAY
    std::optional<std::string> qpaPlatform;    // QT_QPA_PLATFORM
};

DisplayEnvironment displayEnvironment(); // the process's own

// The Qt platform to run on; nullopt when there is no display.
std::optional<std::string> displayPlatform(const DisplayEnvironment &environment);

// The line (without its newline) said when there is no display.
std::string noDisplayMessage(const DisplayEnvironment &environment);

} // namespace quorin
