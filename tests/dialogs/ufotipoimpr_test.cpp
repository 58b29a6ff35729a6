// The print options dialog run modally in-process, driven by keys and the
// mouse: what FormShow sets at a showing, what OK writes, the lines-per-page
// field, graphic mode, and failures inside FormShow. The system's printers
// are the queues A and B (default A), listed as "A on \\localhost\A" and
// "B on \\localhost\B", unless a test says otherwise; the drive C: is a
// temporary folder.
#include "dialogs/ufotipoimpr.h"

#include "platform/rtl/exceptions.h"
#include "shared/confgeral.h"
#include "shared/confimpressao.h"
#include "tests/dialogs/designcheck.h"
#include "tests/platform/errorbox.h"
#include "tests/support/fakeprinterbackend.h"
#include "tests/support/tempdrive.h"
#include "tests/support/writelock.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "tests/support/modalrun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quorin;
using Lines = std::vector<std::string>;

namespace {

using test::WatchdogResult;
// One-character strings to compare with CodCompressao. The count in the constructor matters, as a
// single char has no terminator. SI is what OK writes when no compression was chosen, DC2 what it
// writes for rbNormal.
const std::string SIText(1, SI);
const std::string DC2Text(1, DC2);

// Copies a list out so that a test compares all its entries, their order and their number in one
// expectation, and a failure prints the whole list.
Lines entries(const StringsList &list) {
    Lines lines;
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list.Strings(i));
    return lines;
}

struct TipoImprFixture : testing::Test {
    void SetUp() override {
        // The settings are globals that OK and FormShow write, so what one test leaves must not
        // reach the next. 0 is none of the letters the dialog writes, which makes an untouched
        // field visible.
        ConfGeral.NomeImpressora.clear();
        ConfGeral.PortaImpressora.clear();
        ConfGeral.QtdCopias = 0;
        ConfImpressao.CodCompressao.clear();
        ConfImpressao.ModoImpressao = 0;
        ConfImpressao.DestinoImpressao = 0;
        ConfImpressao.Orientacao = 0;
        ConfImpressao.LinhasPagina = 0;
        dialog = std::make_unique<TfoTipoImpr>();
        // MostraTipoImpr takes no argument and works through this global, so it must name the
        // dialog under test. A test that replaces `dialog` has to set it again.
        foTipoImpr = dialog.get();
    }
    void TearDown() override {
        // Cleared first, so that the global does not point at a destroyed dialog.
        foTipoImpr = nullptr;
        dialog.reset();
    }

    // Stands in for the system print dialog: notes whether the dialog's own
    // window was on the screen yet.
    struct PrintDialogRecorder : PrintDialogRunner {
        explicit PrintDialogRecorder(TipoImprFixture &f) : fixture(f) {}
        bool run(QWidget *) override {
            // A window handle exists only once the native window has been created. A null handle
            // therefore counts as not shown.
            const QWindow *window = fixture.dialog->windowHandle();
            fixture.printDialogShown.push_back(window && window->isVisible());
            return true;
        }
        TipoImprFixture &fixture;
    };

    // Shows the dialog as MostraTipoImpr does; `actions` run inside its loop
    // once the window is active. A watchdog ends a run the actions left open.
    int run(const std::function<void()> &actions) { return test::runModal(dialog.get(), actions); }

    void clickOk() { QTest::mouseClick(dialog->Button1, Qt::LeftButton); }
    // Handling one event can post another, so the queue is run several times. Tests call this
    // after a click whose message box or return of focus may come later than the click itself.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // The user picks display entry `index` with the keyboard.
    void pick(int index) {
        // Home makes the result independent of the current selection: pick(2) is Home, Down, Down.
        // Real keys are used so that the box reacts as it does for a user. The ASSERT leaves only
        // this helper, and the calling test goes on.
        dialog->ComboBox1->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dialog->ComboBox1, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(dialog->ComboBox1, Qt::Key_Down);
        ASSERT_EQ(dialog->ComboBox1->ItemIndex(), index);
    }
    // Selecting everything makes the keys replace all three positions. Fewer than three keys leave
    // the rest blank: "5" is followed by two blanks.
    void typeLines(const char *keys) {
        dialog->MaskEdit1->setFocus(Qt::TabFocusReason);
        dialog->MaskEdit1->selectAll();
        QTest::keyClicks(dialog->MaskEdit1, keys);
    }

