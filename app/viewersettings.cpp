/*
 * Picks the viewer's first character set from a chain of optional sources, and keeps that choice
 * and the window size between runs. Each access makes its own short-lived QSettings object, whose
 * destructor writes pending changes, so no caller has to sync.
 */
#include "viewersettings.h"

#include <QSettings>

#include <cups/cups.h>

#include <exception>
#include <string>

namespace quorin {

namespace {

QSettings settings() {
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("quorin"),
                     QStringLiteral("viewer"));
}

} // namespace

pages::Charset ViewerSettings::startingCharset(std::optional<pages::Charset> commandLine) {
    if (commandLine)
        return *commandLine;
    if (const auto remembered = rememberedCharset())
        return *remembered;
    // Asked last, so the printing library is not consulted when an earlier source has answered.
    if (const auto queue = defaultQueueCharset())
        return *queue;
    return pages::Charset::Windows1252;
}

void ViewerSettings::rememberCharset(pages::Charset charset) {
    settings().setValue(QStringLiteral("charset"), QString::fromUtf8(pages::charsetName(charset)));
}

std::optional<pages::Charset> ViewerSettings::rememberedCharset() {
    const QString name = settings().value(QStringLiteral("charset")).toString();
    if (name.isEmpty())
        return std::nullopt;
    return pages::charsetByName(name.toStdString());
}

std::optional<pages::Charset> ViewerSettings::defaultQueueCharset() {
    try {
        cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
        if (!dest)
            return std::nullopt;
        const char *value = cupsGetOption("quorin-charset", dest->num_options, dest->options);
        // Copied before cupsFreeDests() releases the option strings that value points into.
        const std::string name = value ? value : "";
        cupsFreeDests(1, dest);
        return pages::charsetByName(name);
    } catch (const std::exception &) {
        // The printing library cannot be loaded: no queue to ask.
        return std::nullopt;
    }
}

std::optional<QSize> ViewerSettings::rememberedSize() {
    const QSize size = settings().value(QStringLiteral("size")).toSize();
    // A missing key gives QSize(-1, -1), which is not valid; isEmpty() also refuses a zero side,
    // such as 800 x 0, which isValid() accepts.
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    return size;
}

void ViewerSettings::rememberSize(QSize size) {
    settings().setValue(QStringLiteral("size"), size);
}

} // namespace quorin
