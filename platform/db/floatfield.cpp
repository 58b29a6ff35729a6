#include "platform/db/floatfield.h"

#include "platform/db/dberror.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace quorin {

db::Value TFloatField::convert(const db::Value &value) const {
    double number = 0;
    if (const auto *i = std::get_if<std::int64_t>(&value)) {
        number = static_cast<double>(*i);
    } else if (const auto *d = std::get_if<double>(&value)) {
        number = *d;
    } else if (const auto *s = std::get_if<std::string>(&value)) {
        if (s->empty())
            return std::monostate{};
        const auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), number);
        if (ec != std::errc() || ptr != s->data() + s->size())
            throw EConvertError("'" + *s + "' is not a valid floating point value");
    } else {
        throw EDatabaseError("Field '" + FieldName() + "' cannot hold a binary value");
    }
    if (!std::isfinite(number))
        throw EDatabaseError("Field '" + FieldName() + "' cannot hold an infinite or NaN value");
    return number;
}

std::string TFloatField::formatFloat(std::string_view mask, double value) {
    mask = mask.substr(0, mask.find(';'));
    const auto point = mask.find('.');
    const std::string_view whole = mask.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : mask.substr(point + 1);
    int minWhole = 0;
    for (char c : whole)
        minWhole += c == '0';
    int required = 0;
    int optional = 0;
    for (char c : fraction) {
        required += c == '0';
        optional += c == '#';
    }
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", required + optional, value);
    std::string text = buffer;
    if (optional > 0) {
        std::size_t keep = text.size();
        const std::size_t dot = text.find('.');
        while (keep > dot + 1 + required && text[keep - 1] == '0')
            --keep;
        if (keep == dot + 1)
            keep = dot;
        text.resize(keep);
    }
    // Whole digits: at least minWhole, "0.5" becoming ".5" when none is asked;
    // no sign on a value that shows as zero ("-0.00").
    const bool negative = !text.empty() && text[0] == '-';
    const std::string digits = text.substr(negative ? 1 : 0);
    const std::size_t dot = std::min(digits.find('.'), digits.size());
    std::size_t wholeDigits = dot;
    if (minWhole == 0 && wholeDigits == 1 && digits[0] == '0' && dot < digits.size())
        wholeDigits = 0;
    const std::size_t pad = minWhole > static_cast<int>(wholeDigits)
                                ? static_cast<std::size_t>(minWhole) - wholeDigits
                                : 0;
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    text.clear();
    if (negative && !zero)
        text.push_back('-');
    text.append(pad, '0');
    text.append(digits, dot - wholeDigits, std::string::npos);
    return text;
}

std::string TFloatField::DisplayText() const {
    if (IsNull() || m_displayFormat.empty())
        return AsString();
    return formatFloat(m_displayFormat, AsFloat());
}

std::string TFloatField::EditText() const {
    const std::string &mask = m_editFormat.empty() ? m_displayFormat : m_editFormat;
    if (IsNull() || mask.empty())
        return AsString();
    return formatFloat(mask, AsFloat());
}

} // namespace quorin
