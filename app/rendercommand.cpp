#include "rendercommand.h"

#include "platform/pages/pagemedia.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"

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
    bool usage = false;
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
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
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
        if (name != "--charset" && name != "--media" && name != "--pins")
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
        } else if (name == "--pins") {
            const auto pins = pages::pinsByName(value);
            if (!pins)
                throw Failure{"invalid pins '" + std::string(value) + "' (9 or 24)"};
            request.options.pins = *pins;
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
    } catch (const EInOutError &) {
        throw Failure{request.out + ": " + std::strerror(errno ? errno : EIO)};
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
        QCoreApplication application(qtArgc, argv);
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
