// The list controls on their own: byte texts kept as added, the list rules
// every StringsList keeps (reading and selecting outside the list), and the
// drop-down list's events (OnChange only for the user's choice, OnEnter on
// entering).
#include "platform/widgets/combobox.h"
#include "platform/widgets/listbox.h"
#include "tests/platform/errorbox.h"

#include "platform/rtl/exceptions.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace quorin;

namespace {

// Each TYPED_TEST below is compiled and run once for every type in ListTypes. Each run gets a
// fresh control with no parent, so the unique_ptr alone owns it. The base class depends on the
// type parameter, which is why the tests reach the member as this->list.
template <typename List>
struct ListRules : testing::Test {
    void SetUp() override { list = std::make_unique<List>(); }
    std::unique_ptr<List> list;
};

using ListTypes = testing::Types<TComboBox, TListBox>;
TYPED_TEST_SUITE(ListRules, ListTypes);

// Adds byte strings and checks two views of each entry: the program reads back exactly the bytes
// it added, while the widget shows decoded text. The byte E9 alone, for example, stays one byte in
// Strings() and is shown as é.
TYPED_TEST(ListRules, EntriesKeepTheirBytesAndDisplayDecoded) {
    struct Case {
        std::string bytes;
        QString display;
    };
    const Case cases[] = {
        {"LPT1", "LPT1"},
        {"", ""},
        {"Caf\xe9 on LPT1:", QString::fromUtf8("Café on LPT1:")}, // Windows-1252
        {"Caf\xc3\xa9", QString::fromUtf8("Café")},               // valid UTF-8
        {"\x80\x93x\x9f", QString::fromUtf8("€“xŸ")},             // 0x80..0x9F table
        {std::string("a\0b", 3), QString::fromUtf8("a\0b", 3)},   // a NUL stays
        {"\\\\localhost\\Q", "\\\\localhost\\Q"},
    };
    for (const Case &c : cases)
        this->list->Add(c.bytes);
    ASSERT_EQ(this->list->Count(), int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_EQ(this->list->Strings(i), cases[i].bytes) << i;
        EXPECT_EQ(this->list->Items(i), cases[i].bytes) << i;
        this->list->setItemIndex(i);
        EXPECT_EQ(this->list->Text(), cases[i].bytes) << i;
    }
    // The same body is compiled for both controls, so the casts pick the accessor for the shown
    // text: exactly one of the two pointers is non-null in each run.
    auto *combo = dynamic_cast<TComboBox *>(this->list.get());
    auto *box = dynamic_cast<TListBox *>(this->list.get());
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const QString shown = combo ? combo->itemText(i) : box->item(i)->text();
        EXPECT_EQ(shown, cases[i].display) << i;
    }
}

TYPED_TEST(ListRules, ReadingAndSelectingOutsideTheListAreNoErrors) {
    auto &list = *this->list;
    EXPECT_EQ(list.ItemIndex(), -1) << "a new list selects nothing";
    EXPECT_EQ(list.Text(), "");
    list.Add("A");
    list.Add("B");
    list.Add("B");
    EXPECT_EQ(list.ItemIndex(), -1) << "adding selects nothing";
    // With three entries the valid indexes are 0 to 2, so 3 is the first one past the end.
    for (int index : {-1, -2, 3, 100})
        EXPECT_EQ(list.Strings(index), "") << index;

    // Selecting outside the list clears the selection instead of keeping it: from 2, setting 3
    // gives -1. Going from 1 to 2 moves between the two equal "B" entries, so the selection must
    // follow the index and not the text.
    struct Case {
        int from, set, expected;
    };
    const Case cases[] = {{-1, 1, 1},  {1, 2, 2},   {2, 3, -1},   {1, -1, -1},
                          {0, -5, -1}, {2, 99, -1}, {-1, -1, -1}, {0, 0, 0}};
    for (const Case &c : cases) {
        // Sets the starting point explicitly, so no case depends on what the one before it left
        // selected.
        list.setItemIndex(c.from);
        list.setItemIndex(c.set);
        EXPECT_EQ(list.ItemIndex(), c.expected) << c.from << " -> " << c.set;
        EXPECT_EQ(list.Text(), list.Strings(c.expected));
    }
    // An entry is selected first, so that Clear() has a selection to drop.
    list.setItemIndex(1);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ItemIndex(), -1);
    EXPECT_EQ(list.Text(), "");
}

