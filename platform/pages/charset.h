// The character sets in which a report's bytes 0x80-0xFF are read, and the
// international character sets (ESC R n) that replace twelve ASCII codes.
//
//   Windows-1252  the suite's own 8-bit rule (as for names); the five codes
//                 it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) print
//                 as a blank cell
//   PC437, PC850, PC860  the IBM PC code pages with their box-drawing and
//                 block characters
//
// Each table gives the Unicode character of every byte 0x80-0xFF; the tests
// hold them against the system's iconv tables.
#pragma once

#include <optional>
#include <string_view>

namespace quorin::pages {

// The character set of the bytes 0x80-0xFF.
enum class Charset { Windows1252, Cp437, Cp850, Cp860 };

// "windows-1252", "cp437", "cp850", "cp860" (ASCII case ignored); nullopt
// for any other name.
std::optional<Charset> charsetByName(std::string_view name);

// The name charsetByName() takes for a set: "windows-1252", "cp437", ...
std::string_view charsetName(Charset charset);

// The Unicode character of a byte 0x80-0xFF in `charset`.
char16_t upperCharacter(Charset charset, unsigned char byte);

// The character that international set `country` (ESC R n: 0 USA, 1 France,
// 2 Germany, 3 United Kingdom, 4 Denmark I, 5 Sweden, 6 Italy, 7 Spain I,
// 8 Japan, 9 Norway, 10 Denmark II, 11 Spain II, 12 Latin America, 13 Korea,
// 64 Legal) prints for an ASCII byte. Only # $ @ [ \ ] ^ ` { | } ~ differ
// between the sets; every other byte, and any other country, is itself.
char16_t internationalCharacter(int country, unsigned char byte);

} // namespace quorin::pages
