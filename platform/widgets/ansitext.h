// The suite's texts are 8-bit strings. For display they are decoded as UTF-8
// when they are valid UTF-8, else as Windows-1252 (the code page the suite's
// reports were written in); the bytes themselves are never changed.
#pragma once

#include <QString>

#include <string_view>

namespace quorin {

QString ansiToQString(std::string_view bytes);

} // namespace quorin
