// The print dialog component asks the printer object for its default printer
// before anything is shown, and fails without one.
#include "platform/widgets/printdialog.h"
#include "tests/support/fakeprinterbackend.h"

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

// Stands in for the modal system dialog: counts the showings, gives the answer.
struct RecordingRunner : PrintDialogRunner {
    bool run(QWidget *owner) override {
        owners.push_back(owner);
        return answer;
    }
    // One entry for each showing, in order; empty means that the dialog was never shown.
    std::vector<QWidget *> owners;
    bool answer = true;
};

struct PrintDialogFixture : testing::Test {
    // The order matters: `use` is built from `runner`, and members are destroyed in reverse, so
    // the override ends while the runner still exists.
    QWidget owner;
    RecordingRunner runner;
    ScopedOverride<PrintDialogRunner> use{runner};
};

TEST_F(PrintDialogFixture, WithoutADefaultPrinterItFailsAndShowsNothing) {
    // The list holds a printer but no default is named, so having some printer is not enough.
    test::FakePrinterBackend printers({{"A", "localhost"}}, std::nullopt);
    TPrintDialog dialog(&owner);
    try {
        dialog.Execute();
        FAIL() << "no exception";
    } catch (const EPrinter &e) {
        EXPECT_STREQ(e.what(), "There is no default printer currently selected");
    }
    EXPECT_TRUE(runner.owners.empty());
}

TEST_F(PrintDialogFixture, WithADefaultPrinterTheDialogIsShownAndItsAnswerReturned) {
    test::FakePrinterBackend printers({{"A", "localhost"}, {"B", "localhost"}}, "B");
    TPrintDialog dialog(&owner);
    EXPECT_TRUE(dialog.Execute());
    // The same dialog runs again with the other answer, so the result must come from the runner
    // each time.
    runner.answer = false;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(runner.owners, (std::vector<QWidget *>{&owner, &owner}));
}

} // namespace

namespace {

TEST(PrintDialogReal, TheSystemDialogIsShownModallyOverItsOwnerAndItsAnswerReturned) {
    test::FakePrinterBackend printers({{"A", "localhost"}}, "A");
    QWidget owner;
    owner.show();
    TPrintDialog dialog(&owner);
    bool shown = false;
    // Must be queued before Execute, which blocks in the dialog's own event loop; the timer fires
    // inside that loop.
    QTimer::singleShot(0, [&shown, &owner] {
        QWidget *active = QApplication::activeModalWidget();
        auto *modal = qobject_cast<QPrintDialog *>(active);
        if (!modal) {
            // ADD_FAILURE goes on where FAIL would return at once. Any other dialog must still be
            // closed, or Execute would not come back.
            ADD_FAILURE() << "no print dialog";
            if (auto *other = qobject_cast<QDialog *>(active))
                other->reject();
            return;
        }
        shown = true;
        EXPECT_EQ(modal->parentWidget(), &owner);
        const auto options = modal->options();
        EXPECT_FALSE(options & QAbstractPrintDialog::PrintToFile);
        EXPECT_FALSE(options & QAbstractPrintDialog::PrintSelection);
        EXPECT_FALSE(options & QAbstractPrintDialog::PrintPageRange);
        // Ends the modal loop and is the source of the false that Execute returns.
        modal->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    // Execute could return false without any dialog; this proves that the timer found one.
    EXPECT_TRUE(shown);
}

} // namespace
