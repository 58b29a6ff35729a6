// Letter case of the ASCII letters A-Z and a-z alone; every other byte stands
// for itself. Device, drive, share, host and port names are compared this
// way; file names follow the fuller rule of platform/fs/wildcard.h.
//
//   lowerAscii("LPT1:")                              == "lpt1:"
//   equalsIgnoringAsciiCase("LocalHost", "localhost") == true
//   equalsIgnoringAsciiCase("\xC3\x89", "\xC3\xA9")   == false  (not ASCII)
#pragma once

#include <string>
#include <string_view>

namespace quorin {

constexpr char lowerAscii(char c) noexcept {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

constexpr char upperAscii(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

inline std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char &c : out)
        c = lowerAscii(c);
    return out;
}

constexpr bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

} // namespace quorin
