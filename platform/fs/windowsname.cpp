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

int badNetworkName(std::string_view server, std::string_view share) {
    if (server == "." || server == "..")
        return 53; // the network path was not found
    if (share == "." || share == "..")
        return 67; // the network name cannot be found
    return 0;
}

std::optional<std::string> dosDeviceName(std::string_view name) {
    const bool twoSeparators = name.size() >= 2 && isSeparator(name[0]) && isSeparator(name[1]);
    if (twoSeparators && name.size() >= 4 && name[2] == '.' && isSeparator(name[3]))
        return reservedDeviceName(name.substr(4)); // \\.\NAME: the device namespace itself
    if (twoSeparators)
        return std::nullopt; // a network name

    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.remove_suffix(1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (isSeparator(name[i]))
            start = i + 1;
    if (start == 0 && name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0]))
        start = 2; // "X:NAME"
    name.remove_prefix(start);
    if (const std::size_t end = name.find_first_of(".:"); end != std::string_view::npos)
        name = name.substr(0, end);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return reservedDeviceName(name);
}

} // namespace quorin::fs
