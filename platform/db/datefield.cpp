/*
 * Converts between calendar dates and their stored text. Writing is strict: setAsDate formats its
 * date and hands the text to setValue, which passes it through convert. Reading is wider: AsDate
 * picks a parser by the type of the stored value, so numbers and date-time texts work too.
 */
#include "platform/db/datefield.h"

#include "platform/db/dberror.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace quorin {

namespace {

std::optional<std::chrono::year_month_day> parseDate(const std::string &text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    // std::stoi would accept a sign or leading blanks, as in "+123", so these positions are
    // checked for digits first.
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const std::chrono::year_month_day date{
        std::chrono::year{std::stoi(text.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
    // Rejects days the month lacks: 2023-02-29 fails, 2024-02-29 passes.
    if (!date.ok())
        return std::nullopt;
    return date;
}

// A Julian day number (SQLite's julianday()): day 2440588 began at noon of
// 1970-01-01, so the civil day is the number plus half a day, floored.
std::optional<std::chrono::year_month_day> julianDate(double julian) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(julian >= 1721425.5 && julian < 5373484.5)) // years 1 to 9999
        return std::nullopt;
    // Midnight of 1970-01-01 is 2440587.5: adding 0.5 and flooring gives 2440588, hence day 0.
    // 18:00 that day, 2440588.25, also gives day 0.
    const auto days = static_cast<long>(std::floor(julian + 0.5)) - 2440588;
    return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{days}}};
}

std::string dateText(std::chrono::year_month_day date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

} // namespace

std::chrono::year_month_day TDateField::AsDate() const {
    const db::Value value = Value();
    if (db::isNull(value))
        return {};
    // Stays empty for an unreadable value, which then raises below. Only the first ten characters
    // of a date-time text are parsed; what follows the separator is not checked.
    std::optional<std::chrono::year_month_day> date;
    if (const auto *d = std::get_if<double>(&value))
        date = julianDate(*d);
    else if (const auto *i = std::get_if<std::int64_t>(&value))
        date = julianDate(static_cast<double>(*i));
    else if (const auto *s = std::get_if<std::string>(&value))
        date = s->size() > 10 && ((*s)[10] == ' ' || (*s)[10] == 'T') ? parseDate(s->substr(0, 10))
                                                                      : parseDate(*s);
    if (date)
        return *date;
    throw EConvertError("'" + AsString() + "' is not a valid date");
}

void TDateField::setAsDate(std::chrono::year_month_day date) {
    if (!date.ok() || date.year() < std::chrono::year{1} || date.year() > std::chrono::year{9999})
        throw EConvertError("Invalid date for field '" + FieldName() + "'");
    setValue(dateText(date));
}

db::Value TDateField::convert(const db::Value &value) const {
    const auto *text = std::get_if<std::string>(&value);
    if (!text)
        throw EConvertError("Field '" + FieldName() + "' takes a date as YYYY-MM-DD");
    if (text->empty())
        return std::monostate{};
    if (!parseDate(*text))
        throw EConvertError("'" + *text + "' is not a valid date");
    return *text;
}

} // namespace quorin
