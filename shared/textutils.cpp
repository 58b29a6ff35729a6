/*
 * Filters and searches texts byte by byte, keeping no state between calls.
 */
#include "textutils.h"

namespace quorin {

std::string RemoveCaractere(std::string_view text, char c) {
    std::string result;
    result.reserve(text.size());
    for (char ch : text)
        if (ch != c)
            result.push_back(ch);
    return result;
}

std::int32_t PosicaoTexto(std::string_view searched, std::string_view sought) {
    // Signed lengths let n - m go negative: searching "abc" for "abcd" gives -1, so the loop never
    // runs and 0 returns.
    const auto n = static_cast<std::int64_t>(searched.size());
    const auto m = static_cast<std::int64_t>(sought.size());
    for (std::int64_t i = 0; i < n - m; ++i)
        if (searched.compare(std::size_t(i), std::size_t(m), sought) == 0)
            return static_cast<std::int32_t>(i + 1);
    return 0;
}

} // namespace quorin
