/*
 * Checks names by their bytes alone, without touching a file system. isValidWindowsName() refuses
 * a name at its first forbidden byte and accepts an empty one; reservedDeviceName() compares three
 * lowered letters and, for the numbered ports, lets deviceDigit() read the rest.
 */
#include "windowsname.h"

#include "platform/rtl/asciicase.h"

namespace quorin::fs {

bool isValidWindowsName(std::string_view name) {
    for (unsigned char c : name) {
        // `c` is unsigned, so bytes from 0x80 up are not taken for control bytes.
        if (c < 32)
            return false;
        switch (c) {
        case '<':
        case '>':
        case ':':
        case '"':
        case '|':
        case '*':
        case '?':
        case '\\':
        case '/':
            return false;
        default:
            break;
        }
    }
    return true;
}

namespace {

// The digit of a COM or LPT name: 1 to 9, or the superscripts one, two and
// three, which Windows counts as digits there (in Windows-1252 or UTF-8).
char deviceDigit(std::string_view digit) {
    if (digit.size() == 1 && digit[0] >= '1' && digit[0] <= '9')
        return digit[0];
    if (digit.size() == 2 && digit[0] == '\xC2')
        digit.remove_prefix(1);
    if (digit.size() == 1) {
        switch (digit[0]) {
        case '\xB9':
            return '1';
        case '\xB2':
            return '2';
        case '\xB3':
            return '3';
        default:
            break;
        }
    }
    return 0;
}

} // namespace

std::optional<std::string> reservedDeviceName(std::string_view name) {
    // Five bytes are "com" or "lpt" with a two-byte UTF-8 superscript; "com10" has that length
    // too, but deviceDigit() gives 0 for it.
    if (name.size() < 3 || name.size() > 5)
        return std::nullopt;
    std::string key = lowerAscii(name.substr(0, 3));
    if (name.size() == 3) {
        if (key == "con" || key == "prn" || key == "aux" || key == "nul")
            return key;
        return std::nullopt;
    }
    if (key != "com" && key != "lpt")
        return std::nullopt;
    if (const char digit = deviceDigit(name.substr(3)))
        return key + digit;
    return std::nullopt;
}

} // namespace quorin::fs