    test::TempDrive drive;
    test::FakePrinterBackend printers{{{"A", "localhost"}, {"B", "localhost"}}, "A"};
    test::ErrorBoxRecorder box;
    std::vector<bool> printDialogShown;
    PrintDialogRecorder printDialog{*this};
    // Declared after the recorder it refers to, and so destroyed before it.
    ScopedOverride<PrintDialogRunner> usePrintDialog{printDialog};
    std::unique_ptr<TfoTipoImpr> dialog;
};

TEST_F(TipoImprFixture, TheFirstShowingWithStartSettingsOffersThePairsAndPreselectsViewing) {
    const int result = run([this] {
        // ComboBox1 has one entry more than ComboBox2. VISUALIZAR stands last at index 2 and has
        // no device at that index.
        EXPECT_EQ(entries(*dialog->ComboBox1),
                  (Lines{"A on \\\\localhost\\A", "B on \\\\localhost\\B", "VISUALIZAR"}));
        EXPECT_EQ(entries(*dialog->ComboBox2), (Lines{"\\\\localhost\\A", "\\\\localhost\\B"}));
        EXPECT_EQ(entries(*dialog->ListBox1),
                  (Lines{"A on \\\\localhost\\A", "B on \\\\localhost\\B"}));
        EXPECT_EQ(dialog->ListBox1->ItemIndex(), 0) << "the default printer";
        EXPECT_EQ(dialog->ComboBox1->Text(), "VISUALIZAR");
        EXPECT_EQ(dialog->ComboBox2->Text(), "\\\\localhost\\B") << "the last device name";
        // The start settings match none of the options, so no button is checked. OK must cope with
        // that: with nothing chosen it writes SI, 'T' and 'R', as expected after the run.
        for (TRadioButton *rb : {dialog->rbCompacta, dialog->rbNormal, dialog->rbGrafico,
                                 dialog->rbTexto, dialog->rbRetrato, dialog->rbPaisagem})
            EXPECT_FALSE(rb->Checked()) << rb->objectName().toStdString();
        EXPECT_EQ(ConfImpressao.LinhasPagina, 66) << "stored before the user does anything";
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "066");
        EXPECT_TRUE(dialog->GroupBox3->isHidden());
        EXPECT_TRUE(dialog->ComboBox1->isEnabled());
        EXPECT_TRUE(box.texts.empty());
        clickOk();
    });
    // The result is the same as for closing the window without OK, so a caller learns from the
    // settings, not from the result, whether anything was chosen.
    EXPECT_EQ(result, TfoTipoImpr::mrCancel) << "closing ends the modal showing with 2";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ConfGeral.NomeImpressora, "VISUALIZAR");
    EXPECT_EQ(ConfGeral.PortaImpressora, "");
    EXPECT_EQ(ConfImpressao.DestinoImpressao, 'V');
    EXPECT_EQ(ConfImpressao.CodCompressao, SIText);
    EXPECT_EQ(ConfImpressao.ModoImpressao, 'T');
    EXPECT_EQ(ConfImpressao.Orientacao, 'R');
    EXPECT_EQ(ConfImpressao.LinhasPagina, 66);
    EXPECT_EQ(dialog->ComboBox2->ItemIndex(), -1) << "the preview entry has no device";
    EXPECT_TRUE(printDialogShown.empty());
}

