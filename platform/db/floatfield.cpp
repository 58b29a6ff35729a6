/*
 * Turns incoming values into finite doubles and writes doubles as text through a numeric mask.
 * convert handles the way in, giving a number, null or an exception. On the way out DisplayText
 * and EditText each pick a mask and hand it with AsFloat to formatFloat, or fall back to AsString.
 * formatFloat is static and rounds on decimal digits held as text, not by arithmetic on the
 * double.
 */
#include "platform/db/floatfield.h"

#include "platform/db/dberror.h"

#include <algorithm>
#include <charconv>
#include <cmath>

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
        // from_chars ignores the locale and stops at the first character it cannot use. The end
        // check therefore refuses "12,5", of which only 12 would be read.
        const auto [ptr, ec] = std::from_chars(s->data(), s->data() + s->size(), number);
        if (ec != std::errc() || ptr != s->data() + s->size())
            throw EConvertError("'" + *s + "' is not a valid floating point value");
    } else {
        throw EDatabaseError("Field '" + FieldName() + "' cannot hold a binary value");
    }
    // Tested after all branches because from_chars also accepts texts such as "inf" and "nan".
    if (!std::isfinite(number))
        throw EDatabaseError("Field '" + FieldName() + "' cannot hold an infinite or NaN value");
    return number;
}

std::string TFloatField::formatFloat(std::string_view mask, double value) {
    // Large enough for any double in fixed form: the tiniest magnitudes need the most, about 326
    // characters.
    char buffer[400];
    if (!std::isfinite(value))
        return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
    mask = mask.substr(0, mask.find(';'));
    const auto point = mask.find('.');
    const std::string_view wholeMask = mask.substr(0, point);
    const std::string_view fractionMask =
        point == std::string_view::npos ? std::string_view() : mask.substr(point + 1);
    // Only '0' counts in the whole part; any other character there is ignored, not copied to the
    // result.
    std::size_t minWhole = 0;
    for (char c : wholeMask)
        minWhole += c == '0';
    std::size_t required = 0;
    std::size_t decimals = 0;
    for (char c : fractionMask) {
        required += c == '0';
        decimals += c == '0' || c == '#';
    }

    // The shortest decimal form that reads back as the value (the digits
    // AsString shows), rounded at the last shown decimal, halves away from
    // zero: 1.125 and 2.675 show as 1.13 and 2.68 with two decimals.
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (written.ec != std::errc())
        return {};
    const std::string_view digits(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const auto dot = digits.find('.');
    std::string whole(digits.substr(0, dot));
    std::string fraction(dot == std::string_view::npos ? std::string_view()
                                                       : digits.substr(dot + 1));
    // Read before resize cuts this digit off.
    const bool roundUp = fraction.size() > decimals && fraction[decimals] >= '5';
    fraction.resize(decimals, '0');
    if (roundUp) {
        // The carry runs over both parts as one digit string: 9.996 with two decimals gives "999",
        // then "000", then "1000".
        std::string all = whole + fraction;
        auto i = all.size();
        while (i > 0 && all[i - 1] == '9')
            all[--i] = '0';
        if (i == 0)
            all.insert(all.begin(), '1');
        else
            ++all[i - 1];
        // Split from the right, since a carry may have lengthened the whole part: "1000" gives
        // "10" and "00".
        whole = all.substr(0, all.size() - decimals);
        fraction = all.substr(all.size() - decimals);
    }
    // With "#0.0##", 1.5 is padded to "500" and trimmed back to "5".
    while (fraction.size() > required && fraction.back() == '0')
        fraction.pop_back();

    // Whole digits: at least minWhole, "0.5" becoming ".5" when none is asked;
    // no sign on a value that shows as zero ("-0.00").
    if (minWhole == 0 && whole == "0" && !fraction.empty())
        whole.clear();
    if (whole.size() < minWhole)
        whole.insert(0, minWhole - whole.size(), '0');
    const bool zero = (whole + fraction).find_first_not_of('0') == std::string::npos;
    std::string text = std::signbit(value) && !zero ? "-" : "";
    text += whole;
    if (!fraction.empty())
        text += "." + fraction;
    return text;
}

// Null is tested first because AsFloat gives 0 for it, which a mask would show as a number.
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
