/*
 * Finds the spool file while a temporary list sits on the owner.
 */
#include "localizaspool.h"

#include "app/core/spoollookup.h"
#include "app/filelistbox.h"

namespace quorin {

std::optional<std::string> LocalizaSpool(QWidget *owner) {
    const std::string directoryText = spoolDirectoryText();

    // Built before enterDirectory, so that it takes the earlier current directory.
    auto *FL1 = new TFileListBox(owner);
    FL1->setObjectName("FL1");
    enterDirectory(directoryText);
    FL1->setVisible(false);

    std::optional<std::string> name = lastSpoolFile();
    delete FL1;
    return name;
}

} // namespace quorin
