/*
 * Keeps each text twice in its list item: decoded for display and as the original bytes under
 * Qt::UserRole. Strings reads the bytes back, so what Add received comes out unchanged even where
 * decoding would lose something.
 */
#include "platform/widgets/listbox.h"

#include "platform/rtl/exceptions.h"
#include "platform/widgets/ansitext.h"

#include <climits>

namespace quorin {

TListBox::TListBox(QWidget *parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
}

std::string TListBox::Strings(int index) const {
    // An index outside the list gives an empty string.
    if (index < 0 || index >= count())
        return {};
    const QByteArray bytes = item(index)->data(Qt::UserRole).toByteArray();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void TListBox::Add(std::string_view text) {
    if (count() == INT_MAX)
        throw EStringListError(InsertLineError);
    auto *entry = new QListWidgetItem(ansiToQString(text));
    entry->setData(Qt::UserRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    addItem(entry);
}

void TListBox::Clear() {
    clear();
}

void TListBox::setItemIndex(int index) {
    if (index == currentRow())
        return;
    // Any index outside the list becomes -1, which leaves no current row.
    setCurrentRow(index >= 0 && index < count() ? index : -1);
}

} // namespace quorin
