/*
 * Asks for a job's password in a modal Qt input box, with question() supplying the text that ask()
 * shows.
 */
#include "passworddialog.h"

#include "platform/widgets/application.h"

#include <QInputDialog>
#include <QLineEdit>

namespace quorin {

std::string PasswordDialog::question(const std::string &server, const std::string &user,
                                     const std::string &queue) {
    return "The print server " + server + " wants the password of " + user +
           " to print on the queue " + queue + ".";
}

std::optional<std::string> PasswordDialog::ask(const std::string &server, const std::string &user,
                                               const std::string &queue) {
    bool ok = false;
    QString text = QInputDialog::getText(nullptr, QString::fromStdString(Application::title()),
                                         QString::fromStdString(question(server, user, queue)),
                                         QLineEdit::Password, QString(), &ok);
    // OK with nothing typed gives an empty string, not nullopt; ok stays false only when the box
    // is dismissed.
    std::optional<std::string> password;
    if (ok)
        password = text.toStdString();
    // Must follow the conversion above: it overwrites this QString's characters, while the
    // returned copy keeps the password.
    text.fill(QChar(0));
    return password;
}

} // namespace quorin
