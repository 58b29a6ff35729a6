// Fuzz target: the string-to-integer conversion (tryStrToInt, strToInt)
// against a plain model of its rule.
//
// Input: the text.
//
// The model: the whole text must be a number. Leading blanks (space or tab);
// then at most one sign; then either decimal digits, or a hexadecimal number
// written with a leading "$", "x", "X", "0x" or "0X" and at least one hex
// digit (either letter case). Nothing may follow the digits. A decimal
// number must fit in 32 signed bits (-2147483648 to 2147483647); a
// hexadecimal one may use all 32 bits and wraps ("$FFFFFFFF" is -1, and the
// sign negates modulo 2^32). strToInt gives the same number, or throws
// EConvertError "'<text>' is not a valid integer value".
#include "fuzzsupport.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace quorin;
using namespace quorin::fuzz;

namespace {

int digitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> modelStrToInt(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    bool hex = false;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (rest.starts_with(prefix)) {
            hex = true;
            rest.remove_prefix(prefix.size());
            break;
        }
    }
    if (rest.empty())
        return std::nullopt;

    // The magnitude, kept exact up to 2^32 (anything larger is too large).
    constexpr std::uint64_t TooLarge = std::uint64_t(1) << 32;
    std::uint64_t magnitude = 0;
    for (char c : rest) {
        const int digit = digitValue(c, hex);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + std::uint64_t(digit);
        if (magnitude >= TooLarge)
            magnitude = TooLarge; // stays too large whatever follows
    }
    std::int64_t value;
    if (hex) {
        if (magnitude >= TooLarge)
            return std::nullopt;
        std::uint32_t bits = std::uint32_t(magnitude);
        if (negative)
            bits = std::uint32_t(0) - bits;
        value =
            bits >= 0x80000000u ? std::int64_t(bits) - std::int64_t(TooLarge) : std::int64_t(bits);
    } else {
        value = negative ? -std::int64_t(magnitude) : std::int64_t(magnitude);
        if (value < INT32_MIN || value > INT32_MAX)
            return std::nullopt;
    }
    return std::int32_t(value);
}

std::string shown(const std::optional<std::int32_t> &v) {
    return v ? std::to_string(*v) : std::string("none");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text = asText(data, size);
    const std::optional<std::int32_t> expected = modelStrToInt(text);
    const std::optional<std::int32_t> got = tryStrToInt(text);
    FUZZ_CHECK(got == expected, "tryStrToInt(" + escaped(text) + ") is " + shown(got) + ", model " +
                                    shown(expected));
    try {
        const std::int32_t value = strToInt(text);
        FUZZ_CHECK(expected && value == *expected, "strToInt(" + escaped(text) + ") is " +
                                                       std::to_string(value) + ", model " +
                                                       shown(expected));
    } catch (const EConvertError &e) {
        FUZZ_CHECK(!expected, "strToInt(" + escaped(text) + ") failed; model " + shown(expected));
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        FUZZ_CHECK(e.message() == message, "strToInt message " + escaped(e.message()));
    }
    return 0;
}