TEST_F(TipoImprFixture, ChoosingPairIAndOkStoresItsTextAndDevice) {
    const Lines display = {"A on \\\\localhost\\A", "B on \\\\localhost\\B"};
    const Lines device = {"\\\\localhost\\A", "\\\\localhost\\B"};
    // Both turns use the same dialog, so the second starts from the selection the first left.
    // Display text and device are stored from the same index in the two lists.
    for (int i = 0; i < 2; ++i) {
        run([this, i] {
            pick(i);
            clickOk();
        });
        EXPECT_EQ(ConfGeral.NomeImpressora, display[std::size_t(i)]) << i;
        EXPECT_EQ(ConfGeral.PortaImpressora, device[std::size_t(i)]) << i;
        EXPECT_EQ(ConfImpressao.DestinoImpressao, 'I') << i;
        EXPECT_EQ(dialog->ComboBox2->ItemIndex(), i);
        EXPECT_EQ(dialog->ComboBox2->Text(), device[std::size_t(i)]);
        EXPECT_EQ(ConfImpressao.CodCompressao, SIText);
        EXPECT_EQ(ConfImpressao.ModoImpressao, 'T');
        EXPECT_EQ(ConfImpressao.Orientacao, 'R');
        EXPECT_EQ(ConfImpressao.LinhasPagina, 66);
    }
}

