/*
 * Lists a folder's files in a widget, reading them when it is first shown.
 */
#include "filelistbox.h"

#include "platform/fs/directorylisting.h"
#include "platform/widgets/ansitext.h"

#include <QDir>

namespace quorin {

TFileListBox::TFileListBox(QWidget *parent) : QListWidget(parent) {
    // Fixed here, so entering another directory later does not change what is listed.
    m_directory = QDir::currentPath().toStdString();
    setGeometry(0, 0, 145, 97);
}

void TFileListBox::showEvent(QShowEvent *event) {
    if (!m_read)
        readDirectory();
    QListWidget::showEvent(event);
}

void TFileListBox::readDirectory() {
    // Set before reading, so a failed folder is not retried at the next show.
    m_read = true;
    clear();
    try {
        for (const std::string &name : fs::listFiles(m_directory, m_mask))
            addItem(ansiToQString(name));
    } catch (const std::exception &) {
        // A directory that cannot be read shows as an empty list.
    }
}

} // namespace quorin
