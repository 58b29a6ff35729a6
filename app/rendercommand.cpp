#include "rendercommand.h"

#include "platform/pages/pagemedia.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/retryoneintr.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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

// A report's bytes: mapped when it is a regular file (the pages read it twice
// and the pages of the map already read can go back to the cache), else read
// whole (a pipe).
class ReportBytes {
public:
    explicit ReportBytes(const std::string &path) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            throw Failure{path + ": " + std::strerror(errno)};
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void *map = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                ::close(fd);
                m_map = map;
                m_size = std::size_t(st.st_size);
                ::madvise(m_map, m_size, MADV_SEQUENTIAL);
                return;
            }
        }
        char buffer[65536];
        for (;;) {
            const ssize_t n = retryOnEintr([&] { return ::read(fd, buffer, sizeof buffer); });
            if (n == 0)
                break;
            if (n < 0) {
                const int error = errno;
                ::close(fd);
                throw Failure{path + ": " + std::strerror(error)};
            }
            m_copy.insert(m_copy.end(), buffer, buffer + n);
        }
        ::close(fd);
    }
    ~ReportBytes() {
        if (m_map)
            ::munmap(m_map, m_size);
    }
    ReportBytes(const ReportBytes &) = delete;
    ReportBytes &operator=(const ReportBytes &) = delete;

    // Lets the mapped pages below `offset` go back to the page cache, a
    // megabyte or more at a time, so that
    // memory stays flat however long the report; they are read again from
    // the file when touched.
    void release(std::size_t offset) {
        const auto page = std::size_t(::sysconf(_SC_PAGESIZE));
        const std::size_t end = std::min(offset, m_size) / page * page;
        if (m_map && end >= m_released + (1 << 20)) {
            ::madvise(static_cast<char *>(m_map) + m_released, end - m_released, MADV_DONTNEED);
            m_released = end;
        }
    }
    // Starts releasing afresh, for the next pass over the bytes.
    void rewind() { m_released = 0; }

    std::string_view bytes() const {
        return m_map ? std::string_view(static_cast<const char *>(m_map), m_size)
                     : std::string_view(m_copy.data(), m_copy.size());
    }

private:
    void *m_map = nullptr;
    std::size_t m_size = 0;
    std::size_t m_released = 0;
    std::vector<char> m_copy;
};

void render(const Request &request) {
    ReportBytes report(request.report);
    const pages::ReportDocument document(report.bytes(), request.options,
                                         [&](std::size_t offset) { report.release(offset); });
    report.rewind();
    QFile out;
    const bool opened = request.out == "-" ? out.open(STDOUT_FILENO, QIODevice::WriteOnly)
                                           : (out.setFileName(QString::fromStdString(request.out)),
                                              out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (!opened)
        throw Failure{request.out + ": " + std::strerror(errno ? errno : EIO)};
    try {
        pages::writePdf(document, out, [&](int page) {
            if (page + 1 < document.pageCount())
                report.release(document.pageOffset(page + 1));
        });
    } catch (const EInOutError &e) {
        // The errno the failing write left, kept by the error: the one read
        // here may come from any call since.
        throw Failure{request.out + ": " + std::strerror(e.systemError() ? e.systemError() : EIO)};
    }
    out.close();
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
        QCoreApplication application(qtArgc, argv);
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
