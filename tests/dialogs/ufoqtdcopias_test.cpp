// The copies dialog run modally and driven by keys and the mouse, as a caller
// of the suite runs it: what "OK" stores in ConfGeral.QtdCopias, and the
// result of each way of closing.
#include "dialogs/ufoqtdcopias.h"
#include "tests/dialogs/designcheck.h"

#include "platform/widgets/spinedit.h"
#include "shared/confgeral.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "tests/support/modalrun.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using quorin::ConfGeral;
using quorin::TfoQtdCopias;

namespace {

using quorin::test::WatchdogResult;

// Each test gets its own dialog and a count of 0. No accepted entry can store 0, since the range
// is 1 to 99, so a 0 still there after a run shows that nothing was stored.
struct DialogFixture : testing::Test {
    void SetUp() override {
        ConfGeral.QtdCopias = 0;
        dialog = std::make_unique<TfoQtdCopias>();
    }

    QLineEdit *edit() const { return dialog->spnQtdCopias->editor(); }

    // Runs the dialog modally; `actions` runs inside its loop once the window
    // is active. A watchdog ends a run that the actions left open.
    int run(const std::function<void()> &actions) {
        return quorin::test::runModal(dialog.get(), actions);
    }

    // Focus, as the user sees it: keys go to the focused control.
    static QWidget *focused() { return QApplication::focusWidget(); }

    // A real click takes the focus from the edit on its way to OK. That is when an out-of-range
    // text is clamped, so "150" has become "99" by the time the count is stored.
    void clickOk() { QTest::mouseClick(dialog->Button1, Qt::LeftButton); }

