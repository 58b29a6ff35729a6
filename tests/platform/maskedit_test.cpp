// The lines-per-page field with the mask "!990;0; ": three positions with
// blanks kept in front, Text without them, typing in overwrite, and the
// refusal to leave the field after a change with its last position blank.
#include "platform/widgets/maskedit.h"
#include "tests/platform/errorbox.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quorin;

namespace {

// The tests compare the recorded box text with this string as a whole, so the two blanks after the
// period count.
const std::string Refusal = "Invalid input value.  Use escape key to abandon changes.";

TEST(MaskEditText, TheProgramsTextFillsThePositionsFromTheRight) {
    struct Case {
        const char *set, *edit, *text;
    };
    // Columns: the text the program sets, all three positions, and Text. Short text is set against
    // the right end: "5" gives "  5". Text drops the blanks in front but keeps those inside or
    // behind, so "5 8" and "12 " come back whole. Of "1234" the first three characters stay.
    const Case cases[] = {
        {"066", "066", "066"}, {"058", "058", "058"}, {"58", " 58", "58"},   {"5", "  5", "5"},
        {"", "   ", ""},       {" 58", " 58", "58"},  {"5 8", "5 8", "5 8"}, {"1234", "123", "123"},
        {"-05", " 05", "05"},  {"ab7", "  7", "7"},   {"12 ", "12 ", "12 "},
    };
    TMaskEdit edit;
    EXPECT_EQ(edit.EditText(), "   ") << "the field starts blank";
    EXPECT_EQ(edit.Text(), "");
    for (const Case &c : cases) {
        edit.setText(c.set);
        EXPECT_EQ(edit.EditText(), c.edit) << '"' << c.set << '"';
        EXPECT_EQ(edit.Text(), c.text) << '"' << c.set << '"';
        // One field serves all the cases, so setText must replace the previous text entirely and
        // must not itself count as a change by the user.
        EXPECT_FALSE(edit.Modified());
    }
}

struct MaskFixture : testing::Test {
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        // Qt's tab order follows the order in which the children are made: before, edit, after.
        // The Tab keys in these tests rely on it. The window owns all three and deletes them.
        before = new QPushButton("before", window.get());
        before->setGeometry(0, 10, 60, 24);
        edit = new TMaskEdit(window.get());
        edit->setGeometry(70, 10, 98, 24);
        after = new QPushButton("after", window.get());
        after->setGeometry(180, 10, 60, 24);
        QObject::connect(after, &QPushButton::clicked, [this] { ++afterClicks; });
        window->show();
        window->activateWindow();
        // Focus needs an active window. A failed ASSERT in SetUp keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Set before the field is entered, so "066" is the text that Escape later brings back.
        edit->setText("066");
        before->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(before, Qt::Key_Tab); // enters the field, all selected
        ASSERT_TRUE(edit->hasFocus());
    }
    void type(const char *keys) { QTest::keyClicks(edit, keys); }
    // Lets the refusal's queued part (focus back, error box) run.
    static void settle() {
        // More than one round, because work run in one round may queue more for the next.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    std::unique_ptr<QWidget> window;
    QPushButton *before = nullptr;
    QPushButton *after = nullptr;
    TMaskEdit *edit = nullptr;
    int afterClicks = 0;
    test::ErrorBoxRecorder box;
};

// The field asks for no input method, and composed text (a dead key and a
// letter give "á") that arrives all the same changes nothing.
TEST_F(MaskFixture, ComposedInputNeverReachesTheField) {
    // SetUp left the focus in the field, so the focus object asked here is the field itself.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &query);
    EXPECT_FALSE(query.value(Qt::ImEnabled).toBool());
    // The first string is "á" in UTF-8. The "7" would be accepted if typed, so it shows that the
    // composed route is refused and not just the character.
    for (const char *commit : {"\xc3\xa1", "7"}) {
        QInputMethodEvent composed;
        composed.setCommitString(QString::fromUtf8(commit));
        QCoreApplication::sendEvent(edit, &composed);
        EXPECT_EQ(edit->text(), QStringLiteral("066")) << commit;
    }
}

TEST_F(MaskFixture, TypingOverwritesPositionByPosition) {
    QSignalSpy beeps(edit, &TMaskEdit::beeped);
    struct Case {
        const char *keys;
        const char *edit;
        int beeps;
    };
    const Case cases[] = {
        {" 58", " 58", 0},                   // a blank in front, then 58
        {"058", "058", 0},  {"7", "7  ", 0}, // the selection is blanked, typing starts at its front
        {"1x2", "12 ", 1},                   // a letter is refused
        {"12 ", "12 ", 1},                   // position 3 takes no blank
        {"1234", "123", 1},                  // nothing past position 3
    };
    for (const Case &c : cases) {
        // Setting the text also resets Modified, so the check at the end of the case sees only
        // what typing did.
        edit->setText("066");
        edit->selectAll();
        beeps.clear();
        // For "1x2" the 1 fills position 1, the x beeps without moving the cursor, and the 2 fills
        // position 2, which leaves "12 ".
        type(c.keys);
        EXPECT_EQ(edit->EditText(), c.edit) << c.keys;
        EXPECT_EQ(beeps.count(), c.beeps) << c.keys;
        EXPECT_TRUE(edit->Modified());
    }

    edit->setText("123");
    // With the cursor at 2, Backspace blanks the 2 of "123" and steps back to 1. The 3 keeps its
    // place, as nothing closes up.
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->EditText(), "1 3");
    EXPECT_EQ(edit->cursorPosition(), 1);
    QTest::keyClick(edit, Qt::Key_Home);
    // Delete blanks the position at the cursor and leaves the cursor where it is.
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->EditText(), "  3");
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(edit->Text(), "3");
    EXPECT_EQ(edit->EditText().size(), 3u) << "the field always holds three positions";
}

