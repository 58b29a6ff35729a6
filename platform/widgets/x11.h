// The X11 connection the application runs on, and the few things the
// window helpers ask of it (frameextents.h, windowsystemclose.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace quorin::x11 {

// The application's connection, or nullptr when it does not run on X11.
xcb_connection_t *connection();
// The atom of `name` (interned on first use).
xcb_atom_t atom(xcb_connection_t *connection, const char *name);
// A 32-bit property of a window, `count` values of `type`, when it is set.
std::optional<std::vector<std::uint32_t>> cardinals(xcb_connection_t *connection,
                                                    xcb_window_t window, xcb_atom_t property,
                                                    xcb_atom_t type, std::uint32_t count);

} // namespace quorin::x11
