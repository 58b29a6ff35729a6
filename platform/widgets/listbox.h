// TListBox: a list box of 8-bit texts (a QListWidget with one selection).
//
// Same byte-text rules as TComboBox (combobox.h): each item keeps its bytes,
// its display is their decoding by ansiToQString, and Strings(i) gives the
// bytes back; the list rules are those of StringsList (stringslist.h). The
// selected index is the list's current row.
#pragma once

#include "platform/widgets/stringslist.h"

#include <QListWidget>

namespace quorin {

class TListBox : public QListWidget, public StringsList {
    Q_OBJECT

public:
    explicit TListBox(QWidget *parent = nullptr);

    int Count() const override { return count(); }
    std::string Strings(int index) const override;
    std::string Items(int index) const { return Strings(index); }
    void Add(std::string_view text) override;
    void Clear() override;
    int ItemIndex() const override { return currentRow(); }
    void setItemIndex(int index) override;
};

} // namespace quorin
