#include "application.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"
#include "platform/widgets/ansitext.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMessageBox>

#include <cstdio>

namespace quorin {

namespace {
// The error box. Ctrl+C copies its caption, text, button and detail as
// plain text, the way the suite's users copy an error into a support request.
class CopyableMessageBox : public QMessageBox {
public:
    CopyableMessageBox(const QString &caption, const QString &text, const QString &detail)
        : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok) {
        setWindowModality(Qt::ApplicationModal);
        if (!detail.isEmpty())
            setDetailedText(detail);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override {
        if (event == QKeySequence::Copy) {
            const QString rule = QStringLiteral("---------------------------\n");
            QString copy = rule + windowTitle() + '\n' + rule + text() + '\n' + rule +
                           QStringLiteral("OK\n") + rule;
            if (!detailedText().isEmpty())
                copy += detailedText() + '\n' + rule;
            QGuiApplication::clipboard()->setText(copy);
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

void ErrorBox::show(const std::string &caption, const std::string &text,
                    const std::string &detail) {
    // The detail holds Linux paths and the system's texts: UTF-8.
    CopyableMessageBox box(QString::fromStdString(caption), ansiToQString(text),
                           QString::fromStdString(detail));
    box.exec();
}

std::string Application::titleFromPath(std::string_view executablePath) {
    std::string_view name = executablePath;
    if (auto slash = name.find_last_of("/\\"); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    if (auto dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    if (name.empty())
        return {};
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    return (text.left(1) + text.mid(1).toLower()).toStdString();
}

std::string Application::title() {
    // The name the program was started by (argv[0]): a link named QUORIN.EXE
    // gives Quorin, though the file it leads to is named otherwise.
    const QStringList arguments = QCoreApplication::arguments();
    const QString started = arguments.isEmpty() || arguments.front().isEmpty()
                                ? QCoreApplication::applicationFilePath()
                                : arguments.front();
    return titleFromPath(started.toStdString());
}

std::string Application::errorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text.push_back('.');
    return text;
}

void Application::showException(const std::exception &e) {
    // The box shows the Windows text; what an administrator needs beside it
    // (the Linux object, the system's own text, the fix) goes to standard
    // error and into the box's detail area.
    std::string detail;
    if (const auto *known = dynamic_cast<const Exception *>(&e))
        detail = known->detail();
    if (!detail.empty()) {
        const std::string line = title() + ": " + errorBoxText(e.what()) + " (" + detail + ")\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    }
    showErrorBox(e.what(), detail);
}

void Application::showErrorBox(std::string_view message, std::string_view detail) {
    static ErrorBox real;
    ScopedOverride<ErrorBox>::inUse(real).show(title(), errorBoxText(message), std::string(detail));
}

} // namespace quorin
