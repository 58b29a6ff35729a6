// runModal itself: a dialog that becomes active runs the actions inside its
// loop; one that never becomes active is a test failure, not a silent pass.
#include "tests/support/modalrun.h"

#include <QDialog>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

using quorin::test::NeverActiveResult;
using quorin::test::runModal;
using quorin::test::WatchdogResult;

TEST(RunModal, RunsTheActionsInsideTheLoopOfTheActiveDialog) {
    QDialog dialog;
    bool ran = false;
    const int result = runModal(&dialog, [&] {
        ran = true;
        EXPECT_TRUE(dialog.isActiveWindow());
        dialog.done(7);
    });
    EXPECT_TRUE(ran);
    EXPECT_EQ(result, 7);
}

TEST(RunModal, ActionsThatLeaveTheDialogOpenEndWithTheWatchdog) {
    QDialog dialog;
    EXPECT_EQ(runModal(
                  &dialog, [] {}, 200),
              WatchdogResult);
}

// A dialog placed as a plain child of a window that is never shown has no
// window of its own that could become active.
void runUnfocusable(bool *ran, int *result) {
    QWidget hidden;
    QDialog dialog(&hidden, Qt::SubWindow);
    *result = runModal(&dialog, [ran] { *ran = true; });
}

TEST(RunModal, ADialogThatNeverBecomesActiveFailsTheTest) {
    bool ran = false;
    int result = 0;
    EXPECT_NONFATAL_FAILURE(runUnfocusable(&ran, &result), "never became the active window");
    EXPECT_FALSE(ran);
    EXPECT_EQ(result, NeverActiveResult);
}

} // namespace
