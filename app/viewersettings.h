// ViewerSettings: what the report viewer remembers for the user, and where
// its character set starts.
//
// Kept with QSettings in the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config) as quorin/viewer.conf:
//   charset   the character set last chosen in the View menu
//   size      the window's size when it was last closed (not full screen)
//
// The character set a report is first shown in, first that applies:
//   1. the one the command line names (--charset);
//   2. the one the user last chose in the viewer;
//   3. the option quorin-charset of the default printer queue (libcups'
//      default destination with the user's lpoptions), the character set
//      the report prints in there; a queue or a scheduler that cannot be
//      asked counts as no option;
//   4. Windows-1252.
#pragma once

#include "platform/pages/charset.h"

#include <QSize>

#include <optional>

namespace quorin {

class ViewerSettings {
public:
    static pages::Charset startingCharset(std::optional<pages::Charset> commandLine);
    static void rememberCharset(pages::Charset charset);
    static std::optional<pages::Charset> rememberedCharset();
    // The default queue's quorin-charset, when it names a known set.
    static std::optional<pages::Charset> defaultQueueCharset();

    static std::optional<QSize> rememberedSize();
    static void rememberSize(QSize size);
};

} // namespace quorin
