// TFloatField: a 64-bit floating-point number.
//
// Takes integers, floats and texts in the C locale's decimal form ("12.5");
// an empty text clears the field (null); infinities and NaN are refused (the
// engine cannot store them).
// DisplayFormat and EditFormat are numeric masks: '0' a digit always shown,
// '#' a digit shown when not a trailing zero, '.' the decimal point.
// "#0.00" shows at least one integer digit and exactly two decimals, "#0.00000"
// five. The value is rounded at the last decimal shown, halves away from zero
// in its shortest decimal form (the digits AsString shows), as AsInteger
// rounds: "#0.00" shows 1.125 as 1.13 and -1.125 as -1.13.
// DisplayText formats with DisplayFormat, EditText with EditFormat (or
// DisplayFormat when that is empty); with no mask, the value's own text.
#pragma once

#include "platform/db/field.h"

#include <string_view>

namespace quorin {

class TFloatField : public TField {
public:
    explicit TFloatField(TComponent *owner = nullptr) : TField(owner, ftFloat) {}

    const std::string &DisplayFormat() const { return m_displayFormat; }
    void setDisplayFormat(std::string mask) { m_displayFormat = std::move(mask); }
    const std::string &EditFormat() const { return m_editFormat; }
    void setEditFormat(std::string mask) { m_editFormat = std::move(mask); }

    std::string DisplayText() const override;
    std::string EditText() const;

    // The value written by a numeric mask as described above.
    static std::string formatFloat(std::string_view mask, double value);

protected:
    db::Value convert(const db::Value &value) const override;

private:
    std::string m_displayFormat;
    std::string m_editFormat;
};

} // namespace quorin