TEST_F(TipoImprFixture, WithTheGroupsHiddenTheKeyboardAloneChoosesADestination) {
    dialog->GroupBox1->setVisible(false);
    dialog->GroupBox2->setVisible(false);
    dialog->GroupBox3->setVisible(false);
    run([this] {
        EXPECT_EQ(QApplication::focusWidget(), dialog->ComboBox1);
        // The first showing preselects VISUALIZAR at index 2, so one Up lands on B at index 1.
        // With the groups hidden the next Tab stop is OK.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), dialog->Button1);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    });
    EXPECT_EQ(ConfGeral.NomeImpressora, "B on \\\\localhost\\B");
    EXPECT_EQ(ConfGeral.PortaImpressora, "\\\\localhost\\B");
    EXPECT_EQ(dialog->ComboBox1->Text(), "B on \\\\localhost\\B");
    EXPECT_EQ(dialog->ComboBox2->Text(), "\\\\localhost\\B");

    // The next showing keeps the focus on OK, and Enter presses it there.
    ConfGeral.PortaImpressora.clear();
    // The port was emptied just before, so the device expected below can only come from this
    // showing's OK.
    const int result = run([this] {
        EXPECT_EQ(QApplication::focusWidget(), dialog->Button1);
        EXPECT_EQ(dialog->ComboBox1->Text(), "B on \\\\localhost\\B") << "the earlier selection";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(result, TfoTipoImpr::mrCancel);
    EXPECT_EQ(ConfGeral.PortaImpressora, "\\\\localhost\\B");
}

TEST_F(TipoImprFixture, PickingVisualizarChecksTextModeAndOtherEntriesChangeOnlyTheSelection) {
    run([this] {
        // FormShow has already put "066" in the field. Another value is needed here to see that
        // rbTextoClick writes "066" again.
        dialog->MaskEdit1->setText("058");
        pick(1);
        EXPECT_FALSE(dialog->rbTexto->Checked()) << "another entry changes nothing";
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "058");
        // The selection moves from index 1 to VISUALIZAR at index 2. Choosing it checks rbTexto
        // and runs its handler.
        QTest::keyClick(dialog->ComboBox1, Qt::Key_Down);
        EXPECT_EQ(dialog->ComboBox1->Text(), "VISUALIZAR");
        EXPECT_TRUE(dialog->rbTexto->Checked());
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "066") << "rbTextoClick ran";
        EXPECT_TRUE(dialog->GroupBox3->isHidden());
        clickOk();
    });
    EXPECT_EQ(ConfImpressao.DestinoImpressao, 'V');
}

TEST_F(TipoImprFixture, GraphicModeOpensThePrintDialogBeforeTheDialogAppears) {
    ConfImpressao.ModoImpressao = 'G';
    ConfImpressao.Orientacao = 'P';
    ConfImpressao.LinhasPagina = 40;
    std::vector<std::string> clicks;
    // Each handler is wrapped to note its button and then do its usual work. The wrappers refer to
    // the local `clicks`, so these buttons must not be clicked once the test body has ended.
    for (TRadioButton *rb : {dialog->rbRetrato, dialog->rbPaisagem}) {
        // Copied before OnClick is replaced; a wrapper that called rb->OnClick would call itself
        // without end.
        auto original = rb->OnClick;
        rb->OnClick = [rb, original, &clicks] {
            clicks.push_back(rb->objectName().toStdString());
            original();
        };
    }
    run([this] {
        // A single false in the list says two things: the print dialog ran exactly once, and the
        // form's window was not yet visible then.
        EXPECT_EQ(printDialogShown, std::vector<bool>{false}) << "before the dialog was shown";
        EXPECT_TRUE(dialog->rbGrafico->Checked());
        EXPECT_FALSE(dialog->GroupBox3->isHidden());
        EXPECT_TRUE(dialog->GroupBox3->isVisible());
        EXPECT_FALSE(dialog->ComboBox1->isEnabled());
        EXPECT_TRUE(dialog->rbPaisagem->Checked());
        EXPECT_FALSE(dialog->rbRetrato->Checked());
        // The stored 40 is padded to three digits. Without that last step the field would keep a
        // handler's value, such as the "058" that rbPaisagem writes.
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "040") << "step 7 replaces the handlers' text";
        clickOk();
    });
    // Two clicks are expected: graphic mode first checks rbRetrato, then the stored 'P' checks
    // rbPaisagem. The order matters, since the last one checked is the orientation offered.
    EXPECT_EQ(clicks, (std::vector<std::string>{"rbRetrato", "rbPaisagem"}));
    EXPECT_EQ(ConfImpressao.ModoImpressao, 'G');
    EXPECT_EQ(ConfImpressao.Orientacao, 'P');
    EXPECT_EQ(ConfImpressao.LinhasPagina, 40);

    // rbGrafico is checked already at the next showing: no print dialog.
    run([this] { clickOk(); });
    // Both counts are for the two showings together. A button that is already checked does not run
    // its handler again, so the second showing adds nothing.
    EXPECT_EQ(printDialogShown.size(), 1u);
    EXPECT_EQ(clicks.size(), 2u);
}

TEST_F(TipoImprFixture, TheUsersModeAndCompressionChoicesAreWrittenAndOfferedAgain) {
    run([this] {
        QTest::mouseClick(dialog->rbNormal, Qt::LeftButton);
        QTest::mouseClick(dialog->rbGrafico, Qt::LeftButton);
        // Here the user's click opens the print dialog, so the form is already visible, unlike
        // when FormShow selects graphic mode.
        EXPECT_EQ(printDialogShown, std::vector<bool>{true});
        EXPECT_TRUE(dialog->rbRetrato->Checked());
        EXPECT_FALSE(dialog->ComboBox1->isEnabled());
        // rbPaisagem puts "058" in the field by itself; nothing is typed, and OK stores that 58.
        QTest::mouseClick(dialog->rbPaisagem, Qt::LeftButton);
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "058");
        clickOk();
    });
    EXPECT_EQ(ConfImpressao.CodCompressao, DC2Text);
    EXPECT_EQ(ConfImpressao.ModoImpressao, 'G');
    EXPECT_EQ(ConfImpressao.Orientacao, 'P');
    EXPECT_EQ(ConfImpressao.LinhasPagina, 58);

    run([this] {
        EXPECT_TRUE(dialog->rbNormal->Checked());
        EXPECT_TRUE(dialog->rbPaisagem->Checked());
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "058");
        // Going back to text mode undoes what graphic mode did: the orientation group is hidden,
        // the destination list is enabled and the field returns to "066".
        QTest::mouseClick(dialog->rbTexto, Qt::LeftButton);
        EXPECT_TRUE(dialog->GroupBox3->isHidden());
        EXPECT_TRUE(dialog->ComboBox1->isEnabled());
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "066");
        clickOk();
    });
    EXPECT_EQ(ConfImpressao.ModoImpressao, 'T');
    EXPECT_EQ(ConfImpressao.Orientacao, 'P') << "rbPaisagem stays checked, hidden";
}