// Shows a combo box beside a line edit in an active window, with handlers that record each event.
// The focus starts on the line edit, so a test can enter the combo itself. Both children belong to
// holder and go with it.
struct ComboFixture : testing::Test {
    void SetUp() override {
        holder = std::make_unique<QWidget>();
        holder->resize(300, 100);
        other = new QLineEdit(holder.get());
        other->setGeometry(10, 10, 80, 24);
        combo = new TComboBox(holder.get());
        combo->setGeometry(100, 10, 150, 24);
        for (const char *entry : {"A on LPT1:", "B on LPT2:", "VISUALIZAR"})
            combo->Add(entry);
        combo->OnChange = [this] { changes.push_back(combo->ItemIndex()); };
        combo->OnEnter = [this] { ++enters; };
        holder->show();
        holder->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(holder.get()));
        other->setFocus(Qt::OtherFocusReason);
        // Drops any entering counted while the window was shown, so tests count from zero.
        enters = 0;
    }

    std::unique_ptr<QWidget> holder;
    QLineEdit *other = nullptr;
    TComboBox *combo = nullptr;
    std::vector<int> changes;
    int enters = 0;
};

TEST_F(ComboFixture, OnlyTheUsersChoiceRunsOnChange) {
    combo->setItemIndex(2);
    combo->setItemIndex(0);
    combo->setCurrentIndex(1);
    EXPECT_TRUE(changes.empty()) << "selections made by the program run no handler";

    QSignalSpy moved(combo, &QComboBox::currentIndexChanged);
    combo->setItemIndex(1);
    EXPECT_EQ(moved.count(), 0) << "selecting the current index changes nothing";

    combo->setFocus(Qt::TabFocusReason);
    // The selection starts at 1, so Down, Up and End give 2, 1 and 2. The handler reads
    // ItemIndex(), so the new index must be in place before OnChange runs.
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Up);
    QTest::keyClick(combo, Qt::Key_End);
    EXPECT_EQ(changes, (std::vector<int>{2, 1, 2}));
    EXPECT_EQ(combo->Text(), "VISUALIZAR");
}

TEST_F(ComboFixture, EnteringRunsOnEnterButTheWindowComingBackDoesNot) {
    QTest::keyClick(other, Qt::Key_Tab);
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_EQ(enters, 1);

    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    holder->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(holder.get()));
    ASSERT_TRUE(combo->hasFocus());
    EXPECT_EQ(enters, 1) << "the focus returning with the window is not entering";

    // The focus has to leave the combo first, or the click would not count as entering.
    other->setFocus(Qt::OtherFocusReason);
    QTest::mouseClick(combo, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(enters, 2);
}

// An exception from OnChange must end in the error box and not escape through Qt's event handling.
// The box adds the final full stop that the thrown message lacks.
TEST_F(ComboFixture, AFailingUserHandlerIsShownInTheErrorBox) {
    test::ErrorBoxRecorder box;
    combo->OnChange = [] { throw EPrinter("There is no default printer currently selected"); };
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(box.texts,
              (std::vector<std::string>{"There is no default printer currently selected."}));
    // Nothing was selected before, so Down chose entry 0, and the exception does not undo that.
    EXPECT_EQ(combo->ItemIndex(), 0) << "the choice itself stands";
}

} // namespace

namespace {

TEST_F(ComboFixture, TheOpenListIsAsWideAsTheControlWhateverItsEntries) {
    // An entry of over 500 characters is far wider than the 150 pixel control, so a list sized to
    // its contents would fail the width check.
    combo->Add(std::string(400, 'W') + " on \\\\localhost\\" + std::string(100, 'Q'));
    combo->showPopup();
    QWidget *popup = combo->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    EXPECT_LE(popup->width(), combo->width());
    EXPECT_EQ(popup->x(), combo->mapToGlobal(QPoint(0, 0)).x());
    combo->hidePopup();
}

} // namespace
