#include "windowsystemclose.h"

#include "x11.h"

#include <QApplication>
#include <QWidget>

namespace quorin {

WindowSystemClose::WindowSystemClose(QWidget &window, std::function<void()> onClose)
    : m_window(&window), m_onClose(std::move(onClose)) {
    xcb_connection_t *connection = x11::connection();
    if (!connection)
        return;
    m_protocols = x11::atom(connection, "WM_PROTOCOLS");
    m_deleteWindow = x11::atom(connection, "WM_DELETE_WINDOW");
    qApp->installNativeEventFilter(this);
}

WindowSystemClose::~WindowSystemClose() {
    if (qApp)
        qApp->removeNativeEventFilter(this);
}

bool WindowSystemClose::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) {
    if (eventType != "xcb_generic_event_t" || !m_window)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
    if (client->format != 32 || client->type != m_protocols ||
        client->data.data32[0] != m_deleteWindow ||
        !m_window->testAttribute(Qt::WA_WState_Created) ||
        client->window != static_cast<xcb_window_t>(m_window->winId()))
        return false;
    if (QApplication::activeModalWidget())
        return false; // held back while a modal window is open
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