TEST_F(TipoImprFixture, LinesPerPageField) {
    // A blank in front and 58.
    run([this] {
        // The leading blank is ignored when the number is read. The stored 58 comes back as "058"
        // at the next showing.
        typeLines(" 58");
        clickOk();
    });
    EXPECT_EQ(ConfImpressao.LinhasPagina, 58);

    // Leaving after a change with the last position blank is refused; Escape
    // restores the text of entry.
    const int result = run([this] {
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "058");
        // The "5" leaves the last position blank, so the field refuses to give up the focus and
        // the click on OK never takes effect.
        typeLines("5");
        clickOk();
        settle();
        EXPECT_TRUE(dialog->isVisible()) << "the click on OK had no effect";
        EXPECT_TRUE(dialog->MaskEdit1->hasFocus());
        EXPECT_EQ(box.texts, Lines{"Invalid input value.  Use escape key to abandon changes."});
        // Escape brings back "058", the text from when the field was entered. The field is then
        // complete, and the next entry starts from a valid state.
        QTest::keyClick(dialog->MaskEdit1, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible()) << "Escape does not close the dialog";
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "058");
        // Three digits fill the field, so the focus may leave, and OK stores 0 as it stands. Only
        // the next FormShow turns it into 66.
        typeLines("000");
        clickOk();
    });
    EXPECT_EQ(result, TfoTipoImpr::mrCancel);
    EXPECT_EQ(ConfImpressao.LinhasPagina, 0);

    // 0 shows as 66 at the next showing, stored by FormShow itself.
    run([this] {
        EXPECT_EQ(ConfImpressao.LinhasPagina, 66);
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "066");
        clickOk();
    });
}

TEST_F(TipoImprFixture, OkWithAFieldThatIsNotANumberWritesStepsOneToThreeAndStaysOpen) {
    // OK writes neither "earlier" nor 'X' itself, so finding them unchanged shows that it stopped
    // before the destination was written.
    ConfGeral.NomeImpressora = "earlier";
    ConfImpressao.DestinoImpressao = 'X';
    run([this] {
        // The last position is filled, so the field lets the focus go and the failure comes later,
        // when OK converts the text. By then compression, mode and orientation are already
        // written. The 66 lines are FormShow's.
        typeLines("5 8");
        clickOk();
        settle();
        EXPECT_EQ(box.texts, Lines{"'5 8' is not a valid integer value."});
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(ConfImpressao.CodCompressao, SIText);
        EXPECT_EQ(ConfImpressao.ModoImpressao, 'T');
        EXPECT_EQ(ConfImpressao.Orientacao, 'R');
        EXPECT_EQ(ConfImpressao.LinhasPagina, 66);
        EXPECT_EQ(ConfGeral.NomeImpressora, "earlier");
        EXPECT_EQ(ConfImpressao.DestinoImpressao, 'X');
        typeLines("7");
        // Typed over the short "7" while the field still has the focus, so that entry is not
        // checked on its own.
        typeLines(" 58");
        clickOk();
    });
    EXPECT_EQ(ConfImpressao.LinhasPagina, 58);
    EXPECT_EQ(ConfGeral.NomeImpressora, "VISUALIZAR");
}

TEST_F(TipoImprFixture, ASecondShowingRestoresTheEarlierSelection) {
    run([this] {
        pick(1);
        clickOk();
    });
    run([this] {
        // The lists are filled again at each showing, yet index 1 is selected in both, as OK left
        // them.
        EXPECT_EQ(dialog->ComboBox1->ItemIndex(), 1);
        EXPECT_EQ(dialog->ComboBox2->ItemIndex(), 1);
        clickOk();
    });
    EXPECT_EQ(ConfGeral.PortaImpressora, "\\\\localhost\\B");
}

TEST_F(TipoImprFixture, AStoredDisplayTextMakesTheDeviceListFollow) {
    // At a first showing the lists stand at different indexes (VISUALIZAR and
    // the last device); a stored NomeImpressora equal to the selected text
    // makes ComboBox2 follow ComboBox1.
    run([this] {
        EXPECT_EQ(dialog->ComboBox2->ItemIndex(), 1);
        clickOk();
    });
    // Only a new dialog has a first showing. The assignment destroys the old one, so the global
    // must be set again before anything uses it.
    dialog = std::make_unique<TfoTipoImpr>();
    foTipoImpr = dialog.get();
    ConfGeral.NomeImpressora = "VISUALIZAR";
    run([this] {
        EXPECT_EQ(dialog->ComboBox1->ItemIndex(), 2);
        // ComboBox2 takes ComboBox1's index 2, but it has only the entries 0 and 1, so nothing is
        // selected. Without the matching stored name it would stand at 1, as in the first run.
        EXPECT_EQ(dialog->ComboBox2->ItemIndex(), -1);
        clickOk();
    });
}

