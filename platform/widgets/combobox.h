// TComboBox: a drop-down list without free text (a QComboBox that is not
// editable) holding 8-bit texts.
//
// Entries are byte texts: each item keeps its bytes in its item data, and its
// display is those bytes decoded by ansiToQString (UTF-8 when valid, else
// Windows-1252). Strings(i), Items(i) and Text() give back the original bytes,
// so a device name read from the list is byte for byte the one added.
//
// The list rules are those of StringsList (stringslist.h): reading outside
// the list gives an empty text, selecting outside it leaves nothing selected,
// selecting the current index does nothing. Adding an entry never selects
// it (a new list selects nothing, unlike a plain QComboBox).
//
// Events:
//   OnChange  the user picked an entry (Qt's activated: a click in the open
//             list, or a key such as Up, Down, Home, End or a letter on the
//             closed list). Selections made by the program never run it.
//   OnEnter   the focus came into the list from another control of the same
//             window (Tab, a click, code). The focus coming back with the
//             window (after another window or a modal dialog closed) or from
//             the list's own popup is not entering.
// Both run as user events (eventhandler.h): a failure shows the error box.
//
// The open list is as wide as the control, whatever the entries: a long
// entry is cut short with "..." instead of widening the list across the
// screen.
#pragma once

#include "platform/widgets/eventhandler.h"
#include "platform/widgets/stringslist.h"

#include <QComboBox>

namespace quorin {

class TComboBox : public QComboBox, public StringsList {
    Q_OBJECT

public:
    explicit TComboBox(QWidget *parent = nullptr);

    int Count() const override { return count(); }
    std::string Strings(int index) const override;
    std::string Items(int index) const { return Strings(index); }
    void Add(std::string_view text) override;
    void Clear() override;
    int ItemIndex() const override { return currentIndex(); }
    void setItemIndex(int index) override;

    TNotifyEvent OnChange;
    TNotifyEvent OnEnter;

    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent *event) override;
};

} // namespace quorin
