/*
 * Turns incoming values into the 1 or 0 that is stored, and the stored value into words, with
 * logicalText reading texts in both directions.
 */
#include "platform/db/booleanfield.h"

#include "platform/db/dberror.h"

namespace quorin {

std::string TBooleanField::AsString() const {
    const db::Value value = Value();
    if (db::isNull(value))
        return {};
    // Texts are dealt with before AsBoolean is reached, as it throws on a text that is no logical.
    if (const auto *s = std::get_if<std::string>(&value)) {
        const std::optional<bool> logical = logicalText(*s);
        if (!logical)
            return *s; // shown as stored; AsBoolean refuses it
        return *logical ? "True" : "False";
    }
    return AsBoolean() ? "True" : "False";
}

db::Value TBooleanField::convert(const db::Value &value) const {
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return std::int64_t{*i != 0};
    // Compared, not truncated: 0.5 gives 1.
    if (const auto *d = std::get_if<double>(&value))
        return std::int64_t{*d != 0};
    if (const auto *s = std::get_if<std::string>(&value)) {
        // Only spaces count as blank; a tab goes on to logicalText.
        if (s->find_first_not_of(' ') == std::string::npos)
            return std::monostate{}; // an empty text clears the field
        if (const std::optional<bool> logical = logicalText(*s))
            return std::int64_t{*logical ? 1 : 0};
        throw EConvertError("'" + *s + "' is not a valid boolean value");
    }
    throw EDatabaseError("Field '" + FieldName() + "' cannot hold a binary value");
}

} // namespace quorin