TEST_F(MaskFixture, TabAfterAChangeWithTheLastPositionBlankIsRefused) {
    QSignalSpy beeps(edit, &TMaskEdit::beeped);
    type("5"); // "5  "
    QTest::keyClick(edit, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(box.texts, std::vector<std::string>{Refusal});

    // The refused Tab left the text "5  " and the focus in the field, so Enter meets the same
    // state and adds a second box and beep.
    QTest::keyClick(edit, Qt::Key_Return);
    settle();
    EXPECT_EQ(box.texts.size(), 2u) << "Enter is refused the same way";
    EXPECT_EQ(beeps.count(), 2);

    // Nothing is selected now, so the blank overwrites the old 5, and 5 and 8 fill the other
    // positions: " 58".
    edit->setCursorPosition(0);
    type(" 58");
    QTest::keyClick(edit, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(after->hasFocus()) << "a digit in position 3 leaves freely";
    EXPECT_EQ(edit->Text(), "58");
    EXPECT_EQ(box.texts.size(), 2u);
}

TEST_F(MaskFixture, AClickElsewhereIsRefusedAndHasNoOtherEffect) {
    type("5");
    QTest::mouseClick(after, Qt::LeftButton);
    settle();
    EXPECT_TRUE(edit->hasFocus()) << "the focus goes back into the field";
    EXPECT_EQ(afterClicks, 0) << "the click never reached the button";
    EXPECT_EQ(box.texts, std::vector<std::string>{Refusal});
    EXPECT_EQ(edit->EditText(), "5  ") << "the text stays for the user to mend";
    EXPECT_TRUE(edit->Modified());

    // A refusal clears neither the text nor Modified, so the second click is refused for the same
    // reason as the first.
    QTest::mouseClick(after, Qt::LeftButton);
    settle();
    EXPECT_EQ(afterClicks, 0);
    EXPECT_EQ(box.texts.size(), 2u) << "each try is refused";
}

TEST_F(MaskFixture, EscapeRestoresTheTextOfEntryAndThenTheFieldMayBeLeft) {
    type("5");
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->EditText(), "066");
    EXPECT_FALSE(edit->Modified());
    // Modified is false again, so this click is let through and reaches the button.
    QTest::mouseClick(after, Qt::LeftButton);
    settle();
    EXPECT_EQ(afterClicks, 1);
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(MaskFixture, AnUnchangedFieldIsLeftFreelyEvenWhenBlank) {
    // The last position is blank, but a text set by the program is no change. A refusal needs
    // both.
    edit->setText("");
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Tab);
    settle();
    EXPECT_TRUE(after->hasFocus());
    EXPECT_TRUE(box.texts.empty());
}

TEST_F(MaskFixture, TheWindowGoingAwayIsNotLeaving) {
    // Leaves "5  " in the field, a state in which Tab or a click elsewhere would be refused, so an
    // empty box list tells the two cases apart.
    type("5");
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    settle();
    EXPECT_TRUE(box.texts.empty());
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_TRUE(edit->Modified()) << "coming back with the window is not entering";
    // Had the return of the window counted as entering, Escape would bring back "5  " instead of
    // "066".
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->EditText(), "066");
}

} // namespace
