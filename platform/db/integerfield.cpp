/*
 * Brings each accepted kind of value to a 64-bit number first, then applies one range test against
 * m_min and m_max, so narrower bounds set through the protected constructor need no conversion
 * code of their own.
 */
#include "platform/db/integerfield.h"

#include "platform/db/dberror.h"
#include "platform/rtl/strtoint.h"

#include <charconv>
#include <cmath>
#include <string>

namespace quorin {

db::Value TIntegerField::convert(const db::Value &value) const {
    std::int64_t number = 0;
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        number = *i;
    } else if (const auto *d = std::get_if<double>(&value)) {
        if (!std::isfinite(*d) || std::trunc(*d) != *d || std::fabs(*d) > 9.0e15) {
            // The refused value, not the one the field holds.
            char text[64];
            const auto end = std::to_chars(text, text + sizeof text, *d).ptr;
            throw EConvertError("'" + std::string(text, end) + "' is not a valid integer value");
        }
        // Only whole numbers up to 9.0e15 in magnitude get here, so the cast is exact: 12.0
        // becomes 12.
        number = static_cast<std::int64_t>(*d);
    } else if (const auto *s = std::get_if<std::string>(&value)) {
        if (s->empty())
            return std::monostate{};
        number = strToInt(*s);
    } else {
        throw EDatabaseError("Field '" + FieldName() + "' cannot hold a binary value");
    }
    // Both bounds are allowed values. With 16-bit bounds 40000 raises here instead of wrapping to
    // -25536.
    if (number < m_min || number > m_max)
        throw EDatabaseError(std::to_string(number) + " is not a valid value for field '" +
                             FieldName() + "'. The allowed range is " + std::to_string(m_min) +
                             " to " + std::to_string(m_max));
    return number;
}

} // namespace quorin
