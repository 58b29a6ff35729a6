/*
 * Keeps the buttons of one parent exclusive: user clicks arrive through nextCheckState and join
 * program calls in setChecked, which clears the siblings, checks this button and runs OnClick.
 */
#include "platform/widgets/radiobutton.h"

namespace quorin {

TRadioButton::TRadioButton(QWidget *parent) : TRadioButton(QString(), parent) {}

TRadioButton::TRadioButton(const QString &caption, QWidget *parent)
    : QRadioButton(caption, parent) {
    setAutoExclusive(false);
}

void TRadioButton::setChecked(bool checked) {
    if (!checked) {
        QAbstractButton::setChecked(false);
        return;
    }
    if (isChecked())
        return;
    if (QWidget *group = parentWidget()) {
        for (TRadioButton *sibling :
             group->findChildren<TRadioButton *>(Qt::FindDirectChildrenOnly)) {
            // Siblings are cleared through the base class, and their OnClick does not run.
            if (sibling != this)
                sibling->QAbstractButton::setChecked(false);
        }
    }
    QAbstractButton::setChecked(true);
    if (OnClick)
        OnClick();
}

bool TRadioButton::hitButton(const QPoint &pos) const {
    return rect().contains(pos);
}

// Called by QAbstractButton::click() for the user's click or Space.
void TRadioButton::nextCheckState() {
    // A handler's exception is caught here because it must not pass through Qt's event delivery.
    try {
        setChecked(true);
    } catch (const std::exception &e) {
        Application::showException(e);
    }
}

} // namespace quorin
