/*
 * Forwards the request to the shared desktop opener and returns its answer unchanged.
 */
#include "visualizaspool.h"

#include "platform/shell/desktopopen.h"

namespace quorin {

std::optional<std::string> VisualizaSpool(std::uint64_t ownerWindow, std::string_view file) {
    return shell::DesktopOpen::instance().open(ownerWindow, file);
}

} // namespace quorin
