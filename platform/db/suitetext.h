// The suite's texts at the data layer's edge.
//
// On the program's side a text is an 8-bit string, read as UTF-8 when it is
// valid UTF-8 and as Windows-1252 otherwise (the code page the suite's older
// files were written in), the string taken whole either way. In a database a
// text is Unicode, in the database's own encoding. toUtf8 gives a program text
// as valid UTF-8: a valid one unchanged, any other converted from
// Windows-1252 byte by byte (the five codes that page leaves unassigned,
// 0x81, 0x8D, 0x8F, 0x90 and 0x9D, become U+0081 ... U+009D). Valid UTF-8 is
// strict: no overlong forms, no encoded surrogates, nothing beyond U+10FFFF.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorin::db {

bool isValidUtf8(std::string_view text);

// The text as valid UTF-8, by the rule above.
std::string toUtf8(std::string_view text);

// The number of characters of a valid UTF-8 text.
std::size_t utf8Length(std::string_view utf8);

} // namespace quorin::db
