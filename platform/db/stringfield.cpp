/*
 * Turns a non-null value into UTF-8 text and refuses it if it has more characters than Size.
 * Conversion comes first because the count is taken on UTF-8.
 */
#include "platform/db/stringfield.h"

#include "platform/db/dberror.h"
#include "platform/rtl/ansitext.h"

#include <charconv>

namespace quorin {

db::Value TStringField::convert(const db::Value &value) const {
    std::string text;
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        text = std::to_string(*i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        char buffer[64];
        text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, *d).ptr);
    } else if (const auto *s = std::get_if<std::string>(&value)) {
        text = *s;
    } else {
        // Blob is the last kind accepted: for a null, std::get throws std::bad_variant_access.
        text = std::get<db::Blob>(value).bytes;
    }
    text = ansiToUtf8(text);
    if (utf8Length(text) > static_cast<std::size_t>(Size()))
        throw EDatabaseError("Value too long for field '" + FieldName() + "': at most " +
                             std::to_string(Size()) + " characters");
    return text;
}

} // namespace quorin
