// TFileListBox: a list of the plain files of one directory that match a mask,
// sorted as the file layer sorts names (case-blind, digits as characters),
// directories and hidden or system files left out.
//
// It takes the process's current directory and the mask "*.*" when it is
// created, and reads the directory when it is first shown, so a list that is
// never shown costs nothing.
#pragma once

#include <QListWidget>

#include <string>

namespace quorin {

class TFileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TFileListBox(QWidget *parent = nullptr);

    const std::string &directory() const { return m_directory; }
    const std::string &mask() const { return m_mask; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void readDirectory();

    std::string m_directory;
    std::string m_mask = "*.*";
    bool m_read = false;
};

} // namespace quorin