TEST_F(TipoImprFixture, TheFileListsTheDestinationsWithTheSameLinesAsDevices) {
    // The file replaces the printer queues as the source of both lists. Its lines end in CR and
    // LF, and neither character may appear in an entry.
    drive.file("c/Printers.txt", "saida1.prn\r\nsaida2.prn\r\n");
    run([this] {
        EXPECT_EQ(entries(*dialog->ComboBox1), (Lines{"saida1.prn", "saida2.prn", "VISUALIZAR"}));
        EXPECT_EQ(entries(*dialog->ComboBox2), (Lines{"saida1.prn", "saida2.prn"}));
        EXPECT_EQ(dialog->ListBox1->Count(), 0) << "the system's printers are not asked";
        pick(1);
        clickOk();
    });
    EXPECT_EQ(ConfGeral.PortaImpressora, "saida2.prn");
    // Both counters must be 0 for the sum to be 0: neither the printer list nor the default
    // printer was asked for at any point in the test.
    EXPECT_EQ(printers.listCalls + printers.defaultCalls, 0);
}

TEST_F(TipoImprFixture, AnUnopenablePrinterListFileIsShownAndTheDialogComesAllTheSame) {
    drive.file("c/Printers.txt", "LPT1\n");
    const quorin::test::WriteLock writer(drive.c("Printers.txt"));
    // Without the lock the file would open normally and the test would not reach the failure it is
    // about.
    ASSERT_TRUE(writer.held());
    // This setting would check rbCompacta if FormShow got as far as the options. The button
    // staying unchecked shows that the failure came before them.
    ConfImpressao.CodCompressao = std::string_view(&SI, 1);
    const int result = run([this] {
        EXPECT_EQ(box.texts, Lines{"Cannot open file C:\\Printers.txt."});
        EXPECT_EQ(dialog->ComboBox1->Count(), 0);
        EXPECT_EQ(dialog->ComboBox2->Count(), 0);
        EXPECT_FALSE(dialog->rbCompacta->Checked()) << "no option set";
        EXPECT_EQ(ConfImpressao.LinhasPagina, 0);
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "   ");
        // OK is refused (the blank field); Escape is the way out, and it
        // writes nothing.
        clickOk();
        settle();
        EXPECT_TRUE(dialog->isVisible());
        // The key goes to the control that has the focus in the dialog, or to the dialog itself
        // when none has.
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog.get(),
                        Qt::Key_Escape);
        settle();
        EXPECT_FALSE(dialog->isVisible()) << "no way out of the dialog";
        // Ends the loop if Escape did not, so that the failed expectation above is reported
        // without waiting for the watchdog.
        if (dialog->isVisible())
            dialog->done(TfoTipoImpr::mrCancel);
    });
    EXPECT_EQ(result, TfoTipoImpr::mrCancel);
    EXPECT_EQ(ConfGeral.PortaImpressora, "");
}

TEST_F(TipoImprFixture, NoDefaultPrinterLeavesTheListsEmptyWithTheOptionsSet) {
    // No default printer is a later failure than an unopenable file: the options and the 66 lines
    // are already set, and only the lists stay empty.
    printers.def.reset();
    ConfImpressao.CodCompressao = std::string_view(&DC2, 1);
    run([this] {
        EXPECT_EQ(box.texts, Lines{"There is no default printer currently selected."});
        EXPECT_EQ(dialog->ComboBox1->Count(), 0) << "not even VISUALIZAR";
        EXPECT_EQ(dialog->ComboBox2->Count(), 0);
        EXPECT_TRUE(dialog->rbNormal->Checked());
        EXPECT_EQ(ConfImpressao.LinhasPagina, 66);
        EXPECT_EQ(dialog->MaskEdit1->EditText(), "066");
        clickOk();
    });
    EXPECT_EQ(ConfGeral.NomeImpressora, "");
    EXPECT_EQ(ConfGeral.PortaImpressora, "");
    // With an empty list the selected text is empty. It is not VISUALIZAR, so OK takes the
    // destination for a printer and writes 'I' with empty names.
    EXPECT_EQ(ConfImpressao.DestinoImpressao, 'I');
}

