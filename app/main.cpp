// Quorin: prints the last report that the suite's programs left as a spool
// file Tmp*.IMP, raw to a printer port, a shared printer or a file, or opens
// it in the desktop's viewer.
//
// Start-up creates the application object and the four forms in their order
// (the main form, the print options dialog, the branch data module, the
// copies dialog), then runs the message loop. Showing the main form runs the
// job (TForm1::FormShow); closing it ends the loop and the program exits 0.
// With no display at all the program says so in one line and ends with 1;
// it always runs on X11 (app/displayplatform.h). A failure before the loop
// runs (a display that cannot be opened, a form that cannot be built) ends
// with exit code 1 and an "Application Error" report on standard error.
// The command line is read once (app/commandline.h): --help and --version are
// answered first, without a display; --render (app/rendercommand.h) and
// --diagnose (app/diagnosis.h) need none either; --view shows a report in the
// viewer instead of running the job (app/viewcommand.h); with none of them
// every other argument is ignored.
#include "app/commandline.h"
#include "app/diagnosis.h"
#include "app/displayplatform.h"
#include "app/rendercommand.h"
#include "app/tform1.h"
#include "app/viewcommand.h"
#include "data/udmfilial.h"
#include "dialogs/passworddialog.h"
#include "dialogs/ufoqtdcopias.h"
#include "dialogs/ufotipoimpr.h"
#include "platform/fs/drivemap.h"
#include "platform/rtl/exceptions.h"
#include "platform/widgets/application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

bool g_starting = true;
QtMessageHandler g_previousHandler = nullptr;

void reportStartupFailure(const char *className, std::string_view message) {
    const std::string text = quorin::Application::errorBoxText(message);
    std::fprintf(stderr, "Application Error\nException %s: %s\n", className, text.c_str());
    std::fflush(stderr);
}

// Qt gives up on a display it cannot open with warnings about its platform
// plugins ("Reinstalling the application may fix this problem", which it
// would not) and a fatal message; at start-up that is reported as the display
// that could not be opened, and the process ends with 1.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (g_starting && context.category && std::string_view(context.category).starts_with("qt.qpa"))
        return;
    if (type == QtFatalMsg && g_starting) {
        const char *display = std::getenv("DISPLAY");
        reportStartupFailure("EPlatformError", "Cannot open the X display \"" +
                                                   std::string(display ? display : "") +
                                                   "\" named by DISPLAY");
        _exit(1);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

int main(int argc, char **argv) {
    using Mode = quorin::CommandLine::Mode;
    quorin::CommandLine line;
    try {
        line = quorin::parseCommandLine(argc, argv);
    } catch (const quorin::UsageError &e) {
        return quorin::reportUsageError(e);
    }
    switch (line.mode) {
    case Mode::Help:
    case Mode::Version:
        return quorin::answerInformationOption(line.mode, stdout);
    case Mode::Render:
        return quorin::runRenderCommand(line, argv);
    case Mode::Diagnose:
        return quorin::runDiagnosis();
    case Mode::View:
    case Mode::Job:
        break;
    }
    std::optional<quorin::ViewRequest> view;
    if (line.mode == Mode::View)
        view = quorin::viewRequest(line);
    if (!view) {
        // A map that hides another, or gives no drive, is said at every run:
        // the job's errors alone would not tell which map is in use.
        for (const std::string &warning : quorin::fs::DriveMap::current().warnings())
            std::fprintf(stderr, "quorin: %s\n", warning.c_str());
    }
    const quorin::DisplayEnvironment environment = quorin::displayEnvironment();
    const std::optional<std::string> platform = quorin::displayPlatform(environment);
    if (!platform) {
        std::fprintf(stderr, "%s\n", quorin::noDisplayMessage(environment).c_str());
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*platform));
    g_previousHandler = qInstallMessageHandler(messageHandler);
    try {
        QApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        // A window without a caption of its own (the main form) is shown by
        // the window system under the application's name: its title.
        QApplication::setApplicationName(QString::fromStdString(quorin::Application::title()));
        // A print server that wants a login asks in a window, not on the
        // terminal.
        static quorin::PasswordDialog passwordDialog;
        quorin::cups::PasswordPrompt::install(passwordDialog);
        if (view) {
            g_starting = false;
            return quorin::runViewer(*view);
        }

        // The application owns the forms and destroys them at exit, the last
        // created first.
        auto form1 = std::make_unique<quorin::TForm1>();
        quorin::Form1 = form1.get();
        auto tipoImpr = std::make_unique<quorin::TfoTipoImpr>();
        quorin::foTipoImpr = tipoImpr.get();
        auto dmFilial = std::make_unique<quorin::TDMFilial>();
        quorin::DMFilial = dmFilial.get();
        auto qtdCopias = std::make_unique<quorin::TfoQtdCopias>();
        quorin::foQtdCopias = qtdCopias.get();
        g_starting = false;

        QMetaObject::invokeMethod(quorin::Form1, &quorin::TForm1::showMainForm,
                                  Qt::QueuedConnection);
        QApplication::exec();

        quorin::foQtdCopias = nullptr;
        qtdCopias.reset();
        quorin::DMFilial = nullptr;
        dmFilial.reset();
        quorin::foTipoImpr = nullptr;
        tipoImpr.reset();
        quorin::Form1 = nullptr;
        form1.reset();
        return 0;
    } catch (const quorin::Exception &e) {
        reportStartupFailure(e.className(), e.message());
    } catch (const std::exception &e) {
        reportStartupFailure("Exception", e.what());
    }
    return 1;
}
