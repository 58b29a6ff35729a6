// VisualizaSpool: the spool file shown in the desktop's viewer.
//
// Hands the bare file name to the desktop's opener (platform/shell/
// desktopopen.h: xdg-open, detached, no shell), which runs in the current
// directory, the spool directory, and so finds the file there. Returns at
// once; the outcome is not looked at and nothing is raised.
#pragma once

#include <cstdint>
#include <string_view>

namespace quorin {

// `ownerWindow`: the asking dialog's window id, 0 for none.
void VisualizaSpool(std::uint64_t ownerWindow, std::string_view file);

} // namespace quorin
