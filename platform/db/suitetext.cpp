/*
 * Decides whether a byte string is strict UTF-8, converts it from Windows-1252 if it is not, and
 * counts characters. The validity check covers the whole string before any byte is converted, so
 * one bad sequence makes every byte count as Windows-1252. The functions keep no state.
 */
#include "platform/db/suitetext.h"

namespace quorin::db {

namespace {

// Windows-1252 0x80..0x9F; the unassigned codes stand for themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void appendUtf8(std::string &out, char32_t code) {
    // Three bytes reach U+FFFF, which is enough here: codes come from the 16-bit table or from a
    // single byte.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text.data());
    const auto *end = p + text.size();
    const auto continuation = [&](const unsigned char *q) {
        return q < end && (*q & 0xC0) == 0x80;
    };
    while (p < end) {
        const unsigned char b = *p;
        if (b < 0x80) {
            ++p;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and
        // codes beyond U+10FFFF.
        unsigned char low = 0x80;
        // For example, E0 9F BF would spell U+07FF, which fits in two bytes, so after E0 the
        // second byte starts at A0. ED A0 80 would spell the surrogate U+D800, so after ED it
        // stops at 9F.
        unsigned char high = 0xBF;
        int length = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length test must come first: it keeps p[1] inside the text when a sequence is cut
        // off at the end.
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (!continuation(p + i))
                return false;
        p += length;
    }
    return true;
}

std::string toUtf8(std::string_view text) {
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Byte 0x80 takes table entry 0, U+20AC, and becomes E2 82 AC; byte 0xE3 is its own code
        // and becomes C3 A3. The unsigned copy keeps high bytes from turning negative.
        appendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char32_t{b});
    }
    return out;
}

std::size_t utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    // Each character has exactly one byte that is not of the form 10xxxxxx, so counting those
    // counts characters.
    for (const char c : utf8)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

} // namespace quorin::db
