#include "windowsname.h"

#include "platform/rtl/asciicase.h"

namespace quorin::fs {

bool isValidWindowsName(std::string_view name) {
    for (unsigned char c : name) {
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

std::optional<std::string> reservedDeviceName(std::string_view name) {
    if (name.size() != 3 && name.size() != 4)
        return std::nullopt;
    std::string key = lowerAscii(name);
    if (key == "con" || key == "prn" || key == "aux" || key == "nul")
        return key;
    if (key.size() == 4 && (key.starts_with("com") || key.starts_with("lpt")) && key[3] >= '1' &&
        key[3] <= '9')
        return key;
    return std::nullopt;
}

} // namespace quorin::fs
