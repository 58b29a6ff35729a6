// Rules of Windows names that do not depend on any file system.
//
// isValidWindowsName(component)
//   A file or folder name Windows can spell: no control byte (1-31) and none
//   of < > : " | * ? \ /. A name holding one of these can exist on Linux but
//   can never be reached by a Windows name.
//
// isSeparator(c), isDriveLetter(c)
//   "\" and "/" both separate the components of a Windows name; a drive is
//   an ASCII letter (and its colon).
//
// reservedDeviceName(name)
//   The reserved device names are CON, PRN, AUX, NUL, COM1..COM9 and
//   LPT1..LPT9, letter case ignored: the name in lower case when it is one of
//   them exactly ("Lpt1" -> "lpt1"), else nullopt. As on Windows, the
//   superscripts one, two and three (Windows-1252 B9, B2, B3, or their
//   UTF-8 forms) are digits of a COM or LPT name: "LPT\xB9" -> "lpt1".
//   The drive map's device links are named so.
//
// How a whole name reads (a device, a share, a drive, ...) and the errors it
// carries are decided by WindowsPath::classify (windowspath.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorin::fs {

constexpr bool isSeparator(char c) noexcept {
    return c == '\\' || c == '/';
}
constexpr bool isDriveLetter(char c) noexcept {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isValidWindowsName(std::string_view component);
std::optional<std::string> reservedDeviceName(std::string_view name);

} // namespace quorin::fs
