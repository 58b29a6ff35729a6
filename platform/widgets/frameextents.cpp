#include "frameextents.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace quorin {

namespace {

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

// A 32-bit property of a window, `count` values long, if it is set.
std::optional<std::vector<std::uint32_t>> cardinals(xcb_connection_t *connection,
                                                    xcb_window_t window, xcb_atom_t property,
                                                    xcb_atom_t type, std::uint32_t count) {
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, count), nullptr);
    std::optional<std::vector<std::uint32_t>> values;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= int(4 * count)) {
        const auto *data = static_cast<const std::uint32_t *>(xcb_get_property_value(reply));
        values.emplace(data, data + count);
    }
    std::free(reply);
    return values;
}

QMargins knownFrame(const QWidget &window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

} // namespace

QMargins frameExtentsBeforeShowing(QWidget &window) {
    auto *x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        window.winId(); // another platform knows its frame once the window exists
        return knownFrame(window);
    }
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};
    const xcb_atom_t check = atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (!cardinals(connection, screen->root, check, XCB_ATOM_WINDOW, 1))
        return {}; // no window manager: no frame

    const auto native = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = native;
    request.type = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection);

    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (const auto frame = cardinals(connection, native, extents, XCB_ATOM_CARDINAL, 4))
            return QMargins(int((*frame)[0]), int((*frame)[2]), int((*frame)[1]), int((*frame)[3]));
        if (waited.elapsed() >= FrameAnswerTimeoutMs)
            return knownFrame(window);
        QThread::msleep(2);
    }
}

namespace {

// Minimises its window once the window system has put it on the screen: a
// window manager takes a request to minimise only from a window it manages.
class MinimizeWhenShown : public QObject {
public:
    explicit MinimizeWhenShown(QWidget &window) : QObject(&window), m_window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Expose && m_window.windowHandle() &&
            m_window.windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            QWidget &window = m_window;
            QMetaObject::invokeMethod(
                &window,
                [&window] { window.setWindowState(window.windowState() | Qt::WindowMinimized); },
                Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QWidget &m_window;
};

} // namespace

void showMinimizedFirst(QWidget &window) {
    window.winId();
    if (QWindow *handle = window.windowHandle())
        handle->installEventFilter(new MinimizeWhenShown(window));
    window.show();
}

void placeOuter(QWidget &window, const QRect &outer, const QMargins &frame) {
    // The client area itself, placed where it is to stay: the window manager
    // puts the frame around it (static gravity), so the frame's outer corner
    // lands on outer's whatever the manager makes of other positions.
    window.setGeometry(outer.marginsRemoved(frame));
}

} // namespace quorin
