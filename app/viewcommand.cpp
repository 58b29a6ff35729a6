#include "viewcommand.h"

#include "app/reportviewer.h"
#include "platform/widgets/application.h"

#include <QApplication>

namespace quorin {

ViewRequest viewRequest(const CommandLine &line) {
    return ViewRequest{line.operands.at(0), line.options};
}

int runViewer(const ViewRequest &request) {
    QApplication::setQuitOnLastWindowClosed(true);
    try {
        ReportViewer viewer(request.report, request.options);
        viewer.show();
        return QApplication::exec();
    } catch (const std::exception &e) {
        Application::showException(e);
        return 1;
    }
}

} // namespace quorin
