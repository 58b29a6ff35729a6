/*
 * Converts 8-bit text between the encodings the suite meets. One strict decoder, decodeUtf8,
 * settles what counts as UTF-8. isValidUtf8 runs it over a whole text, and ansiToUtf8 falls back
 * to Windows-1252 for the entire text when that check fails. File contents take another path: the
 * mark at the head picks the encoding, and UTF-16 units are joined and rewritten through the same
 * appendUtf8 that the fallback uses. No state is kept between calls.
 */
#include "ansitext.h"

namespace quorin {

namespace {

// Windows-1252 0x80..0x9F; the five undefined codes map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Does not check its argument, so callers must pass a valid code point; textFileContent replaces
// lone surrogates before calling. U+00E3 gives 0xC0 | 3 = C3, then 0x80 | 0x23 = A3.
void appendUtf8(std::string &out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace

char16_t windows1252Character(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : char16_t(byte);
}

// Precondition: `at` is less than bytes.size(), since the first byte is read without a check.
std::optional<char32_t> decodeUtf8(std::string_view bytes, std::size_t &at) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t n = bytes.size();
    const unsigned char b = p[at];
    if (b < 0x80) {
        ++at;
        return b;
    }
    std::size_t length;
    char32_t min, c;
    // C0 and C1 are left out because they could only begin overlong forms of ASCII; bytes above F4
    // would begin values beyond U+10FFFF.
    if (b >= 0xC2 && b <= 0xDF) {
        length = 2, min = 0x80, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        length = 3, min = 0x800, c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        length = 4, min = 0x10000, c = b & 0x07;
    } else {
        return std::nullopt;
    }
    if (n - at < length)
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((p[at + k] & 0xC0) != 0x80)
            return std::nullopt;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (p[at + k] & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, below its minimum 0x800;
    // ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return std::nullopt;
    at += length;
    return c;
}

bool isValidUtf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // decodeUtf8 advances `i` itself, by at least one byte on success, so the loop ends.
        if (!decodeUtf8(bytes, i))
            return false;
    }
    return true;
}

std::size_t utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    // Counts the bytes that are not continuation bytes (10xxxxxx), one per character: S C3 A3 o
    // gives 3.
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::string ansiToUtf8(std::string_view bytes) {
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    // An estimate, not a bound: byte 0x80 becomes three bytes, and the string then grows as
    // needed.
    out.reserve(bytes.size() * 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, windows1252Character(b));
    }
    return out;
}

TextEncoding textEncodingOf(std::string_view head) {
    if (head.starts_with("\xEF\xBB\xBF"))
        return TextEncoding::Utf8Marked;
    if (head.starts_with("\xFF\xFE"))
        return TextEncoding::Utf16LE;
    if (head.starts_with("\xFE\xFF"))
        return TextEncoding::Utf16BE;
    return TextEncoding::Bytes;
}

std::size_t byteOrderMarkSize(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Bytes:
        return 0;
    case TextEncoding::Utf8Marked:
        return 3;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return 2;
    }
    return 0;
}

std::string textFileContent(std::string_view bytes) {
    const TextEncoding encoding = textEncodingOf(bytes);
    bytes.remove_prefix(byteOrderMarkSize(encoding));
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE)
        return std::string(bytes);
    const bool little = encoding == TextEncoding::Utf16LE;
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto lo = static_cast<unsigned char>(bytes[i + (little ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(bytes[i + (little ? 1 : 0)]);
        return char32_t(hi) << 8 | lo;
    };
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // The low half must be wholly present, hence i + 3. When the next unit is no low surrogate
        // it is not consumed, and the next round converts it by itself.
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c >= 0xD800 && c <= 0xDFFF)
            c = 0xFFFD;
        appendUtf8(out, c);
    }
    if (i < bytes.size())
        appendUtf8(out, 0xFFFD);
    return out;
}

} // namespace quorin
