#include "rendercommand.h"

#include "platform/fs/fileid.h"
#include "platform/fs/inputfile.h"
#include "platform/pages/pagemedia.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/retryoneintr.h"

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
};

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

int runRenderCommand(const CommandLine &line, char **argv) {
    try {
        const Request request{line.operands.at(0), line.operands.at(1), line.options};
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
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorin: %s\n", e.what());
    }
    return 1;
}

} // namespace quorin
