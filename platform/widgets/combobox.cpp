/*
 * Keeps each entry twice in the Qt item: decoded text for display, and the raw bytes under
 * Qt::UserRole, which Strings reads back. User picks and focus changes go through runUserHandler,
 * so a std::exception from a handler ends in the error box.
 */
#include "platform/widgets/combobox.h"

#include "platform/rtl/exceptions.h"
#include "platform/widgets/ansitext.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QSignalBlocker>

#include <climits>

namespace quorin {

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent) {
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::activated, this, [this](int) { runUserHandler(OnChange); });
}

std::string TComboBox::Strings(int index) const {
    if (index < 0 || index >= count())
        return {};
    const QByteArray bytes = itemData(index, Qt::UserRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TComboBox::Add(std::string_view text) {
    if (count() == INT_MAX)
        throw EStringListError(InsertLineError);
    // QComboBox selects the first entry added to an empty list; an added
    // entry is never selected here.
    const int selected = currentIndex();
    // Adding to an empty list moves the index from -1 to 0 and the lines below put it back;
    // blocked signals keep listeners from seeing either change.
    const QSignalBlocker quiet(this);
    addItem(ansiToQString(text), QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (currentIndex() != selected)
        setCurrentIndex(selected);
}

void TComboBox::Clear() {
    clear();
}

void TComboBox::setItemIndex(int index) {
    if (index == currentIndex())
        return;
    // With 3 entries, 3 or -5 becomes -1, which clears the selection.
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
}

void TComboBox::showPopup() {
    view()->setTextElideMode(Qt::ElideRight);
    QComboBox::showPopup();
    QWidget *popup = view()->window();
    // The popup has its final size only after the base call, so it is narrowed here, keeping its
    // vertical place.
    if (popup != window() && popup->width() > width())
        popup->setGeometry(mapToGlobal(QPoint(0, 0)).x(), popup->y(), width(), popup->height());
}

void TComboBox::focusInEvent(QFocusEvent *event) {
    QComboBox::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        runUserHandler(OnEnter);
}

} // namespace quorin
