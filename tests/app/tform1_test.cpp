// The main form's job run in-process: the lookup, the dialog (driven while it
// runs modally), the output, and where the form ends up after a failure.
#include "app/filelistbox.h"
#include "app/tform1.h"
#include "dialogs/ufotipoimpr.h"
#include "platform/rtl/scopedoverride.h"
#include "platform/shell/desktopopen.h"
#include "platform/widgets/application.h"
#include "shared/confgeral.h"
#include "shared/confimpressao.h"
#include "tests/support/tempdrive.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace quorin;

namespace {

// Answers nullopt, which means opened, so the job goes on as after a successful view. The owner is
// ignored because a real dialog's window id is not known beforehand.
class RecordingOpen : public shell::DesktopOpen {
public:
    std::optional<std::string> open(std::uint64_t, std::string_view file) override {
        opened.emplace_back(file);
        return std::nullopt;
    }
    std::vector<std::string> opened;
};

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class MainForm : public ::testing::Test {
protected:
    // The settings are globals that outlive a test, so they are reset before the dialog and the
    // form are built. foTipoImpr and Form1 only point at objects the fixture owns.
    void SetUp() override {
        ConfGeral = TConfGeral{};
        ConfImpressao.CodCompressao.clear();
        ConfImpressao.ModoImpressao = ConfImpressao.DestinoImpressao = ConfImpressao.Orientacao = 0;
        ConfImpressao.LinhasPagina = 0;
        dialog = std::make_unique<TfoTipoImpr>();
        foTipoImpr = dialog.get();
        form = std::make_unique<TForm1>();
        Form1 = form.get();
    }
    void TearDown() override {
        // Each global is cleared before its object is destroyed, so neither is left dangling. The
        // form goes before the dialog, the reverse of SetUp.
        Form1 = nullptr;
        form.reset();
        foTipoImpr = nullptr;
        dialog.reset();
    }

    // Runs the job; while the dialog is up, `pick` acts on it, then OK.
    void runJob(std::function<void()> pick = {}) {
        // showMainForm does not return while the dialog is modal, so the click has to be queued
        // first; the timer then fires from the dialog's event loop. With the form as context, a
        // timer still pending at the end is dropped with the form and cannot touch a dead fixture.
        QTimer::singleShot(0, form.get(), [this, pick] {
            if (!foTipoImpr->isVisible())
                return;
            dialogShown = true;
            if (pick)
                pick();
            QTest::mouseClick(foTipoImpr->Button1, Qt::LeftButton);
        });
        form->showMainForm();
    }

    test::TempDrive drive;
    std::unique_ptr<TfoTipoImpr> dialog;
    std::unique_ptr<TForm1> form;
    RecordingOpen viewer;
    ScopedOverride<shell::DesktopOpen> useViewer{viewer};
    // Takes the place of the error box and returns at once, so nothing waits for a click. Entries
    // with the same index in texts and details belong to the same box.
    struct BoxRecorder : ErrorBox {
        void show(const std::string &caption, const std::string &text,
                  const std::string &detail) override {
            texts.push_back(caption + "|" + text);
            details.push_back(detail);
        }
        std::vector<std::string> texts;
        std::vector<std::string> details;
    } boxRecorder;
    ScopedOverride<ErrorBox> useBox{boxRecorder};
    std::vector<std::string> &boxes = boxRecorder.texts;
    bool dialogShown = false;
};

TEST_F(MainForm, NoSpoolFileEndsWithoutShowingAnything) {
    drive.file("c/Report.IMP", "x");
    drive.startIn("c");
    runJob();
    EXPECT_FALSE(dialogShown);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->x(), -2000);
    EXPECT_TRUE(viewer.opened.empty());
    // Still empty because the job sets the default LPT1 only after it has found a spool file.
    EXPECT_TRUE(ConfGeral.PortaImpressora.empty());
    EXPECT_EQ(ConfGeral.QtdCopias, 0);
}

TEST_F(MainForm, LookupFailureLeavesTheFormAtItsPlaceWithTheFileList) {
    drive.file("c/QuoRin.txt", "C:\\NAOEXISTE\r\n");
    drive.file("c/Listed.txt", "");
    drive.startIn("c");
    runJob();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Application::title() + "|File not found.");
    // The box's detail area names the folder the lookup could not enter.
    EXPECT_EQ(boxRecorder.details.at(0), "enter folder " + drive.c("NAOEXISTE"));
    EXPECT_TRUE(form->isVisible());
    // The lookup failed before the step that moves the form away, so it keeps its place here,
    // while a failed output leaves it at x -2000.
    EXPECT_EQ(form->pos(), QPoint(146, 136));
    auto *list = form->findChild<TFileListBox *>("FL1");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->item(i)->text();
    EXPECT_EQ(names, QStringList({"Listed.txt", "QuoRin.txt"}));
    EXPECT_FALSE(dialogShown);
}

TEST_F(MainForm, ChosenFileDestinationReceivesTheReport) {
    drive.mkdir("c/SAIDA");
    drive.file("c/Printers.txt", "C:\\SAIDA\\um.txt\r\nC:\\SAIDA\\dois.txt\r\n");
    // The literal is split because the f of "fim" is a hex digit and would be read as part of
    // \x1a.
    drive.file("c/Tmp0001.IMP", "A\r\nB\rC\r\n\n\r\n\x1a"
                                "fim");
    drive.startIn("c");
    // Index 1 is the second line of Printers.txt, dois.txt.
    runJob([] { foTipoImpr->ComboBox1->setItemIndex(1); });
    EXPECT_TRUE(dialogShown);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ConfGeral.PortaImpressora, "C:\\SAIDA\\dois.txt");
    EXPECT_EQ(readFile(drive.c("SAIDA/dois.txt")), "A\r\nB\r\nC\r\n");
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(viewer.opened.empty());
    EXPECT_EQ(ConfGeral.QtdCopias, 0);
}

TEST_F(MainForm, VisualizarOpensTheBareNameAndLeavesLpt1) {
    drive.mkdir("c/RODEDOROD");
    drive.file("c/Printers.txt", "C:\\um.txt\r\n");
    drive.file("c/RODEDOROD/tmp0001.imp", "old");
    drive.file("c/RODEDOROD/TMP0002.IMP", "new");
    drive.startIn("c");
    // Without a pick, OK accepts the entry the dialog has preselected, which is VISUALIZAR even
    // though Printers.txt lists a file.
    runJob();
    EXPECT_TRUE(dialogShown);
    EXPECT_EQ(viewer.opened, std::vector<std::string>{"TMP0002.IMP"});
    EXPECT_EQ(ConfGeral.PortaImpressora, "LPT1");
    EXPECT_EQ(ConfGeral.NomeImpressora, "VISUALIZAR");
    EXPECT_FALSE(std::ifstream(drive.c("um.txt")).good());
}

TEST_F(MainForm, OutputFailureShowsTheErrorAndKeepsTheFormOutOfSight) {
    drive.file("c/Printers.txt", "C:\\NAO\\EXISTE.txt\r\n");
    drive.file("c/Tmp1.IMP", "A\r\n");
    drive.startIn("c");
    runJob([] { foTipoImpr->ComboBox1->setItemIndex(0); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Application::title() + "|Invalid filename.");
    // Visible, yet at x -2000: the form was moved aside before the dialog came up, and the failure
    // kept the job from closing it. Only x changes in that move; y is still 136.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->x(), -2000);
    EXPECT_EQ(form->y(), 136);
    EXPECT_EQ(readFile(drive.c("Tmp1.IMP")), "A\r\n");
}

} // namespace
