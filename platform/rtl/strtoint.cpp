/*
 * Parses a whole text as a 32-bit integer in one pass: blanks, sign, hexadecimal prefix, digits.
 * tryStrToInt reports failure as nullopt, and strToInt turns that into EConvertError.
 */
#include "strtoint.h"

#include "exceptions.h"

namespace quorin {

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Rejects texts with no digits, such as "", "-", "$" and "0x".
    if (i == text.size())
        return std::nullopt;

    std::uint64_t value = 0;
    // The negative decimal limit is one higher so that -2147483648 can be read.
    const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; i < text.size(); ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        // Checking after each digit keeps the 64-bit value from overflowing, however long the text
        // is.
        if (value > limit)
            return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(value);
    // Negating in unsigned arithmetic avoids signed overflow: 0x80000000 maps to itself, the
    // smallest integer, and "-$FFFFFFFF" gives 1.
    if (negative)
        bits = ~bits + 1u;
    return static_cast<std::int32_t>(bits);
}

std::int32_t strToInt(std::string_view text) {
    if (auto v = tryStrToInt(text))
        return *v;
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
}

} // namespace quorin
