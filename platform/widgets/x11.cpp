/*
 * Wraps the XCB requests used by window code. Each helper waits for its reply, copies out what it
 * needs and frees the reply before returning.
 */
#include "x11.h"

#include <QGuiApplication>

#include <cstdlib>
#include <cstring>

namespace quorin::x11 {

xcb_connection_t *connection() {
    // qApp is tested first, so asking before the application exists gives nullptr too.
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

std::optional<std::vector<std::uint32_t>> cardinals(xcb_connection_t *connection,
                                                    xcb_window_t window, xcb_atom_t property,
                                                    xcb_atom_t type, std::uint32_t count) {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr);
    std::optional<std::vector<std::uint32_t>> values;
    // The length is in bytes while count is in 32-bit values: 4 values need 16 bytes. An unset
    // property replies with format 0, and one of another type with no value bytes, so both give
    // nullopt.
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= int(4 * count)) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values.emplace(data, data + count);
    }
    std::free(reply);
    return values;
}

} // namespace quorin::x11