TEST_F(TipoImprFixture, ShowingAVisibleDialogModallyFails) {
    // The dialog is already visible inside run, so the nested call must throw and leave the outer
    // showing intact. The click afterwards ends that one.
    run([this] {
        try {
            MostraTipoImpr();
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOperation &e) {
            EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
        }
        clickOk();
    });

    // MostraTipoImpr blocks until the dialog closes, so the click is queued beforehand and runs
    // inside its loop. Using the dialog as context drops the click if the dialog is destroyed
    // first.
    QTimer::singleShot(0, dialog.get(), [this] {
        if (QTest::qWaitForWindowActive(dialog.get()))
            clickOk();
    });
    MostraTipoImpr();
    EXPECT_EQ(ConfGeral.NomeImpressora, "VISUALIZAR");
}

TEST_F(TipoImprFixture, TheWindowSystemsCloseWritesNothingAndEscapeAndEnterDoNothing) {
    const int result = run([this] {
        pick(0);
        QTest::keyClick(dialog->ComboBox1, Qt::Key_Escape);
        QTest::keyClick(dialog->ComboBox1, Qt::Key_Return);
        settle();
        EXPECT_TRUE(dialog->isVisible());
        dialog->close(); // what the window manager's close does
    });
    EXPECT_EQ(result, TfoTipoImpr::mrCancel);
    EXPECT_EQ(ConfGeral.NomeImpressora, "");
    EXPECT_EQ(ConfImpressao.DestinoImpressao, 0);
    // pick moved only ComboBox1. ComboBox2 takes over the index when OK is clicked, so after a
    // close it still stands where FormShow put it.
    EXPECT_EQ(dialog->ComboBox2->ItemIndex(), 1) << "as FormShow left it";
}

TEST_F(TipoImprFixture, TheFormIsBuiltAsDesigned) {
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8("Tipo de Impressão"));
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    // The position is taken from the design unscaled, while the size below is scaled to the
    // screen.
    EXPECT_EQ(dialog->pos(), QPoint(219, 163));
    EXPECT_EQ(dialog->frameGeometry().size(), QSize(dialog->scaled(375), dialog->scaled(266)));
    TfoTipoImpr &f = *dialog;
    test::expectBuiltAsDesigned(f, TfoTipoImpr::Design, f.scale(), {"ListBox1", "ComboBox2"});
    // The orientation group, shown for graphic mode, covers nothing either.
    f.GroupBox3->setVisible(true);
    // The group is hidden in text mode, so an overlap with its neighbours would show only in
    // graphic mode. It is made visible above for this check.
    for (QWidget *other : {static_cast<QWidget *>(f.GroupBox1), static_cast<QWidget *>(f.Button1),
                           static_cast<QWidget *>(f.Label2), static_cast<QWidget *>(f.ComboBox1)})
        EXPECT_FALSE(f.GroupBox3->geometry().intersects(other->geometry()))
            << other->objectName().toStdString();
    for (QGroupBox *group : {f.GroupBox1, f.GroupBox2, f.GroupBox3})
        EXPECT_TRUE(group->title().isEmpty());
    EXPECT_FALSE(f.Button1->isDefault() || f.Button1->autoDefault());
    EXPECT_EQ(f.MaskEdit1->maxLength(), 3);
    EXPECT_EQ(f.MaskEdit1->EditText(), "   ");
    // Counts are not negative, so a sum of 0 means that all three lists are empty. They are filled
    // by FormShow, not by building the form.
    EXPECT_EQ(f.ComboBox1->Count() + f.ComboBox2->Count() + f.ListBox1->Count(), 0);
    EXPECT_EQ(f.font().pixelSize(), f.scaled(10));
}

} // namespace
