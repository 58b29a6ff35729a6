// The spin edit on its own: the value read from the text, the clamp, the keys
// it takes and refuses, and how entering it selects the text.
#include "platform/widgets/spinedit.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <climits>
#include <memory>

using quorin::TSpinEdit;

namespace {

// Shows a spin edit with range 1..99 and value 1 beside a plain line edit, which gives the focus
// somewhere else to go. The tests rely on these starting values: text that does not convert reads
// as 1 because the minimum is 1.
struct SpinFixture : testing::Test {
    void SetUp() override {
        holder = std::make_unique<QWidget>();
        holder->resize(300, 100);
        spin = new TSpinEdit(holder.get());
        spin->setGeometry(10, 10, 80, 26);
        spin->setMinValue(1);
        spin->setMaxValue(99);
        spin->setValue(1);
        other = new QLineEdit(holder.get());
        other->setGeometry(150, 10, 80, 26);
        holder->show();
        holder->activateWindow();
        // Keyboard focus needs an active window. If activation fails, the fatal assertion in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(holder.get()));
    }
    QLineEdit *edit() const { return spin->editor(); }

    // Owns the whole widget tree: spin and other are its children and are deleted with it, so they
    // stay raw pointers and must not be deleted separately.
    std::unique_ptr<QWidget> holder;
    TSpinEdit *spin = nullptr;
    QLineEdit *other = nullptr;
};

// The whole text must convert: leading blanks are skipped, but a trailing blank or a decimal part
// makes it fail and give the minimum, 1. Hex is read after $, x or 0x, so "-$A" gives -10.
// 2147483648 is one too large for an int and fails, while -2147483648 just fits. "150" stays 150
// although the maximum is 99.
TEST_F(SpinFixture, ValueReadsTheWholeTextWithoutClampingAndMinValueWhenItDoesNotConvert) {
    struct Case {
        const char *text;
        int value;
    };
    const Case cases[] = {
        {"150", 150},
        {"0", 0},
        {"-7", -7},
        {"", 1},
        {"-", 1},
        {"+", 1},
        {"  42", 42},
        {"42 ", 1},
        {"1.5", 1},
        {"1,5", 1},
        {"$1F", 31},
        {"0x10", 16},
        {"x5", 5},
        {"-$A", -10},
        {"abc", 1},
        {"2147483648", 1},
        {"-2147483648", INT_MIN},
    };
    for (const Case &c : cases) {
        spin->setText(c.text);
        EXPECT_EQ(spin->Value(), c.value) << '"' << c.text << '"';
        EXPECT_EQ(spin->Text(), c.text) << "reading must not change the text";
    }
}

// Equal bounds turn the clamp off, whatever their value: with 5..5, setting -3 shows "-3". With
// 1..99, 150 becomes 99 and -7 becomes 1.
TEST_F(SpinFixture, SetValueClampsToTheRangeUnlessMinEqualsMax) {
    struct Case {
        int min, max, set;
        const char *text;
    };
    const Case cases[] = {
        {1, 99, 50, "50"}, {1, 99, 150, "99"}, {1, 99, 0, "1"},    {1, 99, -7, "1"},
        {1, 99, 99, "99"}, {1, 99, 1, "1"},    {0, 0, 150, "150"}, {5, 5, -3, "-3"},
    };
    for (const Case &c : cases) {
        // Both bounds go in before the value, because setValue clamps against the range in force
        // when it is called.
        spin->setMinValue(c.min);
        spin->setMaxValue(c.max);
        spin->setValue(c.set);
        EXPECT_EQ(spin->Text(), c.text) << c.min << ".." << c.max << " set " << c.set;
    }
}

// Text that is no number stays as typed, even though Value() would read it as the minimum. "$FF"
// does convert, to 255, so it is replaced by the decimal "99".
TEST_F(SpinFixture, LeavingClampsANumberOutsideTheRangeOnly) {
    struct Case {
        const char *typed, *after;
    };
    const Case cases[] = {{"150", "99"}, {"0", "1"}, {"-5", "1"},    {"42", "42"},
                          {"-", "-"},    {"", ""},   {"1.5", "1.5"}, {"$FF", "99"}};
    for (const Case &c : cases) {
        // The edit must hold the focus first, or moving it to the other widget would cause no
        // focus-out and so no clamp.
        edit()->setFocus(Qt::TabFocusReason);
        spin->setText(c.typed);
        other->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(spin->Text(), c.after) << '"' << c.typed << '"';
    }
}

// The events are sent straight to the edit, so only their reason differs from a real exit. 150
// lies outside 1..99, so a clamp by mistake would show as "99".
TEST_F(SpinFixture, WindowSwitchAndContextMenuAreNotLeaving) {
    edit()->setFocus(Qt::TabFocusReason);
    spin->setText("150");
    QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(edit(), &popupOut);
    QFocusEvent windowOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit(), &windowOut);
    EXPECT_EQ(spin->Text(), "150");
    // Coming back with the window does not select the text either.
    edit()->setCursorPosition(1);
    // Placing the cursor has left nothing selected, so a selection found afterwards could only
    // come from this event.
    QFocusEvent windowIn(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(edit(), &windowIn);
    EXPECT_FALSE(edit()->hasSelectedText());
}

// A step starts from what Value() reads, so "abc" counts as 1 and goes up to 2, "$10" as 16 and
// goes up to "17" in decimal. "150" down is 149, which the clamp brings to 99. With 0..0 there is
// no clamp, and the int limits themselves must hold instead of wrapping round.
TEST_F(SpinFixture, StepsGoThroughTheClampAndNeverWrap) {
    struct Case {
        int min, max;
        const char *start;
        Qt::Key key;
        const char *after;
    };
    const Case cases[] = {
        {1, 99, "5", Qt::Key_Up, "6"},
        {1, 99, "5", Qt::Key_Down, "4"},
        {1, 99, "99", Qt::Key_Up, "99"},
        {1, 99, "1", Qt::Key_Down, "1"},
        {1, 99, "abc", Qt::Key_Up, "2"},
        {1, 99, "-", Qt::Key_Down, "1"},
        {1, 99, "150", Qt::Key_Down, "99"},
        {1, 99, "$10", Qt::Key_Up, "17"},
        {0, 0, "2147483647", Qt::Key_Up, "2147483647"},
        {0, 0, "-2147483648", Qt::Key_Down, "-2147483648"},
    };
    edit()->setFocus(Qt::TabFocusReason);
    for (const Case &c : cases) {
        spin->setMinValue(c.min);
        spin->setMaxValue(c.max);
        // setText bypasses both the typing rule and the clamp, which is how starts such as "abc"
        // and "150" get in.
        spin->setText(c.start);
        QTest::keyClick(edit(), c.key);
        EXPECT_EQ(spin->Text(), c.after) << c.start << (c.key == Qt::Key_Up ? " Up" : " Down");
        // The step buttons do the same.
        spin->setText(c.start);
        // The text was put back to the start value first, as the key press above has already
        // stepped it.
        QTest::mouseClick(c.key == Qt::Key_Up ? spin->upButton() : spin->downButton(),
                          Qt::LeftButton);
        EXPECT_EQ(spin->Text(), c.after) << c.start << " button";
    }
}

// Starting at 15, the values run 25, 15, 5, all inside 1..99, so the clamp plays no part in the
// result.
TEST_F(SpinFixture, IncrementSetsTheStep) {
    spin->setIncrement(10);
    spin->setText("15");
    QTest::keyClick(edit(), Qt::Key_Up);
    EXPECT_EQ(spin->Text(), "25");
    QTest::keyClick(edit(), Qt::Key_Down);
    QTest::keyClick(edit(), Qt::Key_Down);
    EXPECT_EQ(spin->Text(), "5");
}

// Typing is filtered by character, not by whether the result is a number: "+-0123456789" goes in
// without a beep. The $ and x that Value() understands in text set by the program are refused as
// keys.
TEST_F(SpinFixture, TypingTakesDigitsSignsAndTheDecimalSeparatorAndBeepsAtAnythingElse) {
    QSignalSpy beeps(spin, &TSpinEdit::beeped);
    edit()->setFocus(Qt::TabFocusReason);
    spin->setText("");
    QTest::keyClicks(edit(), "+-0123456789");
    EXPECT_EQ(spin->Text(), "+-0123456789");
    EXPECT_EQ(beeps.count(), 0);

    struct Refused {
        Qt::Key key;
        const char *name;
    };
    const Refused refused[] = {{Qt::Key_A, "a"},           {Qt::Key_Space, "space"},
                               {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"},
                               {Qt::Key_Dollar, "$"},      {Qt::Key_X, "x"},
                               {Qt::Key_Asterisk, "*"}};
    // The spy is not cleared in this test, so this running total shows that a refused key beeps
    // exactly once.
    int expected = 0;
    for (const Refused &r : refused) {
        spin->setText("12");
        QTest::keyClick(edit(), r.key);
        EXPECT_EQ(spin->Text(), "12") << r.name;
        EXPECT_EQ(beeps.count(), ++expected) << r.name;
    }
    // Ctrl+M is Enter as a character.
    QTest::keyClick(edit(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(beeps.count(), ++expected);

    // Keys that type nothing edit without a beep.
    spin->setText("123");
    // From the end of "123", Backspace leaves "12"; Home and Delete then take the 1, leaving "2".
    edit()->setCursorPosition(3);
    QTest::keyClick(edit(), Qt::Key_Backspace);
    QTest::keyClick(edit(), Qt::Key_Home);
    QTest::keyClick(edit(), Qt::Key_Delete);
    EXPECT_EQ(spin->Text(), "2");
    // Unlike Ctrl+M above, Ctrl+A acts as the select-all command and adds no beep.
    QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit()->selectedText(), "2");
    EXPECT_EQ(beeps.count(), expected);
}

// Composed input (a dead key and a letter give "á") never reaches the text:
// the edit asks for no input method, and composed text that arrives all the
// same goes by the typing rule.
TEST_F(SpinFixture, ComposedInputIsRefusedAsTypedKeys) {
    QSignalSpy beeps(spin, &TSpinEdit::beeped);
    edit()->setFocus(Qt::TabFocusReason);
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
    EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());

    // A commit is taken or refused as a whole: "3á" holds a valid digit, yet the text stays "12"
    // and there is one beep, not a "3" let through.
    const struct {
        const char *commit;
        const char *text;
        int beeps;
    } cases[] = {{"\xc3\xa1", "12", 1}, {"7", "127", 0}, {"3\xc3\xa1", "12", 1}};
    for (const auto &c : cases) {
        // Cleared for each case, so the expected beep counts stand alone rather than adding up.
        beeps.clear();
        spin->setText("12");
        // The commit goes in at the cursor, so "7" after the second character gives "127".
        edit()->setCursorPosition(2);
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8(c.commit));
        QCoreApplication::sendEvent(edit(), &composed);
        EXPECT_EQ(spin->Text(), c.text) << c.commit;
        EXPECT_EQ(beeps.count(), c.beeps) << c.commit;
    }
}

TEST_F(SpinFixture, TheDecimalSeparatorIsTheLocales) {
    QSignalSpy beeps(spin, &TSpinEdit::beeped);
    // Holds the current default locale. The default is shared by the whole process, so it is put
    // back before the checks, with no fatal assertion in between that could skip the restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    edit()->setFocus(Qt::TabFocusReason);
    spin->setText("1");
    // Puts the cursor after the 1 with nothing selected, so that the comma is appended instead of
    // replacing text.
    edit()->end(false);
    QTest::keyClick(edit(), Qt::Key_Comma);
    QTest::keyClick(edit(), Qt::Key_Period);
    QLocale::setDefault(saved);
    EXPECT_EQ(spin->Text(), "1,");
    EXPECT_EQ(beeps.count(), 1);
    // "1," does not convert, so this 1 is the minimum rather than the digit typed.
    EXPECT_EQ(spin->Value(), 1);
}

TEST_F(SpinFixture, EnteringByKeyboardSelectsTheTextAndByMouseDoesNot) {
    spin->setText("42");
    other->setFocus(Qt::TabFocusReason);
    // Going back with Shift+Tab and forward with Tab works only while the edit and the other
    // widget are neighbours in the tab order.
    QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(edit()->hasFocus());
    EXPECT_EQ(edit()->selectedText(), "42");

    QTest::keyClick(edit(), Qt::Key_Tab);
    ASSERT_TRUE(other->hasFocus());
    QTest::mouseClick(edit(), Qt::LeftButton, {}, QPoint(4, edit()->height() / 2));
    ASSERT_TRUE(edit()->hasFocus());
    EXPECT_FALSE(edit()->hasSelectedText());

    // Focus set by the program counts as keyboard entry.
    other->setFocus(Qt::TabFocusReason);
    edit()->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(edit()->selectedText(), "42");
}

// The focus starts elsewhere, so the click has to bring it in and still make its step, from 1 to
// 2.
TEST_F(SpinFixture, PressingAStepButtonBringsTheFocusIn) {
    other->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(spin->upButton(), Qt::LeftButton);
    EXPECT_TRUE(edit()->hasFocus());
    EXPECT_EQ(spin->Text(), "2");
}

TEST_F(SpinFixture, HeldStepButtonsRepeatAfter400MsThenEvery100MsByDefault) {
    for (QToolButton *button : {spin->upButton(), spin->downButton()}) {
        EXPECT_TRUE(button->autoRepeat());
        EXPECT_EQ(button->autoRepeatDelay(), 400);
        EXPECT_EQ(button->autoRepeatInterval(), 100);
    }
}

// Holding a step button, with short repeat delays so that the test waits for
// values rather than for wall-clock time.
TEST_F(SpinFixture, HoldingAStepButtonRepeatsThroughTheClampAndStopsOnRelease) {
    // Milliseconds: the delay before the first repeat, then the interval between repeats.
    constexpr int first = 20, then = 5;
    spin->setRepeatDelays(first, then);
    QToolButton *up = spin->upButton();
    QToolButton *down = spin->downButton();
    for (QToolButton *button : {up, down}) {
        EXPECT_EQ(button->autoRepeatDelay(), first);
        EXPECT_EQ(button->autoRepeatInterval(), then);
    }

    QTest::mousePress(up, Qt::LeftButton);
    EXPECT_EQ(spin->Text(), "1") << "a press alone does not step";
    // Repeats arrive only while events are processed, which this wait does. Reaching 6 from 1
    // takes five steps; the 10000 ms are just an upper limit.
    ASSERT_TRUE(QTest::qWaitFor([this] { return spin->Value() >= 6; }, 10000));
    // Read only after the wait, as more than the five steps may have been made by then.
    const int held = spin->Value();
    // Releasing over the button completes one last click, then the repeat
    // stops: a timer that expires after several more intervals fires after
    // any repeat step still due.
    QTest::mouseRelease(up, Qt::LeftButton);
    EXPECT_EQ(spin->Value(), held + 1);
    bool settled = false;
    // Fires after 20 + 5 * 5 = 45 ms, long enough for a repeat still running to show up as a
    // changed value.
    QTimer::singleShot(first + 5 * then, [&settled] { settled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&settled] { return settled; }, 10000));
    EXPECT_EQ(spin->Value(), held + 1) << "no step after the release";

    // Held down, the steps go through the clamp and stay at the minimum.
    spin->setValue(30);
    QTest::mousePress(down, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return spin->Text() == "1"; }, 10000)) << spin->Text();
    // Must be reset, or the next wait would return at once and watch no repeats at the minimum.
    settled = false;
    QTimer::singleShot(first + 5 * then, [&settled] { settled = true; });
    ASSERT_TRUE(QTest::qWaitFor([&settled] { return settled; }, 10000));
    EXPECT_EQ(spin->Text(), "1") << "held at the limit";
    // The release makes its own last click here too, and the clamp must hold that one at 1 as
    // well.
    QTest::mouseRelease(down, Qt::LeftButton);
    EXPECT_EQ(spin->Text(), "1");

    // A click steps exactly once.
    spin->setValue(10);
    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_EQ(spin->Text(), "9");
}

} // namespace
