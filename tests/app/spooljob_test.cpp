// The whole spool job without a window: a stand-in main form and dialog
// record what the job asks of them, on a temporary drive.
#include "app/core/spooljob.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/scopedoverride.h"
#include "platform/shell/desktopopen.h"
#include "shared/confgeral.h"
#include "tests/app/copytestutil.h"
#include "tests/support/errorcode.h"
#include "tests/support/tempdrive.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace quorin;
using Calls = std::vector<std::string>;

namespace {

// Writes into a list the test owns and this struct holds by reference. The form, the dialog and
// the viewer are given the same list, so one comparison checks the order of calls across all
// three.
struct FakeForm : JobForm {
    Calls &calls;
    explicit FakeForm(Calls &c) : calls(c) {}
    void showFileList() override { calls.push_back("form: file list"); }
    void removeFileList() override { calls.push_back("form: file list removed"); }
    void moveOutOfSight() override { calls.push_back("form: out of sight"); }
    void closeMainForm() override { calls.push_back("form: closed"); }
};

// The dialog; the user's choice is the display text and device name given.
struct FakePrompt : DestinationPrompt {
    Calls &calls;
    std::string display, device;
    bool ok;
    FakePrompt(Calls &c, std::string d, std::string v, bool o)
        : calls(c), display(std::move(d)), device(std::move(v)), ok(o) {}
    void hideOptionGroups() override { calls.push_back("dialog: groups hidden"); }
    // Records the port as it stands at this moment. The test loop clears ConfGeral before the job,
    // so LPT1 in the list shows that the job had set the default before it asked.
    void ask() override { calls.push_back("dialog: asked, port " + ConfGeral.PortaImpressora); }
    // A refusal does not clear the two choices below, so a job that used them without looking here
    // would still print after a cancelled dialog.
    bool confirmed() const override { return ok; }
    std::string chosenDisplayText() const override { return display; }
    std::string chosenDevice() const override { return device; }
    // In decimal this is 62914565, the owner number in the expected viewer entries.
    std::uint64_t windowId() const override { return 0x3c00005; }
    void tellNothingOpens(const std::string &text) override {
        calls.push_back("dialog: nothing opens: " + text);
    }
};

// The opener; a report named Tmp*NONE* finds no application.
struct RecordingOpen : shell::DesktopOpen {
    Calls &calls;
    explicit RecordingOpen(Calls &c) : calls(c) {}
    // A returned text is the reason for a failure, and nullopt means the file was opened. The call
    // is logged before the outcome is decided, so a refused file shows in the list as well.
    std::optional<std::string> open(std::uint64_t owner, std::string_view file) override {
        calls.push_back("viewer: " + std::to_string(owner) + " " + std::string(file));
        if (file.find("NONE") != std::string_view::npos)
            return "no application for " + std::string(file);
        return std::nullopt;
    }
};

// The calls logged up to the user's answer once a spool file is found. Cases that end before the
// dialog spell out their own list.
const Calls chosen = {"form: file list", "form: file list removed", "form: out of sight",
                      "dialog: groups hidden", "dialog: asked, port LPT1"};

Calls then(Calls calls, const Calls &more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

TEST(SpoolJob, TheWholeJobFromLookupToOutput) {
    // The literal is split after \x1a because the a and f of "after" are hex digits and would be
    // read as part of the escape. In the expected result the lone CR behind B has become CR LF,
    // the line breaks that follow C's line end add nothing, and Ctrl-Z ends the text, which leaves
    // three lines.
    const std::string report = "A\r\nB\rC\r\n\n\r\n\x1a"
                               "after the end";
    const std::string converted = "A\r\nB\r\nC\r\n";
    struct Case {
        const char *what;
        std::function<void(test::TempDrive &)> drive;
        std::string display, device;
        Calls calls;
        int raised;           // EInOutError code, 0 for none
        std::string port;     // PortaImpressora at the end
        std::string outputAt; // a file below c/ that receives the report
        bool ok = true;       // the dialog closed with OK, not by the window system
    };
    const Case cases[] = {
        {"no spool file: nothing shown, nothing written",
         [](test::TempDrive &d) { d.file("c/Report.IMP", "x"); },
         "",
         "",
         {"form: file list", "form: file list removed", "form: out of sight", "form: closed"},
         0,
         "",
         ""},
        {"a file destination",
         [&](test::TempDrive &d) {
             d.mkdir("c/SAIDA");
             d.file("c/Tmp0001.IMP", report);
         },
         "C:\\SAIDA\\dois.txt", "C:\\SAIDA\\dois.txt", then(chosen, {"form: closed"}), 0,
         "C:\\SAIDA\\dois.txt", "SAIDA/dois.txt"},
        {"VISUALIZAR: the viewer gets the bare name, the port stays LPT1",
         [&](test::TempDrive &d) {
             // With this folder present and no QuoRin.txt, the lookup searches here. The two names
             // differ in letter case on purpose: compared byte by byte, tmp0001.imp would come
             // last, since t sorts after T, and the old report would be shown.
             d.mkdir("c/RODEDOROD");
             d.file("c/RODEDOROD/tmp0001.imp", "old");
             d.file("c/RODEDOROD/TMP0002.IMP", report);
         },
         "VISUALIZAR", "", then(chosen, {"viewer: 62914565 TMP0002.IMP", "form: closed"}), 0,
         "LPT1", ""},
        {"VISUALIZAR, nothing can open the report: the dialog says so, then the job ends",
         [&](test::TempDrive &d) { d.file("c/TmpNONE.IMP", report); }, "VISUALIZAR", "",
         then(chosen, {"viewer: 62914565 TmpNONE.IMP",
                       "dialog: nothing opens: no application for TmpNONE.IMP", "form: closed"}),
         0, "LPT1", ""},
        {"visualizar in other letters is a device name",
         [&](test::TempDrive &d) { d.file("c/Tmp1.IMP", report); }, "Visualizar", "Visualizar",
         then(chosen, {"form: closed"}), 0, "Visualizar", "Visualizar"},
        {"nothing chosen: LPT1", [&](test::TempDrive &d) { d.file("c/Tmp1.IMP", report); }, "", "",
         then(chosen, {"form: closed"}), 0, "LPT1", "lpt1.txt"},
        {"an output failure stops the job: the form is not closed",
         [&](test::TempDrive &d) { d.file("c/Tmp1.IMP", report); }, "C:\\NAO\\EXISTE.txt",
         "C:\\NAO\\EXISTE.txt", chosen, 3, "C:\\NAO\\EXISTE.txt", ""},
        {"the dialog closed by the window system: nothing is printed, even with a device",
         [&](test::TempDrive &d) { d.file("c/Tmp1.IMP", report); }, "C:\\SAIDA.txt",
         "C:\\SAIDA.txt", then(chosen, {"form: closed"}), 0, "LPT1", "", false},
        {"closed by the window system with VISUALIZAR preselected: no viewer",
         [&](test::TempDrive &d) { d.file("c/Tmp1.IMP", report); }, "VISUALIZAR", "",
         then(chosen, {"form: closed"}), 0, "LPT1", "", false},
        {"a lookup failure: the file list stays, the form stays in place",
         [](test::TempDrive &d) { d.file("c/QuoRin.txt", "C:\\NAOEXISTE\r\n"); },
         "",
         "",
         {"form: file list"},
         2,
         "",
         ""},
    };
    for (const Case &c : cases) {
        test::TempDrive d;
        // The link's target does not exist yet. It appears once something opens the port for
        // writing, which is why the last check can take a missing lpt1.txt as a sign that LPT1 was
        // left alone.
        d.link("map/lpt1", d.c("lpt1.txt"));
        c.drive(d);
        d.startIn("c");
        // ConfGeral is global. Without this reset the lookup failure, which expects an empty port,
        // would still see LPT1 from the case before it.
        ConfGeral = TConfGeral{};
        Calls calls;
        FakeForm form(calls);
        FakePrompt prompt(calls, c.display, c.device, c.ok);
        RecordingOpen viewer(calls);
        // Declared after viewer, so the override ends before viewer is destroyed at the end of
        // each pass.
        ScopedOverride<shell::DesktopOpen> useViewer(viewer);

        EXPECT_EQ(test::ioErrorCode([&] { runSpoolJob(form, prompt); }), c.raised) << c.what;
        EXPECT_EQ(calls, c.calls) << c.what;
        EXPECT_EQ(ConfGeral.PortaImpressora, c.port) << c.what;
        if (!c.outputAt.empty()) {
            EXPECT_EQ(test::readAll(d.c(c.outputAt)), converted) << c.what;
        }
        // One of the two refused cases names this very file as its device; finding it would mean
        // the job had printed without an OK.
        if (!c.ok) {
            EXPECT_EQ(::access(d.c("SAIDA.txt").c_str(), F_OK), -1) << c.what;
        }
        // Only the case with nothing chosen may reach the printer port. The VISUALIZAR cases also
        // end with the port at LPT1, yet must not open it.
        if (c.outputAt != "lpt1.txt") {
            EXPECT_EQ(::access(d.c("lpt1.txt").c_str(), F_OK), -1) << c.what << ": LPT1 opened";
        }
    }
}

} // namespace
