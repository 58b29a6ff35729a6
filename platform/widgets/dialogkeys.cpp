/*
 * Enter clicks the focused push button if it is enabled.
 */
#include "dialogkeys.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace quorin {

bool takeDialogKey(QWidget &dialog, QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *button = qobject_cast<QPushButton *>(dialog.focusWidget());
            button && button->isEnabled())
            button->click();
        // Accepted even when nothing was clicked, so true means the key is used up, not that a
        // button ran.
        event->accept();
        return true;
    case Qt::Key_Escape:
        event->accept();
        return true;
    default:
        return false;
    }
}

} // namespace quorin
