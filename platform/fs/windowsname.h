// Rules of Windows names that do not depend on any file system.
//
// isValidWindowsName(component)
//   A file or folder name Windows can spell: no control byte (1-31) and none
//   of < > : " | * ? \ /. A name holding one of these can exist on Linux but
//   can never be reached by a Windows name.
//
// badNetworkName(server, share)
//   "\\SERVER\SHARE" with a server "." or ".." is a bad network path (53),
//   with a share "." or ".." a bad network name (67); else 0. No network name
//   climbs out of the map of shares that way.
//
// isSeparator(c), isDriveLetter(c)
//   "\" and "/" both separate the components of a Windows name; a drive is
//   an ASCII letter (and its colon).
//
// reservedDeviceName(name)
//   The reserved device names are CON, PRN, AUX, NUL, COM1..COM9 and
//   LPT1..LPT9, letter case ignored: the name in lower case when it is one of
//   them exactly ("Lpt1" -> "lpt1"), else nullopt. The drive map's device
//   links are named so.
//
// dosDeviceName(name): which DOS device a Windows name stands for.
//
// A name stands for a reserved device when
//   - it is "\\.\NAME" (either slash) with NAME a reserved name;
//   - or, unless it is a network name ("\\server\share\..."), its last
//     component (after the last "\" or "/", or after a drive "X:") is a
//     reserved name once a final ":" is dropped, trailing spaces and dots are
//     dropped, everything from the first "." or ":" on is dropped (an
//     extension), and spaces before that are dropped.
// So "LPT1", "lpt1:", "LPT1 ", "LPT1.", "LPT1: " and "\\.\LPT1" name the
// port, and so do "LPT1.txt" and "C:\SAIDA\LPT1": a reserved name is the
// device in every folder and with any extension, as Windows has always read
// it; such a name can never be a file. "LPT10", "LPT0", "LPT1x" and
// "\\SERVER\LPT1" are no devices.
//
//   dosDeviceName("C:\\SAIDA\\lpt1.txt") == "lpt1"
//   dosDeviceName("Laser")               == std::nullopt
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
int badNetworkName(std::string_view server, std::string_view share);
std::optional<std::string> reservedDeviceName(std::string_view name);
// The device's reserved name in lower case ("lpt1"), or nullopt.
std::optional<std::string> dosDeviceName(std::string_view winName);

} // namespace quorin::fs
