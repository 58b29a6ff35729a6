// TStringField: a text of at most Size characters (20 unless set).
//
// Any value is taken as its text. A text longer than Size is refused with
// EDatabaseError rather than cut short, so no part of it is lost unseen.
// Texts are 8-bit bytes and are stored and read back unchanged.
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
