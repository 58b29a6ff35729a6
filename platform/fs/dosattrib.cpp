#include "dosattrib.h"

#include "os.h"

#include <cerrno>

namespace quorin::fs {

namespace {

// The text part: "0x" and hex digits, leading blanks skipped, ending at the
// first byte that is no hex digit.
std::optional<std::uint32_t> parseText(std::string_view value) {
    std::size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    if (i + 1 >= value.size() || value[i] != '0' || (value[i + 1] != 'x' && value[i + 1] != 'X'))
        return std::nullopt;
    i += 2;
    std::uint64_t bits = 0;
    std::size_t digits = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = unsigned(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            break;
        bits = bits * 16 + digit;
        if (bits > 0xFFFFFFFFull)
            return std::nullopt;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return static_cast<std::uint32_t>(bits);
}

std::uint32_t littleEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The binary part (dosattrib.h) of a value whose text ends with the NUL at
// `nul`: the attributes when it is a block of version 3, 4 or 5 that marks
// them valid.
std::optional<std::uint32_t> parseBlock(std::string_view value, std::size_t nul) {
    std::size_t at = nul + 1;
    at += at % 2;
    if (value.size() < at + 4)
        return std::nullopt;
    const std::uint32_t version = littleEndian(value, at, 2);
    if (littleEndian(value, at + 2, 2) != version || version < 3 || version > 5)
        return std::nullopt;
    at += 4;
    at += (4 - at % 4) % 4;
    if (value.size() < at + 8)
        return std::nullopt;
    if ((littleEndian(value, at, 4) & DosValidAttrib) == 0)
        return std::nullopt;
    return littleEndian(value, at + 4, 4);
}

} // namespace

std::optional<std::uint32_t> parseDosAttrib(std::string_view value) {
    const std::size_t nul = value.find('\0');
    if (nul != std::string_view::npos) {
        if (const auto bits = parseBlock(value, nul))
            return bits;
    }
    return parseText(value.substr(0, nul));
}

std::uint32_t dosAttributes(const std::string &linuxPath) {
    // Samba's values fit easily (a text of up to 10 bytes and a block of up
    // to 60); ERANGE (a longer value) is read again in full.
    char small[128];
    ssize_t n = os().getxattr(linuxPath.c_str(), kDosAttribXattr, small, sizeof small);
    if (n >= 0)
        return parseDosAttrib(std::string_view(small, std::size_t(n))).value_or(0);
    if (errno != ERANGE)
        return 0;
    const ssize_t size = os().getxattr(linuxPath.c_str(), kDosAttribXattr, nullptr, 0);
    if (size <= 0 || size > 65536)
        return 0;
    std::string value(std::size_t(size), '\0');
    n = os().getxattr(linuxPath.c_str(), kDosAttribXattr, value.data(), value.size());
    if (n < 0)
        return 0;
    value.resize(std::size_t(n));
    return parseDosAttrib(value).value_or(0);
}

bool isHiddenOrSystem(const std::string &linuxPath) {
    return (dosAttributes(linuxPath) & (DosHidden | DosSystem)) != 0;
}

} // namespace quorin::fs
