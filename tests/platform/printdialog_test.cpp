// The print dialog component asks the printer object for its default printer
// before anything is shown, and fails without one.
#include "platform/widgets/printdialog.h"
#include "tests/platform/fakeprinters.h"

#include <QApplication>
#include <QPrintDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

using namespace quorin;

namespace {

struct PrintDialogFixture : testing::Test {
    void SetUp() override {
        TPrintDialog::setExecuteHandlerForTests([this] {
            ++shown;
            return answer;
        });
    }
    void TearDown() override { TPrintDialog::setExecuteHandlerForTests(nullptr); }

    QWidget owner;
    int shown = 0;
    bool answer = true;
};

TEST_F(PrintDialogFixture, WithoutADefaultPrinterItFailsAndShowsNothing) {
    test::FakePrinters printers({"A on LPT1:"}, std::nullopt);
    TPrintDialog dialog(&owner);
    try {
        dialog.Execute();
        FAIL() << "no exception";
    } catch (const EPrinter &e) {
        EXPECT_STREQ(e.what(), "There is no default printer currently selected");
    }
    EXPECT_EQ(shown, 0);
}

TEST_F(PrintDialogFixture, WithADefaultPrinterTheDialogIsShownAndItsAnswerReturned) {
    test::FakePrinters printers({"A on LPT1:", "B on LPT2:"}, 1);
    TPrintDialog dialog(&owner);
    EXPECT_TRUE(dialog.Execute());
    answer = false;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(printers.indexQueries, 2);
}

} // namespace

namespace {

TEST(PrintDialogReal, TheSystemDialogIsShownModallyOverItsOwnerAndItsAnswerReturned) {
    test::FakePrinters printers({"A on LPT1:"}, 0);
    QWidget owner;
    owner.show();
    TPrintDialog dialog(&owner);
    bool shown = false;
    QTimer::singleShot(0, [&shown, &owner] {
        QWidget *active = QApplication::activeModalWidget();
        auto *modal = qobject_cast<QPrintDialog *>(active);
        if (!modal) {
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
        modal->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(shown);
}

} // namespace
