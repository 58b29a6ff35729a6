// TStringField: a text of at most Size characters (20 unless set).
//
// Any value is taken as its text, and held as UTF-8 (platform/rtl/ansitext.h): a text
// that is valid UTF-8 as it is, any other as Windows-1252 converted, so
// AsString gives "S\xC3\xA3o" (UTF-8) for "S\xE3o" (Windows-1252) at once
// and after the post alike. Size counts characters; a longer text is refused
// with EDatabaseError rather than cut short, so no part of it is lost unseen.
// A text read from the database is given as stored (see SqliteEngine).
#pragma once

#include "platform/db/field.h"

namespace quorin {

class TStringField : public TField {
public:
    explicit TStringField(TComponent *owner = nullptr) : TField(owner, ftString) { setSize(20); }

protected:
    db::Value convert(const db::Value &value) const override;
};

} // namespace quorin
