/*
 * Matches names against masks and compares names without regard to case. Both tests first look
 * whether the two texts are ASCII; if so they work on the bytes, otherwise both texts are turned
 * into case-folded characters, so that "?" takes one character and not one byte of it.
 * matchesMask() may run the match a second time with a trailing ".*" cut off.
 */
#include "wildcard.h"

#include "platform/rtl/ansitext.h"
#include "platform/rtl/asciicase.h"

#include <QChar>

#include <optional>
#include <vector>

namespace quorin::fs {

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

// One character: a valid UTF-8 sequence, else one byte (kept apart from
// every real character as 0x110000 + byte).
char32_t nextChar(std::string_view s, std::size_t &i) {
    if (const std::optional<char32_t> c = decodeUtf8(s, i))
        return *c;
    return 0x110000 + static_cast<unsigned char>(s[i++]);
}

std::vector<char32_t> foldedChars(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        // nextChar() moves `i`, which the loop itself does not. Values above 0x10FFFF stand for
        // stray bytes and skip folding, since they are no Unicode characters.
        const char32_t c = nextChar(s, i);
        out.push_back(c <= 0x10FFFF ? QChar::toCaseFolded(c) : c);
    }
    return out;
}

// Greedy match with one backtracking point (the last star): linear for the
// usual masks, never exponential.
template <typename Seq, typename Eq>
bool matchSeq(const Seq &name, const Seq &mask, Eq eq, typename Seq::value_type star,
              typename Seq::value_type question) {
    std::size_t n = 0, m = 0;
    std::size_t starAt = std::size_t(-1), resumeAt = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == star) {
            starAt = m++;
            resumeAt = n;
        } else if (m < mask.size() && (mask[m] == question || eq(mask[m], name[n]))) {
            ++m;
            ++n;
        } else if (starAt != std::size_t(-1)) {
            // The last star takes one more character and the mask resumes behind it: for "ab1b"
            // and "*b" the match at the first "b" leaves "1b" over, so the star grows until the
            // final "b" fits.
            m = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    // The name is used up; stars left over match the empty rest.
    while (m < mask.size() && mask[m] == star)
        ++m;
    return m == mask.size();
}

bool matchPlain(std::string_view name, std::string_view mask) {
    if (isAscii(name) && isAscii(mask))
        return matchSeq(
            name, mask, [](char a, char b) { return lowerAscii(a) == lowerAscii(b); }, '*', '?');
    const auto n = foldedChars(name);
    const auto m = foldedChars(mask);
    return matchSeq(
        n, m, [](char32_t a, char32_t b) { return a == b; }, U'*', U'?');
}

} // namespace

bool matchesMask(std::string_view name, std::string_view mask) {
    if (matchPlain(name, mask))
        return true;
    // "x.*" also takes a name without any dot, as "*.*" takes every name.
    if (mask.size() >= 2 && mask.substr(mask.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return matchPlain(name, mask.substr(0, mask.size() - 2));
    return false;
}

bool caseBlindEqual(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b))
        return equalsIgnoringAsciiCase(a, b);
    return foldedChars(a) == foldedChars(b);
}

bool hasWildcard(std::string_view text) {
    return text.find_first_of("*?") != std::string_view::npos;
}

} // namespace quorin::fs
