#include "viewcommand.h"

#include "app/reportviewer.h"
#include "app/viewersettings.h"
#include "platform/pages/pagemedia.h"
#include "platform/widgets/application.h"

#include <QApplication>

#include <string_view>

namespace quorin {

namespace {

// The value of --NAME at argv[i], as "--NAME=VALUE" or "--NAME VALUE";
// advances i past it. None when argv[i] is not that option.
std::optional<std::string> optionValue(std::string_view name, int argc, const char *const *argv,
                                       int &i) {
    const std::string_view argument(argv[i]);
    if (argument == name) {
        if (i + 1 >= argc || !argv[i + 1])
            throw ViewUsageError("option '" + std::string(name) + "' requires an argument");
        return std::string(argv[++i]);
    }
    if (argument.starts_with(std::string(name) + "="))
        return std::string(argument.substr(name.size() + 1));
    return std::nullopt;
}

} // namespace

std::optional<ViewRequest> viewRequest(int argc, const char *const *argv) {
    bool asked = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        if (std::string_view(argv[i]) == "--")
            break;
        if (std::string_view(argv[i]) == "--view")
            asked = true;
    }
    if (!asked)
        return std::nullopt;

    ViewRequest request;
    bool haveReport = false;
    bool operandsOnly = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view argument(argv[i]);
        if (!operandsOnly) {
            if (argument == "--") {
                operandsOnly = true;
                continue;
            }
            if (argument == "--view")
                continue;
            if (const auto name = optionValue("--charset", argc, argv, i)) {
                const auto charset = pages::charsetByName(*name);
                if (!charset)
                    throw ViewUsageError("invalid character set '" + *name + "'");
                request.options.charset = *charset;
                request.charsetGiven = true;
                continue;
            }
            if (const auto name = optionValue("--media", argc, argv, i)) {
                if (!pages::mediaSize(*name))
                    throw ViewUsageError("invalid media '" + *name + "'");
                request.options.media = *name;
                continue;
            }
            if (argument.size() > 1 && argument.front() == '-')
                throw ViewUsageError("unrecognized option '" + std::string(argument) + "'");
        }
        if (haveReport)
            throw ViewUsageError("extra operand '" + std::string(argument) + "'");
        request.report = std::string(argument);
        haveReport = true;
    }
    if (!haveReport)
        throw ViewUsageError("missing operand after '--view'");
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
        qunsetenv("RESOURCE_NAME");
        return QApplication::exec();
    } catch (const std::exception &e) {
        Application::showException(e);
        return 1;
    }
}

} // namespace quorin
