#include "frameextents.h"

#include "x11.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quorin {

namespace {

QMargins knownFrame(const QWidget &window) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

// The window manager gives its frame in screen pixels; the window's geometry
// is in Qt's logical pixels, which differ when the user scales the
// application (QT_SCALE_FACTOR): the frame is taken to those units.
QMargins inLogicalPixels(const QWidget &window, const QMargins &screenPixels) {
    const QWindow *handle = window.windowHandle();
    const qreal ratio = handle ? handle->devicePixelRatio() : window.devicePixelRatioF();
    if (ratio <= 0 || qFuzzyCompare(ratio, 1.0))
        return screenPixels;
    const auto logical = [ratio](int pixels) { return int(std::lround(pixels / ratio)); };
    return QMargins(logical(screenPixels.left()), logical(screenPixels.top()),
                    logical(screenPixels.right()), logical(screenPixels.bottom()));
}

} // namespace

QMargins frameExtentsBeforeShowing(QWidget &window) {
    xcb_connection_t *connection = x11::connection();
    if (!connection) {
        window.winId(); // another platform knows its frame once the window exists
        return knownFrame(window);
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return {};
    const xcb_atom_t check = x11::atom(connection, "_NET_SUPPORTING_WM_CHECK");
    if (!x11::cardinals(connection, screen->root, check, XCB_ATOM_WINDOW, 1))
        return {}; // no window manager: no frame

    const auto native = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t extents = x11::atom(connection, "_NET_FRAME_EXTENTS");
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = native;
    request.type = x11::atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&request));
    xcb_flush(connection);

    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (const auto frame = x11::cardinals(connection, native, extents, XCB_ATOM_CARDINAL, 4))
            return inLogicalPixels(window, QMargins(int((*frame)[0]), int((*frame)[2]),
                                                    int((*frame)[1]), int((*frame)[3])));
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
