// WindowSystemClose: a window manager's close command for one top-level
// window (WM_DELETE_WINDOW on X11), seen as it arrives from the window system.
//
// Qt drops such a request, without a trace, for a window it counts as blocked
// by a modal window, a state it keeps for each window. For a main form whose
// closing must end the program, a dropped close leaves the program running
// for good. The watch takes the request itself: when no modal window is open
// at that moment, `onClose` runs (queued, on the user interface thread) and
// Qt does not see the request; while a modal window is open the request is
// left to Qt, which holds it back as it should.
//
// Installed for the lifetime of the object; on a platform other than X11 it
// does nothing (Qt's own handling stays).
#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>

#include <functional>

class QWidget;

namespace quorin {

class WindowSystemClose : public QAbstractNativeEventFilter {
public:
    WindowSystemClose(QWidget &window, std::function<void()> onClose);
    ~WindowSystemClose() override;
    WindowSystemClose(const WindowSystemClose &) = delete;
    WindowSystemClose &operator=(const WindowSystemClose &) = delete;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_onClose;
    unsigned m_protocols = 0, m_deleteWindow = 0; // the X11 atoms
};

} // namespace quorin
