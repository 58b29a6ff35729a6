// A suite text for display: decoded as UTF-8 when it is valid UTF-8, else as
// Windows-1252 (platform/rtl/ansitext.h); the bytes themselves are never
// changed.
#pragma once

#include <QString>

#include <string_view>

namespace quorin {

QString ansiToQString(std::string_view bytes);

} // namespace quorin
