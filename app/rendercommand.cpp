#include "rendercommand.h"

#include "platform/fs/fileid.h"
#include "platform/fs/inputfile.h"
#include "platform/pages/pagemedia.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace quorin {

namespace {

struct Request {
    std::string report;
    std::string out;
    pages::RenderOptions options;
};

struct Failure {
    std::string message;
    bool usage = false;
};

Request parse(int argc, const char *const *argv) {
    Request request;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view argument(argv[i]);
        if (optionsEnded || argument == "-" || !argument.starts_with("-")) {
            operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--render")
            continue;
        std::string_view name = argument, value;
        bool hasValue = false;
        if (const std::size_t eq = argument.find('='); eq != std::string_view::npos) {
            name = argument.substr(0, eq);
            value = argument.substr(eq + 1);
            hasValue = true;
        }
        if (name != "--charset" && name != "--media" && name != "--forms-per-sheet")
            throw Failure{"unrecognized option '" + std::string(argument) + "'", true};
        if (!hasValue) {
            if (i + 1 >= argc || !argv[i + 1])
                throw Failure{"option '" + std::string(name) + "' requires an argument", true};
            value = argv[++i];
        }
        if (name == "--charset") {
            const auto charset = pages::charsetByName(value);
            if (!charset)
                throw Failure{"invalid character set '" + std::string(value) +
                              "' (windows-1252, cp437, cp850 or cp860)"};
            request.options.charset = *charset;
        } else if (name == "--forms-per-sheet") {
            int forms = 0;
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), forms);
            if (error != std::errc() || end != value.data() + value.size() || forms < 0)
                throw Failure{"invalid number of forms per sheet '" + std::string(value) + "'"};
            request.options.formsPerSheet = forms;
        } else {
            if (!pages::mediaSize(value))
                throw Failure{"invalid media '" + std::string(value) + "'"};
            request.options.media = std::string(value);
        }
    }
    if (operands.size() < 2)
        throw Failure{operands.empty() ? "missing operand after '--render'"
                                       : "missing operand after '" + operands[0] + "'",
                      true};
    if (operands.size() > 2)
        throw Failure{"extra operand '" + operands[2] + "'", true};
    request.report = operands[0];
    request.out = operands[1];
    return request;
}

// The system's text for a failure of the file layer: that of its errno, or
// what the file is when the layer refused it without one.
std::string reason(const EInOutError &e, const std::string &path) {
    if (e.systemError() != 0)
        return std::strerror(e.systemError());
    struct stat st {};
    if (e.errorCode() == codeOf(IoCode::AccessDenied) && ::stat(path.c_str(), &st) == 0 &&
        S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (e.errorCode() == codeOf(IoCode::FileNotFound) && ::stat(path.c_str(), &st) == 0)
        return "Not a regular file";
    if (e.errorCode() == codeOf(IoCode::ReadBeyondEnd))
        return "File cut short while it was read";
    return e.what();
}

// The report, whole, through the file layer as every reader of a spool file
// takes it: shared with other readers, refused to writers, and a file cut
// short while it is read is an error, never a shorter report.
std::string readReport(const std::string &path, fs::FileId &id) {
    try {
        fs::InputFile file = fs::InputFile::openShared(path);
        id = file.id();
        std::optional<std::string> bytes = file.readAll(std::numeric_limits<std::size_t>::max());
        file.close();
        return bytes ? std::move(*bytes) : std::string();
    } catch (const EInOutError &e) {
        throw Failure{path + ": " + reason(e, path)};
    }
}

[[noreturn]] void sameFile(const Request &request) {
    throw Failure{"'" + request.report + "' and '" + request.out + "' are the same file"};
}

void render(const Request &request) {
    fs::FileId reportId;
    const std::string bytes = readReport(request.report, reportId);
    const pages::ReportDocument document(bytes, request.options);

    // The output is never the report, under whatever name or link.
    struct stat st {};
    const bool toStdout = request.out == "-";
    const int statted = toStdout ? ::fstat(STDOUT_FILENO, &st) : ::stat(request.out.c_str(), &st);
    if (statted == 0 && fs::FileId{st.st_dev, st.st_ino} == reportId)
        sameFile(request);

    // A file is written under a temporary name beside it and renamed into
    // place once whole: a failure leaves the name as it was. Standard
    // output, a device or a pipe is written straight.
    const bool straight = toStdout || (statted == 0 && !S_ISREG(st.st_mode));
    QFile device;
    QSaveFile file;
    QFileDevice &out = straight ? static_cast<QFileDevice &>(device) : file;
    errno = 0;
    bool opened;
    if (toStdout) {
        opened = device.open(STDOUT_FILENO, QIODevice::WriteOnly);
    } else {
        const QString name = QString::fromStdString(request.out);
        device.setFileName(name);
        file.setFileName(name);
        opened = straight ? out.open(QIODevice::WriteOnly | QIODevice::Truncate)
                          : out.open(QIODevice::WriteOnly);
    }
    if (!opened)
        throw Failure{request.out + ": " + std::strerror(errno ? errno : EIO)};
    try {
        pages::writePdf(document, out);
    } catch (const EInOutError &e) {
        throw Failure{request.out + ": " + std::strerror(e.systemError() ? e.systemError() : EIO)};
    }
    errno = 0;
    if (straight) {
        out.close();
    } else if (!file.commit()) {
        throw Failure{request.out + ": " + std::strerror(errno ? errno : EIO)};
    }
}

// Qt's notes (a missing runtime folder, font cache messages) are not the
// command's to show; an error is, in the command's own words.
void qtMessage(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "quorin: %s\n", message.toLocal8Bit().constData());
}

} // namespace

bool asksForRender(int argc, const char *const *argv) {
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "--render")
            return true;
    }
    return false;
}

std::optional<int> runRenderCommand(int &argc, char **argv) {
    if (!asksForRender(argc, argv))
        return std::nullopt;
    try {
        const Request request = parse(argc, argv);
        // The PDF writer builds each page's content and its compressed copy
        // in buffers that grow and go: kept by the allocator rather than given back to the system
        // and faulted in again for every page.
        ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
        ::mallopt(M_TRIM_THRESHOLD, 128 << 20);
        qInstallMessageHandler(qtMessage);
        // The pages are written without Qt's painter: no display, no
        // platform plugin.
        int qtArgc = 1;
        std::optional<QCoreApplication> application;
        if (!QCoreApplication::instance())
            application.emplace(qtArgc, argv);
        render(request);
        return 0;
    } catch (const Failure &failure) {
        std::fprintf(stderr, "quorin: %s\n", failure.message.c_str());
        if (failure.usage)
            std::fprintf(stderr, "Try 'quorin --help' for more information.\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorin: %s\n", e.what());
    }
    return 1;
}

} // namespace quorin
