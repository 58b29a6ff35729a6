// The suite's texts are 8-bit strings: UTF-8 where they are valid UTF-8,
// else Windows-1252, the code page its reports and files were written in.
// This is how a text is read whenever it has to be understood as letters
// (shown, sorted, matched against a file name); the bytes themselves are
// never changed.
//
//   isValidUtf8(bytes)  true for well-formed UTF-8 (no overlong forms, no
//                       surrogates, nothing above U+10FFFF); the empty text
//                       and plain ASCII are valid
//   utf8Length(utf8)    the number of characters of a valid UTF-8 text
//   ansiToUtf8(bytes)   the text itself when it is valid UTF-8, else each
//                       byte read as Windows-1252 and written as UTF-8 (the
//                       five codes Windows-1252 leaves undefined, 0x81, 0x8D,
//                       0x8F, 0x90 and 0x9D, stand for themselves, U+0081 ...)
//
//   ansiToUtf8("S\xE3o")       == "S\xC3\xA3o"   ("São")
//   ansiToUtf8("\x80")         == "\xE2\x82\xAC" ("€")
//   ansiToUtf8("S\xC3\xA3o")   == "S\xC3\xA3o"   (already UTF-8)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorin {

bool isValidUtf8(std::string_view bytes);
std::size_t utf8Length(std::string_view utf8);
std::string ansiToUtf8(std::string_view bytes);

} // namespace quorin
