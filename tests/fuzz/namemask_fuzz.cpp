// Fuzz target: the name mask matcher, case-blind name equality and the
// listing's name order.
//
// Input: up to three byte strings separated by NUL bytes: a name, a mask and
// a third name.
//
// Checked:
//   - for ASCII name and mask, matchesMask agrees with a plain backtracking
//     matcher: letter case ignored, "*" any run of characters (none
//     included), "?" exactly one, anything else itself, the whole name; a
//     mask ending in ".*" also matches a name that has no dot;
//   - for ASCII texts, caseBlindEqual is equality after folding A-Z to a-z;
//   - for any bytes: caseBlindEqual is reflexive and symmetric; a mask with
//     no wildcard matches every name caseBlindEqual to it, the name itself
//     included; "*" matches everything;
//   - compareNames is a total order on a set of names derived from the input
//     (the three parts, their case variants, joins of them): 0 exactly for
//     identical bytes, antisymmetric, and transitive on every triple. Which
//     collation it follows is not checked.
#include "fuzzsupport.h"
#include "platform/fs/directorylisting.h"
#include "platform/fs/wildcard.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace quorin;
using namespace quorin::fuzz;

namespace {

bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
}

std::string upper(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - ('a' - 'A'));
    return out;
}

// Backtracking over (name position, mask position), each pair decided once.
class Matcher {
public:
    Matcher(std::string_view name, std::string_view mask)
        : m_name(name), m_mask(mask), m_memo((name.size() + 1) * (mask.size() + 1), Unknown) {}

    bool match(std::size_t i = 0, std::size_t j = 0) {
        if (j == m_mask.size())
            return i == m_name.size();
        char &memo = m_memo[i * (m_mask.size() + 1) + j];
        if (memo != Unknown)
            return memo == Yes;
        bool result;
        if (m_mask[j] == '*')
            result = match(i, j + 1) || (i < m_name.size() && match(i + 1, j));
        else if (i < m_name.size() && (m_mask[j] == '?' || fold(m_mask[j]) == fold(m_name[i])))
            result = match(i + 1, j + 1);
        else
            result = false;
        memo = result ? Yes : No;
        return result;
    }

private:
    static constexpr char Unknown = 0, Yes = 1, No = 2;
    std::string_view m_name, m_mask;
    std::vector<char> m_memo;
};

bool modelMatches(std::string_view name, std::string_view mask) {
    if (Matcher(name, mask).match())
        return true;
    return mask.ends_with(".*") && name.find('.') == std::string_view::npos &&
           Matcher(name, mask.substr(0, mask.size() - 2)).match();
}

bool modelCaseBlindEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i]))
            return false;
    return true;
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

void checkMask(std::string_view name, std::string_view mask) {
    const bool got = fs::matchesMask(name, mask);
    const std::string call = "matchesMask(" + escaped(name) + ", " + escaped(mask) + ")";
    // The model is quadratic: keep it to sizes a name can have.
    if (isAscii(name) && isAscii(mask) && name.size() * (mask.size() + 1) <= 65536)
        FUZZ_CHECK(got == modelMatches(name, mask),
                   call + " is " + (got ? "true" : "false") + ", the model says otherwise");
    if (!fs::hasWildcard(mask) && fs::caseBlindEqual(name, mask))
        FUZZ_CHECK(got, call + " is false for equal names");
    FUZZ_CHECK(fs::matchesMask(name, "*"), "matchesMask(" + escaped(name) + ", \"*\") is false");
}

void checkEqual(std::string_view a, std::string_view b) {
    const bool ab = fs::caseBlindEqual(a, b);
    FUZZ_CHECK(ab == fs::caseBlindEqual(b, a),
               "caseBlindEqual is not symmetric for " + escaped(a) + ", " + escaped(b));
    FUZZ_CHECK(fs::caseBlindEqual(a, a), "caseBlindEqual(" + escaped(a) + ", itself) is false");
    if (isAscii(a) && isAscii(b))
        FUZZ_CHECK(ab == modelCaseBlindEqual(a, b), "caseBlindEqual(" + escaped(a) + ", " +
                                                        escaped(b) + ") is " +
                                                        (ab ? "true" : "false"));
}

void checkOrder(const std::vector<std::string> &names) {
    const std::size_t n = names.size();
    std::vector<int> cmp(n * n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            cmp[i * n + j] = sign(fs::compareNames(names[i], names[j]));
    const auto pair = [&](std::size_t i, std::size_t j) {
        return escaped(names[i], 80) + " and " + escaped(names[j], 80);
    };
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) {
            const int c = cmp[i * n + j];
            FUZZ_CHECK((c == 0) == (names[i] == names[j]),
                       "compareNames is " + std::to_string(c) + " for " + pair(i, j));
            FUZZ_CHECK(c == -cmp[j * n + i], "compareNames is not antisymmetric for " + pair(i, j));
            for (std::size_t k = 0; k < n; ++k) {
                const int jk = cmp[j * n + k], ik = cmp[i * n + k];
                if (c <= 0 && jk <= 0)
                    FUZZ_CHECK(ik <= 0 && (ik < 0 || (c == 0 && jk == 0)),
                               "compareNames is not transitive: " + pair(i, j) + " then " +
                                   escaped(names[k], 80));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string_view> parts = splitParts(asText(data, size), '\0', 3);
    const std::string_view name = parts[0];
    const std::string_view mask = parts.size() > 1 ? parts[1] : std::string_view("*.*");
    const std::string_view third = parts.size() > 2 ? parts[2] : std::string_view("Tmp1.IMP");

    checkMask(name, mask);
    checkMask(third, mask);
    checkMask(name, name);
    checkEqual(name, mask);
    checkEqual(name, third);
    checkEqual(name, upper(name));

    checkOrder({std::string(name), std::string(mask), std::string(third), upper(name), upper(third),
                std::string(name) + std::string(third), std::string(third) + "0",
                "Tmp" + std::string(name)});
    return 0;
}
