// Value: one field value as the engine stores it.
//
// A field holds nothing (null), a 64-bit integer, a double, a text (UTF-8 as
// the text fields hold it; platform/rtl/ansitext.h) or a binary object. Integers,
// logicals (0 or 1) and the branch numbers are integers; dates are texts
// "YYYY-MM-DD"; texts and binary objects are kept apart so each is written
// back as what it is.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace quorin::db {

struct Blob {
    std::string bytes;
    bool operator==(const Blob &) const = default;
};

using Value = std::variant<std::monostate, std::int64_t, double, std::string, Blob>;

inline bool isNull(const Value &value) {
    return std::holds_alternative<std::monostate>(value);
}

} // namespace quorin::db
