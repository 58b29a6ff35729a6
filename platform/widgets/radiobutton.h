// TRadioButton: a radio button whose group is its parent widget.
//
// Qt's own auto-exclusivity is off; the control keeps the suite's rule
// itself, the same for the user and the program:
//   setChecked(true) on an unchecked button   unchecks every other
//                  TRadioButton with the same parent, checks this one, then
//                  runs OnClick
//   setChecked(true) on a checked button      does nothing, runs nothing
//   setChecked(false)                         unchecks, runs nothing
//   a user click (mouse, or Space on the focused button)
//                                             is a request to check it: the
//                  first case above, or nothing when it is checked already;
//                  a click never unchecks
// A check made in code runs OnClick inside the call, so the handler's
// exceptions reach the caller; for a user click they are shown in the error
// box (eventhandler.h). A group therefore holds one checked button at most,
// and possibly none. A click anywhere on the control counts.
#pragma once

#include "platform/widgets/eventhandler.h"

#include <QRadioButton>

namespace quorin {

class TRadioButton : public QRadioButton {
    Q_OBJECT

public:
    explicit TRadioButton(QWidget *parent = nullptr);
    TRadioButton(const QString &caption, QWidget *parent);

    bool Checked() const { return isChecked(); }
    // Hides QAbstractButton::setChecked so that code through this class keeps
    // the rules above.
    void setChecked(bool checked);

    TNotifyEvent OnClick;

protected:
    void nextCheckState() override;
    // The whole control takes the click, not only its circle and caption.
    bool hitButton(const QPoint &pos) const override;
};

} // namespace quorin
