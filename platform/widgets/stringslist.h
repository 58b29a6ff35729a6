// StringsList: an ordered list of 8-bit texts with one optional selection, as
// the suite's list controls (drop-down lists, list boxes) offer it to the code
// that fills and reads them. The destination list works only through this
// interface, so it runs on the dialog's controls and, in tests, on a plain
// vector alike.
//
// Rules every implementation keeps:
//   Strings(i)       the entry at i; an index outside the list (-1 included)
//                    reads as an empty text, never an error
//   Add(text)        appends the bytes as they are; duplicates and empty
//                    texts are allowed; a list that cannot take one more entry
//                    throws EStringListError "Unable to insert a line"
//   Clear()          removes every entry; nothing is selected afterwards
//   ItemIndex()      the selected index, -1 when nothing is selected
//   setItemIndex(i)  selects i; an index outside the list leaves nothing
//                    selected (-1); the current index again changes nothing
//   Text()           the selected entry's text, empty when nothing is selected
//
// A selection made through this interface is the program's, never the
// user's: it runs no change handler.
#pragma once

#include <string>
#include <string_view>

namespace quorin {

class StringsList {
public:
    virtual ~StringsList() = default;

    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    virtual void Add(std::string_view text) = 0;
    virtual void Clear() = 0;
    virtual int ItemIndex() const = 0;
    virtual void setItemIndex(int index) = 0;

    std::string Text() const { return Strings(ItemIndex()); }

    static constexpr const char *InsertLineError = "Unable to insert a line";
};

} // namespace quorin
