// TSmallintField: a 16-bit signed whole number (-32768 to 32767), with the
// conversions and range check of TIntegerField.
#pragma once

#include "platform/db/integerfield.h"

namespace quorin {

class TSmallintField : public TIntegerField {
public:
    explicit TSmallintField(TComponent *owner = nullptr)
        : TIntegerField(owner, ftSmallint, INT16_MIN, INT16_MAX) {}
};

} // namespace quorin
