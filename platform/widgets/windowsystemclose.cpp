/*
 * Turns a window manager's close message for one window into a queued call of the callback. The
 * constructor interns the two atoms and then installs the object as a native event filter; from
 * there control arrives through that filter, which compares each client message with the stored
 * atoms and the window's id.
 */
#include "windowsystemclose.h"

#include <QApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace quorin {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    // A failed request gives no reply and reads as XCB_ATOM_NONE.
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace

WindowSystemClose::WindowSystemClose(QWidget &window, std::function<void()> onClose)
    : m_window(&window), m_onClose(std::move(onClose)) {
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    m_protocols = atom(x11->connection(), "WM_PROTOCOLS");
    m_deleteWindow = atom(x11->connection(), "WM_DELETE_WINDOW");
    qApp->installNativeEventFilter(this);
}

WindowSystemClose::~WindowSystemClose() {
    // qApp is null once the application object is gone.
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool WindowSystemClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client, as close requests are: 0xA1 masks to
    // 0x21, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    // winId() would create a missing native window, so the created flag is tested first.
    if (client->format != 32 || client->type != m_protocols ||
        client->data.data32[0] != m_deleteWindow ||
        !m_window->testAttribute(Qt::WA_WState_Created) ||
        client->window != static_cast<xcb_window_t>(m_window->winId()))
        return false;
    if (QApplication::activeModalWidget())
        return false; // held back while a modal window is open
    // The window is the call's context, so destroying it first drops the call.
    QMetaObject::invokeMethod(
        m_window.data(),
        [onClose = m_onClose] {
            if (onClose)
                onClose();
        },
        Qt::QueuedConnection);
    return true;
}

} // namespace quorin
