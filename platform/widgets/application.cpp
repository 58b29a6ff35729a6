#include "application.h"

#include "platform/widgets/ansitext.h"

#include <QApplication>
#include <QMessageBox>

namespace quorin {

namespace {
Application::ErrorBoxHandler &errorBoxHandler() {
    static Application::ErrorBoxHandler handler;
    return handler;
}
} // namespace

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
    return titleFromPath(QCoreApplication::applicationFilePath().toStdString());
}

std::string Application::errorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text.push_back('.');
    return text;
}

void Application::showException(const std::exception &e) { showErrorBox(e.what()); }

void Application::showErrorBox(std::string_view message) {
    const std::string caption = title();
    const std::string text = errorBoxText(message);
    if (errorBoxHandler()) {
        errorBoxHandler()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption), ansiToQString(text),
                    QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void Application::setErrorBoxHandler(ErrorBoxHandler handler) {
    errorBoxHandler() = std::move(handler);
}

} // namespace quorin
