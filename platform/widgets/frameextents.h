// The window manager's frame around a top-level window, known before the
// window is first shown, so that a form has its designed outer size and place
// from its first showing (the design gives outer sizes: frame included).
//
// frameExtentsBeforeShowing(window)
//   On X11 with a window manager that follows the EWMH (it announces itself
//   with _NET_SUPPORTING_WM_CHECK on the root window): the window's native
//   window is created (not mapped), _NET_REQUEST_FRAME_EXTENTS is sent, and
//   the frame the manager then sets in _NET_FRAME_EXTENTS on the window is
//   returned (left, top, right, bottom), in the window's logical pixels (the
//   manager's screen pixels divided by the device pixel ratio, so a form
//   scaled by QT_SCALE_FACTOR keeps its scaled outer bounds), waiting for it at most
//   FrameAnswerTimeoutMs. Without a window manager: none. On a platform other
//   than X11, and without an answer in time: the frame Qt knows once the
//   window exists.
//
// placeOuter(window, outer, frame)
//   Puts a top-level window whose frame is `frame` so that the frame's outer
//   rectangle is `outer`: the client area is `outer` less the frame, at the
//   place that puts the frame's top-left corner on outer's.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace quorin {

inline constexpr int FrameAnswerTimeoutMs = 250;

QMargins frameExtentsBeforeShowing(QWidget &window);

// showMinimizedFirst(window)
//   Shows a top-level window that has not been shown yet, then minimises it
//   as soon as the window system has put it on the screen (a window manager
//   takes the request to minimise only from a window it manages), so that
//   it stays off the screen while a task bar lists it. Without a window
//   manager the request goes nowhere and the window stays where it is.
void showMinimizedFirst(QWidget &window);
void placeOuter(QWidget &window, const QRect &outer, const QMargins &frame);

} // namespace quorin
