// The radio button's rule, for the program and the user alike: becoming
// checked unchecks the siblings under the same parent and runs OnClick;
// checking a checked one does nothing; unchecking runs nothing.
#include "platform/widgets/radiobutton.h"
#include "tests/platform/errorbox.h"

#include "platform/rtl/exceptions.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace quorin;

namespace {

// Puts three radio buttons under one parent and a fourth under another in a shown window, then
// checks them by call, mouse and key. The handler that make() installs adds the button's name and
// the states of the first three to one log, so a single string proves both the order of the calls
// and what each handler saw. The last test puts in a handler that throws, to see where the
// exception ends up.
struct RadioFixture : testing::Test {
    void SetUp() override {
        window = std::make_unique<QWidget>();
        window->resize(300, 120);
        groupA = new QWidget(window.get());
        groupA->setGeometry(0, 0, 300, 40);
        groupB = new QWidget(window.get());
        groupB->setGeometry(0, 50, 300, 40);
        a1 = make("a1", groupA, 0);
        a2 = make("a2", groupA, 100);
        a3 = make("a3", groupA, 200);
        b1 = make("b1", groupB, 0);
        window->show();
        // Mouse and key events are sent to these widgets later, so the window has to be on screen
        // first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    TRadioButton *make(const char *name, QWidget *parent, int x) {
        auto *button = new TRadioButton(name, parent);
        button->setGeometry(x, 5, 90, 25);
        // The states are read while the handler runs: "a1+-- " means that a1 was checked and the
        // other two were not at that moment.
        button->OnClick = [this, name] {
            log += name;
            log += a1->Checked() ? "+" : "-";
            log += a2->Checked() ? "+" : "-";
            log += a3->Checked() ? "+ " : "- ";
        };
        return button;
    }

    std::unique_ptr<QWidget> window;
    QWidget *groupA = nullptr, *groupB = nullptr;
    TRadioButton *a1 = nullptr, *a2 = nullptr, *a3 = nullptr, *b1 = nullptr;
    std::string log;
};

TEST_F(RadioFixture, ACheckMadeByTheProgramUnchecksTheSiblingsThenRunsOnClick) {
    EXPECT_FALSE(a1->Checked() || a2->Checked() || a3->Checked() || b1->Checked());
    b1->setChecked(true);
    a1->setChecked(true);
    a3->setChecked(true);
    // b1 leaves "b1---" because the signs stand for the first group only.
    EXPECT_EQ(log, "b1--- a1+-- a3--+ ") << "the handler sees the group already settled";
    EXPECT_TRUE(b1->Checked()) << "another parent is another group";

    log.clear();
    a3->setChecked(true);
    EXPECT_EQ(log, "") << "checking a checked button does nothing";
    a3->setChecked(false);
    EXPECT_EQ(log, "") << "unchecking runs nothing";
    EXPECT_FALSE(a1->Checked() || a2->Checked() || a3->Checked()) << "a group may hold none";
}

TEST_F(RadioFixture, AUserClickIsARequestToCheck) {
    QTest::mouseClick(a2, Qt::LeftButton);
    EXPECT_EQ(log, "a2-+- ");
    QTest::mouseClick(a2, Qt::LeftButton);
    EXPECT_TRUE(a2->Checked()) << "a click never unchecks";
    EXPECT_EQ(log, "a2-+- ");

    a1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(a1, Qt::Key_Space);
    EXPECT_EQ(log, "a2-+- a1+-- ");
}

TEST_F(RadioFixture, AFailingHandlerReachesTheProgramButIsShownForTheUser) {
    test::ErrorBoxRecorder box;
    a1->OnClick = [] { throw EPrinter("There is no default printer currently selected"); };
    EXPECT_THROW(a1->setChecked(true), EPrinter);
    EXPECT_TRUE(a1->Checked()) << "the check came before the handler";
    EXPECT_TRUE(box.texts.empty());

    // Needed before the click: a1 is still checked from above, and checking it again would not run
    // the handler.
    a1->setChecked(false);
    QTest::mouseClick(a1, Qt::LeftButton);
    EXPECT_TRUE(a1->Checked());
    // The text shown to the user ends with a full stop that the thrown message does not have.
    EXPECT_EQ(box.texts,
              (std::vector<std::string>{"There is no default printer currently selected."}));
}

} // namespace
