// TIntegerField: a 32-bit signed whole number.
//
// Takes integers, floats with no fraction and texts that strToInt accepts;
// an empty text clears the field (null); a number outside the field's range
// raises EDatabaseError "N is not a valid value for field 'F'. The allowed
// range is MIN to MAX".
#pragma once

#include "platform/db/field.h"

namespace quorin {

class TIntegerField : public TField {
public:
    explicit TIntegerField(TComponent *owner = nullptr)
        : TIntegerField(owner, ftInteger, INT32_MIN, INT32_MAX) {}

    std::int64_t MinValue() const { return m_min; }
    std::int64_t MaxValue() const { return m_max; }

protected:
    TIntegerField(TComponent *owner, TFieldType type, std::int64_t min, std::int64_t max)
        : TField(owner, type), m_min(min), m_max(max) {}
    db::Value convert(const db::Value &value) const override;

private:
    std::int64_t m_min;
    std::int64_t m_max;
};

} // namespace quorin
