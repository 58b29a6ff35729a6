// VisualizaSpool: the spool file shown in the desktop's viewer.
//
// Hands the bare file name to the desktop's opener (platform/shell/
// desktopopen.h), which decides whether anything can open it, starts the
// viewer detached in the current directory, the spool directory, so that it
// finds the file there, and returns at once: the program never waits for
// the viewer. Nothing is raised. When nothing can open the file it returns
// why, and the job tells the user in a box (a departure: the program says
// what the Windows shell says with its own message there).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

// `ownerWindow`: the asking dialog's window id, 0 for none.
std::optional<std::string> VisualizaSpool(std::uint64_t ownerWindow, std::string_view file);

} // namespace quorin
