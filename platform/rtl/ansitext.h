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
#include <optional>
#include <string>
#include <string_view>

namespace quorin {

bool isValidUtf8(std::string_view bytes);
// The one UTF-8 decoder: the character of the well-formed sequence at `at`
// (the rules of isValidUtf8), `at` moved past it; nullopt and `at` left
// where it was when no well-formed sequence starts there.
std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t &at);
std::size_t utf8Length(std::string_view utf8);
std::string ansiToUtf8(std::string_view bytes);

// The one Windows-1252 table: the Unicode character of a byte (0x80-0x9F
// by the code page, the five codes it leaves undefined standing for
// themselves; every other byte is its own code point).
char16_t windows1252Character(unsigned char byte);
inline bool undefinedInWindows1252(unsigned char byte) {
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

// A text file's bytes as the suite's 8-bit text, by the byte-order mark at
// its head, as Notepad and PowerShell write them: a UTF-8 mark (EF BB BF)
// is dropped; UTF-16 little-endian (FF FE) or big-endian (FE FF) text is
// turned into UTF-8 (an unpaired surrogate or an odd last byte becomes
// U+FFFD); without a mark the bytes are the text. `Encoding` tells which.
enum class TextEncoding { Bytes, Utf8Marked, Utf16LE, Utf16BE };
TextEncoding textEncodingOf(std::string_view head);
std::size_t byteOrderMarkSize(TextEncoding encoding);
std::string textFileContent(std::string_view bytes);

} // namespace quorin
