// Runs a dialog modally in a test: `actions` run inside the modal loop once
// the dialog's window is active; a watchdog ends a run that the actions left
// open, with WatchdogResult, so a broken dialog fails the test instead of
// hanging it.
#pragma once

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace quorin::test {

inline constexpr int WatchdogResult = -1;

inline int runModal(QDialog *dialog, const std::function<void()> &actions, int timeoutMs = 10000) {
    QTimer::singleShot(0, dialog, [dialog, actions] {
        if (QTest::qWaitForWindowActive(dialog))
            actions();
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, dialog, [dialog] {
        if (dialog->isVisible())
            dialog->done(WatchdogResult);
    });
    watchdog.start(timeoutMs);
    return dialog->exec();
}

} // namespace quorin::test
