// TBooleanField: a logical, stored as 1 or 0.
//
// Takes integers and floats (non-zero is true), the logical texts of
// logicalText (field.h), and an empty or blank text, which clears it.
// AsString reads "True" or "False" ("" when null); a stored text that is no
// logical (another program's) reads as it is stored, and AsBoolean refuses it.
#pragma once

#include "platform/db/field.h"

namespace quorin {

class TBooleanField : public TField {
public:
    explicit TBooleanField(TComponent *owner = nullptr) : TField(owner, ftBoolean) {}

    std::string AsString() const override;

protected:
    db::Value convert(const db::Value &value) const override;
};

} // namespace quorin
