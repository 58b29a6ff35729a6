#include "platform/db/booleanfield.h"

#include "platform/db/dberror.h"

#include <strings.h>

namespace quorin {

std::string TBooleanField::AsString() const {
    if (IsNull())
        return {};
    return AsBoolean() ? "True" : "False";
}

db::Value TBooleanField::convert(const db::Value &value) const {
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return std::int64_t{*i != 0};
    if (const auto *d = std::get_if<double>(&value))
        return std::int64_t{*d != 0};
    if (const auto *s = std::get_if<std::string>(&value)) {
        if (::strcasecmp(s->c_str(), "true") == 0)
            return std::int64_t{1};
        if (::strcasecmp(s->c_str(), "false") == 0)
            return std::int64_t{0};
        throw EConvertError("'" + *s + "' is not a valid boolean value");
    }
    throw EDatabaseError("Field '" + FieldName() + "' cannot hold a binary value");
}

} // namespace quorin
