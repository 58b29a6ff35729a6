/*
 * Gives typed access to a value that the data set holds: Value and setValue both go through
 * m_dataSet. The As readers switch on the type actually stored, not on m_dataType, and convert
 * from there. Writing runs the other way, through convert before the data set gets the value.
 */
#include "platform/db/field.h"

#include "platform/db/dataset.h"
#include "platform/db/dberror.h"
#include "platform/rtl/strtoint.h"

#include "platform/rtl/asciicase.h"
#include <charconv>
#include <cmath>

namespace quorin {

std::optional<bool> logicalText(std::string_view text) {
    for (const char *yes : {"True", "T", "Yes", "Y", "1"})
        if (equalsIgnoringAsciiCase(text, yes))
            return true;
    for (const char *no : {"False", "F", "No", "N", "0"})
        if (equalsIgnoringAsciiCase(text, no))
            return false;
    return std::nullopt;
}

TField::TField(TComponent *owner, TFieldType dataType) : TComponent(owner), m_dataType(dataType) {}

TField::~TField() {
    if (m_dataSet)
        m_dataSet->removeField(this);
}

void TField::setDataSet(TDataSet *dataSet) {
    if (dataSet == m_dataSet)
        return;
    // Both sets are checked before either is touched, so a refused move leaves the field where it
    // was.
    if ((m_dataSet && m_dataSet->Active()) || (dataSet && dataSet->Active()))
        throw EDatabaseError(Name() + ": Cannot perform this operation on an open dataset");
    if (m_dataSet)
        m_dataSet->removeField(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addField(this);
}

db::Value TField::Value() const {
    return m_dataSet ? m_dataSet->fieldValue(*this) : db::Value{};
}

void TField::setValue(const db::Value &value) {
    if (!m_dataSet)
        throw EDatabaseError("Field '" + m_fieldName + "' has no dataset");
    // Null skips convert, so an override is given only non-null values here; convert may itself
    // return null, as TDateField does for an empty text.
    m_dataSet->setFieldValue(*this, db::isNull(value) ? value : convert(value));
}

std::string TField::AsString() const {
    const db::Value value = Value();
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    if (const auto *d = std::get_if<double>(&value)) {
        char buffer[64];
        // to_chars gives the shortest text that reads back as the same double, 0.1 as "0.1", and
        // writes no terminator, so the end comes from result.ptr.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, *d);
        return std::string(buffer, result.ptr);
    }
    if (const auto *s = std::get_if<std::string>(&value))
        return *s;
    if (const auto *b = std::get_if<db::Blob>(&value))
        return b->bytes;
    return {};
}

std::int32_t TField::AsInteger() const {
    const db::Value value = Value();
    // A stored number that does not fit is refused, never wrapped.
    const auto fit = [&](double number) {
        // NaN fails this test as well. A double holds every 32-bit integer exactly, so the limits
        // are precise.
        if (!(number >= INT32_MIN && number <= INT32_MAX))
            throw EConvertError("'" + AsString() + "' of field '" + m_fieldName +
                                "' is not a valid integer value");
        return static_cast<std::int32_t>(number);
    };
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return fit(static_cast<double>(*i));
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3, and the range is tested after
    // rounding: 2147483647.5 is refused.
    if (const auto *d = std::get_if<double>(&value))
        return fit(std::round(*d));
    if (const auto *s = std::get_if<std::string>(&value))
        return strToInt(*s);
    return 0;
}

double TField::AsFloat() const {
    const db::Value value = Value();
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*i);
    if (const auto *d = std::get_if<double>(&value))
        return *d;
    if (const auto *s = std::get_if<std::string>(&value)) {
        double result = 0;
        const auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), result);
        // The whole text must be a number: "12abc" stops at the a, and an empty text sets ec.
        if (ec != std::errc() || ptr != s->data() + s->size())
            throw EConvertError("'" + *s + "' is not a valid floating point value");
        return result;
    }
    return 0;
}

bool TField::AsBoolean() const {
    const db::Value value = Value();
    if (const auto *i = std::get_if<std::int64_t>(&value))
        return *i != 0;
    if (const auto *d = std::get_if<double>(&value))
        return *d != 0;
    if (const auto *s = std::get_if<std::string>(&value)) {
        if (const std::optional<bool> logical = logicalText(*s))
            return *logical;
        throw EConvertError("'" + *s + "' is not a valid boolean value");
    }
    // Null reads as false, and so does a blob.
    return false;
}

} // namespace quorin
