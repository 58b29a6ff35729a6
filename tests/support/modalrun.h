// Runs a dialog modally in a test: `actions` run inside the modal loop once
// the dialog's window is active; a watchdog ends a run that the actions left
// open, with WatchdogResult, so a broken dialog fails the test instead of
// hanging it.
//
// A dialog whose window never becomes active fails the test: the actions do
// not run (they would press keys into whatever has the focus), the run ends
// at once with NeverActiveResult and a test failure is recorded.
#pragma once

#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace quorin::test {

inline constexpr int WatchdogResult = -1;
inline constexpr int NeverActiveResult = -2;

inline int runModal(QDialog *dialog, const std::function<void()> &actions, int timeoutMs = 10000) {
    QTimer::singleShot(0, dialog, [dialog, actions] {
        if (QTest::qWaitForWindowActive(dialog)) {
            actions();
            return;
        }
        ADD_FAILURE() << "the dialog \"" << dialog->windowTitle().toStdString()
                      << "\" never became the active window; its actions did not run";
        dialog->done(NeverActiveResult);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, dialog,
                     [dialog] { dialog->done(WatchdogResult); });
    watchdog.start(timeoutMs);
    return dialog->exec();
}

} // namespace quorin::test
