// The print server's password window, answered by keys: Enter gives the
// typed password, Escape gives none.
#include "dialogs/passworddialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace quorin;

namespace {

// Once the password window is up (within a deadline), checks it and types
// `keys` into it, then presses `last`.
void answerWhenShown(const QString &keys, Qt::Key last, std::function<void(QInputDialog *)> check) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // On the heap because it must outlive this function, which returns before the window exists.
    // The handler deletes it.
    auto *timer = new QTimer;
    timer->setInterval(20);
    // Captures by copy: the handler runs later, inside the dialog's own event loop, when the
    // parameters are gone.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "no password window";
                timer->deleteLater();
            }
            return;
        }
        // Stopped before anything is typed, so that no later tick answers the window a second
        // time.
        timer->stop();
        timer->deleteLater();
        check(dialog);
        QLineEdit *edit = dialog->findChild<QLineEdit *>();
        QTest::keyClicks(edit, keys);
        // Closes the window, which lets the waiting ask() return.
        QTest::keyClick(edit, last);
    });
    timer->start();
}

} // namespace

TEST(PasswordDialog, EnterGivesThePasswordEscapeGivesNone) {
    PasswordDialog dialog;
    // Armed before ask(), which blocks until the window is answered.
    answerWhenShown("s3cret!", Qt::Key_Return, [](QInputDialog *shown) {
        EXPECT_EQ(shown->labelText().toStdString(),
                  "The print server printsrv wants the password of ana to print on the queue "
                  "Laser.");
        QLineEdit *edit = shown->findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << "the password is not shown";
    });
    EXPECT_EQ(dialog.ask("printsrv", "ana", "Laser"), std::optional<std::string>("s3cret!"));

    // Some text is typed first, to show that Escape drops it: the result is nullopt, not "typed"
    // or an empty password.
    answerWhenShown("typed", Qt::Key_Escape, [](QInputDialog *) {});
    EXPECT_EQ(dialog.ask("printsrv", "ana", "Laser"), std::nullopt);
}
