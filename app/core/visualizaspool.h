// VisualizaSpool: the spool file shown in the desktop's viewer.
//
// Hands the bare file name to the desktop's opener (platform/shell/
// desktopopen.h: xdg-open, detached, no shell), which runs in the current
// directory, the spool directory, and so finds the file there. Returns once
// the opener has started a viewer or given up (at most DesktopOpen's
// VerdictWaitMs); nothing is raised. When nothing can open the file it
// returns why, and the job tells the user in a box (a departure: the
// program says what the Windows shell says with its own message there).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

// `ownerWindow`: the asking dialog's window id, 0 for none.
std::optional<std::string> VisualizaSpool(std::uint64_t ownerWindow, std::string_view file);

} // namespace quorin
