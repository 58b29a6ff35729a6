/*
 * Turns a parsed command line into a request, then runs the viewer from it. The charsetGiven flag
 * travels beside the options because their charset holds a value either way, and the flag alone
 * tells a choice from a default.
 */
#include "viewcommand.h"

#include "app/reportviewer.h"
#include "app/viewersettings.h"
#include "platform/widgets/application.h"

#include <QApplication>

namespace quorin {

ViewRequest viewRequest(const CommandLine &line) {
    ViewRequest request{line.operands.at(0), line.options};
    request.charsetGiven = line.value("charset").has_value();
    return request;
}

int runViewer(const ViewRequest &request) {
    QApplication::setQuitOnLastWindowClosed(true);
    // WM_CLASS: the instance from RESOURCE_NAME, the class from the
    // application's name, both read when the first window is created.
    qputenv("RESOURCE_NAME", QByteArrayLiteral("quorin-viewer"));
    QCoreApplication::setApplicationName(QStringLiteral("quorin-viewer"));
    try {
        pages::RenderOptions options = request.options;
        options.charset = ViewerSettings::startingCharset(
            request.charsetGiven ? std::optional(options.charset) : std::nullopt);
        ReportViewer viewer(request.report, options);
        viewer.show();
        // Read by now, since show() has created the window; unsetting it keeps programs started
        // from the viewer from inheriting the name.
        qunsetenv("RESOURCE_NAME");
        return QApplication::exec();
    } catch (const std::exception &e) {
        Application::showException(e);
        return 1;
    }
}

} // namespace quorin
