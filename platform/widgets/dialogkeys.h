// The keys of the suite's dialogs, which have neither a default nor a cancel
// button: Escape does nothing, and Enter presses a push button only when that
// button has the focus. A dialog's keyPressEvent hands each key here first.
#pragma once

class QKeyEvent;
class QWidget;

namespace quorin {

// True when the key was Enter or Escape and has been dealt with.
bool takeDialogKey(QWidget &dialog, QKeyEvent *event);

} // namespace quorin
