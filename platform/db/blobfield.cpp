/*
 * Turns a value into a db::Blob: a text is wrapped byte for byte, a blob is copied, anything else
 * throws.
 */
#include "platform/db/blobfield.h"

#include "platform/db/dberror.h"

namespace quorin {

db::Value TBlobField::convert(const db::Value &value) const {
    if (const auto *s = std::get_if<std::string>(&value))
        return db::Blob{*s};
    if (const auto *b = std::get_if<db::Blob>(&value))
        return *b;
    throw EDatabaseError("Field '" + FieldName() + "' takes bytes only");
}

} // namespace quorin
