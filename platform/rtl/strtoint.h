// The runtime library's string-to-integer conversion.
//
// The whole text must be a number: leading blanks (space or tab) are allowed,
// then at most one sign, then either decimal digits or a hexadecimal number
// written with a leading "$", "x", "X", "0x" or "0X". Nothing may follow the
// digits, not even a blank. Decimal numbers must fit in 32 signed bits;
// hexadecimal ones may use all 32 bits and wrap ("$FFFFFFFF" is -1), so a
// value written in hexadecimal reads back as the same 32 bits.
//
//   tryStrToInt("  42") -> 42        tryStrToInt("42 ") -> none
//   tryStrToInt("-$1F") -> -31       tryStrToInt("")    -> none
//   strToInt("abc") throws EConvertError "'abc' is not a valid integer value"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

std::optional<std::int32_t> tryStrToInt(std::string_view text);
std::int32_t strToInt(std::string_view text);

} // namespace quorin