    std::unique_ptr<TfoQtdCopias> dialog;
};

TEST_F(DialogFixture, AFreshDialogClosedAtOnceWithOkStoresOne) {
    // Nothing is typed here: the stored 1 comes from the text the dialog opens with, and replaces
    // the 0 from SetUp.
    const int result = run([this] {
        EXPECT_EQ(focused(), edit());
        EXPECT_EQ(edit()->selectedText(), "1");
        clickOk();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ConfGeral.QtdCopias, 1);
}

// `text` is compared before OK is clicked and `shownAfter` after the run, so a row shows whether
// leaving the field rewrote the text. Both go through withSeparator.
struct Entry {
    const char *name;
    std::string text; // "%" stands for the locale's decimal separator
    bool pasted;
    const char *shownAfter; // the text once the focus has left
    int stored;
};

std::string withSeparator(std::string text) {
    const std::string separator = QLocale().decimalPoint().toStdString();
    // The search starts from the front after each replacement and ends when no "%" is left, so the
    // separator itself must not contain one. With a comma as separator, "1%5" becomes "1,5".
    for (std::size_t at; (at = text.find('%')) != std::string::npos;)
        text.replace(at, 1, separator);
    return text;
}

TEST_F(DialogFixture, TheTextTypedOrPastedGivesTheStoredCount) {
    // Only a number outside 1 to 99 has its text rewritten: 150 and $FF (255) become "99", 0 and
    // -7 become "1". Text that does not read as a number stays as entered and stores 1. That
    // includes "7 " with its trailing blank, and 4294967296, which is 2 to the power of 32 and is
    // not clamped to 99. Hexadecimal is read with "$", "0x" or "x" in front, so $1F stores 31.
    const Entry entries[] = {
        {"typed 150", "150", false, "99", 99},
        {"typed 0", "0", false, "1", 1},
        {"typed -7", "-7", false, "1", 1},
        {"typed nothing", "", false, "", 1},
        {"typed -", "-", false, "-", 1},
        {"typed 1 sep 5", "1%5", false, "1%5", 1},
        {"typed +42", "+42", false, "+42", 42},
        {"typed 99", "99", false, "99", 99},
        {"pasted 12", "12", true, "12", 12},
        {"pasted abc", "abc", true, "abc", 1},
        {"pasted $1F", "$1F", true, "$1F", 31},
        {"pasted 0x10", "0x10", true, "0x10", 16},
        {"pasted x5", "x5", true, "x5", 5},
        {"pasted $FF", "$FF", true, "99", 99},
        {"pasted leading blank", " 7", true, " 7", 7},
        {"pasted trailing blank", "7 ", true, "7 ", 1},
        {"pasted beyond 32 bits", "4294967296", true, "4294967296", 1},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        // SetUp runs once for the test, not for each row. Without this reset, a row that stored
        // nothing could pass on the count left by the row before, as many neighbouring rows expect
        // 1.
        ConfGeral.QtdCopias = 0;
        dialog = std::make_unique<TfoQtdCopias>();
        const std::string text = withSeparator(e.text);
        const int result = run([&] {
            ASSERT_EQ(focused(), edit());
            // The whole text is selected on opening: what comes next replaces it.
            if (e.pasted) {
                QGuiApplication::clipboard()->setText(QString::fromStdString(text));
                QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
            } else {
                // Typing an empty string sends no keys, so the selected "1" has to be deleted
                // first. Otherwise the "typed nothing" row would still hold "1".
                QTest::keyClick(focused(), Qt::Key_Backspace);
                QTest::keyClicks(focused(), QString::fromStdString(text));
            }
            // Nothing is clamped during entry: "150" must still stand here, although the same row
            // expects "99" after the click.
            EXPECT_EQ(dialog->spnQtdCopias->Text(), text) << "as entered";
            clickOk();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(dialog->spnQtdCopias->Text(), withSeparator(e.shownAfter));
        EXPECT_EQ(ConfGeral.QtdCopias, e.stored);
    }
}

TEST_F(DialogFixture, OkFromTheKeyboardAfterTabClampsFirst) {
    const int result = run([this] {
        QTest::keyClicks(focused(), "150");
        QTest::keyClick(focused(), Qt::Key_Tab);
        // Tab alone has already clamped the text. The focus must be on OK before Space is sent,
        // because the edit refuses that key and the dialog would stay open.
        ASSERT_EQ(focused(), dialog->Button1);
        EXPECT_EQ(dialog->spnQtdCopias->Text(), "99");
        QTest::keyClick(focused(), Qt::Key_Space);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ConfGeral.QtdCopias, 99);
}

TEST_F(DialogFixture, StepsStopAtOneAndNinetyNine) {
    struct Case {
        const char *start;
        Qt::Key key;
        int presses;
        int stored;
    };
    // Steps past a limit are lost: "98" with three Ups gives 99, 99, 99. Text that is no number
    // counts as 1, so "abc" goes to 2 on Up and stays at 1 on Down. "150" with one Down gives 99:
    // the step starts from 150 as entered, because a step from the clamped 99 would give 98.
    const Case cases[] = {{"99", Qt::Key_Up, 1, 99},   {"1", Qt::Key_Down, 1, 1},
                          {"98", Qt::Key_Up, 3, 99},   {"3", Qt::Key_Down, 3, 1},
                          {"abc", Qt::Key_Up, 1, 2},   {"abc", Qt::Key_Down, 1, 1},
                          {"150", Qt::Key_Down, 1, 99}};
    // The count is not reset between rows. No two neighbouring rows expect the same value, so a
    // row that stored nothing would fail on the value of the one before. Keep that in mind when
    // adding or reordering rows.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start);
        dialog = std::make_unique<TfoQtdCopias>();
        const int result = run([&] {
            // The start text is pasted because the edit refuses letters as keys, so "abc" could
            // not be typed. The paste replaces the text selected on opening.
            QGuiApplication::clipboard()->setText(c.start);
            QTest::keyClick(focused(), Qt::Key_V, Qt::ControlModifier);
            for (int i = 0; i < c.presses; ++i)
                QTest::keyClick(focused(), c.key);
            clickOk();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ConfGeral.QtdCopias, c.stored);
    }
}

TEST_F(DialogFixture, ARefusedKeyBeepsAndLeavesTextAndDialogAsTheyWere) {
    // The spy listens before "12" is typed, so the 4 beeps expected below also show that the
    // digits were silent: one beep for each refused key.
    QSignalSpy beeps(dialog->spnQtdCopias, &quorin::TSpinEdit::beeped);
    const int result = run([&] {
        QTest::keyClicks(focused(), "12");
        for (Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
            QTest::keyClick(focused(), key);
            EXPECT_EQ(dialog->spnQtdCopias->Text(), "12");
            EXPECT_TRUE(dialog->isVisible()) << "Enter must not close the dialog";
            EXPECT_EQ(focused(), edit());
        }
        EXPECT_EQ(beeps.count(), 4);
        EXPECT_EQ(ConfGeral.QtdCopias, 0);
        clickOk();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ConfGeral.QtdCopias, 12);
}

TEST_F(DialogFixture, ClosingOtherwiseReturnsTwoAndKeepsTheCount) {
    struct Way {
        const char *name;
        std::function<void(TfoQtdCopias &)> close;
    };
    // These run only once the dialog is showing, since windowHandle() is null until the native
    // window exists.
    const Way ways[] = {
        {"close box", [](TfoQtdCopias &d) { d.windowHandle()->close(); }},
        {"window system", [](TfoQtdCopias &d) { d.reject(); }},
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        // 7 differs from the typed 42, so a stored entry would show. Both ways use the same
        // dialog; at the second showing the 42 left from the first is selected and typed over.
        ConfGeral.QtdCopias = 7;
        const int result = run([&] {
            QTest::keyClicks(focused(), "42");
            way.close(*dialog);
        });
        EXPECT_EQ(result, 2);
        EXPECT_EQ(ConfGeral.QtdCopias, 7);
    }
}

TEST_F(DialogFixture, EscapeDoesNothingEnterPressesAFocusedOk) {
    // No cancel button: Escape neither closes nor stores. OK is no default
    // button: Enter presses it once it has the focus.
    ConfGeral.QtdCopias = 7;
    const int result = run([&] {
        QTest::keyClicks(focused(), "42");
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        QTest::keyClick(focused(), Qt::Key_Tab);
        ASSERT_EQ(focused(), dialog->Button1);
        // Escape is tried again with the focus on OK, because the key goes to the focused control
        // first and the edit and the button could treat it differently.
        QTest::keyClick(focused(), Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(ConfGeral.QtdCopias, 7);
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ConfGeral.QtdCopias, 42);
}

TEST_F(DialogFixture, TheTextSurvivesToTheNextShowingAndIsSelectedThere) {
    // Both showings use one dialog object. The second is closed without OK, so the 37 in ConfGeral
    // at the end is the one stored by the first.
    ASSERT_EQ(run([&] {
                  QTest::keyClicks(focused(), "37");
                  clickOk();
              }),
              1);
    const int result = run([&] {
        EXPECT_EQ(focused(), edit());
        EXPECT_EQ(edit()->selectedText(), "37");
        dialog->windowHandle()->close();
    });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(ConfGeral.QtdCopias, 37);
}

TEST_F(DialogFixture, HoldingTheUpButtonRepeats) {
    // Short repeat delays: the test waits for the value, not for the clock.
    dialog->spnQtdCopias->setRepeatDelays(20, 5);
    int held = 0;
    const int result = run([&] {
        QToolButton *up = dialog->spnQtdCopias->upButton();
        QTest::mousePress(up, Qt::LeftButton);
        EXPECT_EQ(dialog->spnQtdCopias->Text(), "1") << "a press alone does not step";
        // The wait runs the event loop, which lets the repeat timer fire. The value may already be
        // past 5 when the wait returns, so the stored count is compared with `held`, read after
        // the release, and not with 5.
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->spnQtdCopias->Value() >= 5; }, 10000));
        QTest::mouseRelease(up, Qt::LeftButton);
        held = dialog->spnQtdCopias->Value();
        clickOk();
    });
    EXPECT_EQ(result, 1);
    EXPECT_GE(held, 5);
    EXPECT_EQ(ConfGeral.QtdCopias, held);
}

TEST_F(DialogFixture, OkWithoutTheModalLoopStoresAndStaysOpen) {
    dialog->show();
    // Without an active window no widget has the focus, and focused() would give null to
    // keyClicks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClicks(focused(), "5");
    clickOk();
    EXPECT_EQ(ConfGeral.QtdCopias, 5);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), 1);
}

TEST_F(DialogFixture, BuiltToTheDesignScaledToTheScreen) {
    // The design's sizes are for 120 dots per inch. At 96 the scale is 0.8, so s(17) is 13.6
    // rounded to 14 and s(163) is 130.4 rounded to 130.
    const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 120.0;
    EXPECT_DOUBLE_EQ(dialog->scale(), scale);
    const auto s = [scale](int v) { return qRound(v * scale); };
    EXPECT_EQ(dialog->windowTitle(), "Quantidade de Copias");
    // As it is shown: showing fits Label1's caption.
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    quorin::test::expectBuiltAsDesigned(*dialog, TfoQtdCopias::Design, scale);
    EXPECT_EQ(dialog->Label1->font().pixelSize(), s(17));
    // The font's pixel size and the label's width are both held to the design, so the caption may
    // not be made to fit by a smaller pixel size or a wider label.
    EXPECT_LE(QFontMetrics(dialog->Label1->font()).horizontalAdvance(dialog->Label1->text()),
              dialog->Label1->width())
        << "the caption must fit its designed width";
    EXPECT_EQ(dialog->Label1->width(), s(163)) << "the label keeps its designed width";
    EXPECT_EQ(dialog->spnQtdCopias->font().pixelSize(), s(13));
    EXPECT_TRUE(dialog->spnQtdCopias->font().bold());
    EXPECT_FALSE(dialog->Button1->isDefault());
    EXPECT_FALSE(dialog->Button1->autoDefault());
    EXPECT_EQ(dialog->spnQtdCopias->MinValue(), 1);
    EXPECT_EQ(dialog->spnQtdCopias->MaxValue(), 99);
    EXPECT_EQ(dialog->spnQtdCopias->Text(), "1");
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);

    // The designed size is the outer one, window frame included.
    EXPECT_EQ(dialog->frameGeometry().size(), QSize(s(337), s(157)));
    const QPoint centre = dialog->screen()->geometry().center();
    // The length adds the horizontal and vertical distances, so 2 allows a pixel of rounding in
    // each direction.
    EXPECT_LE((dialog->frameGeometry().center() - centre).manhattanLength(), 2);
}

} // namespace
