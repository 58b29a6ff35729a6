// TBooleanField: a logical, stored as 1 or 0.
//
// Takes integers and floats (non-zero is true) and the texts "True"/"False"
// in any letter case; AsString reads "True" or "False" ("" when null).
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
