#include "visualizaspool.h"

#include "platform/shell/desktopopen.h"

namespace quorin {

void VisualizaSpool(std::uint64_t ownerWindow, std::string_view file) {
    shell::DesktopOpen::instance().open(ownerWindow, file);
}

} // namespace quorin
