/*
 * Converts the bytes to UTF-8 first, since QString::fromUtf8 expects valid UTF-8.
 */
#include "ansitext.h"

#include "platform/rtl/ansitext.h"

namespace quorin {

QString ansiToQString(std::string_view bytes) {
    const std::string text = ansiToUtf8(bytes);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace quorin
