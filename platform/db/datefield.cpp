#include "platform/db/datefield.h"

#include "platform/db/dberror.h"

#include <cstdio>
#include <optional>
#include <string>

namespace quorin {

namespace {

std::optional<std::chrono::year_month_day> parseDate(const std::string &text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    const std::chrono::year_month_day date{
        std::chrono::year{std::stoi(text.substr(0, 4))},
        std::chrono::month{static_cast<unsigned>(std::stoi(text.substr(5, 2)))},
        std::chrono::day{static_cast<unsigned>(std::stoi(text.substr(8, 2)))}};
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::string dateText(std::chrono::year_month_day date) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return buffer;
}

} // namespace

std::chrono::year_month_day TDateField::AsDate() const {
    if (IsNull())
        return {};
    const std::string text = AsString();
    if (const auto date = parseDate(text))
        return *date;
    throw EConvertError("'" + text + "' is not a valid date");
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
