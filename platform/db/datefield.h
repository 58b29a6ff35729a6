// TDateField: a calendar date, stored as the text "YYYY-MM-DD".
//
// Takes a text in that form naming a real date (EConvertError "'x' is not a
// valid date" otherwise; an empty text clears the field) or a std::chrono
// date through setAsDate. AsDate of a
// null field is the zero date (year 0, month 0, day 0, which is not ok()).
// AsDate also reads what other programs store: a date-time text ("YYYY-MM-DD
// HH:MM:SS" or with 'T') gives its date, a number is a Julian day number
// (SQLite's julianday()).
#pragma once

#include "platform/db/field.h"

#include <chrono>

namespace quorin {

class TDateField : public TField {
public:
    explicit TDateField(TComponent *owner = nullptr) : TField(owner, ftDate) {}

    std::chrono::year_month_day AsDate() const;
    void setAsDate(std::chrono::year_month_day date);

protected:
    db::Value convert(const db::Value &value) const override;
};

} // namespace quorin
