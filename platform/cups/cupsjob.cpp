#include "cupsjob.h"

#include "platform/cups/jobfollowing.h"
#include "platform/cups/queueoutput.h"
#include "platform/cups/scheduler.h"
#include "platform/pages/charset.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"

#include <QFile>

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string>

namespace quorin::cups {

namespace {

// An unnamed file in TMPDIR (else /tmp), gone when its descriptor closes.
int anonymousFile() {
    const char *env = std::getenv("TMPDIR");
    const std::string dir = env && env[0] ? env : "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
    std::string name = dir + "/quorin-job.XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        throw EInOutError::fromErrno(errno);
    ::unlink(name.c_str());
    return fd;
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EInOutError::fromErrno(errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// The queue's printer description's filters; nullopt when it has none.
std::optional<std::vector<std::string>> filtersOf(http_t *http, const std::string &queue) {
    const int fd = anonymousFile();
    std::optional<std::vector<std::string>> filters;
    const std::string resource = "/printers/" + queue + ".ppd";
    if (cupsGetFd(http, resource.c_str(), fd) == HTTP_STATUS_OK) {
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            const auto size = static_cast<std::size_t>(st.st_size);
            void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
                filters = descriptionFilters({static_cast<const char *>(map), size});
                ::munmap(map, size);
            }
        }
    }
    ::close(fd);
    return filters;
}

std::string optionOf(const cups_dest_t *dest, const char *name) {
    const char *value = cupsGetOption(name, dest->num_options, dest->options);
    return value ? value : "";
}

} // namespace

struct CupsJob::Private {
    std::string host;
    std::string queue;
    std::string title;
    http_t *http = nullptr;
    cups_dest_t *dest = nullptr;
    cups_dinfo_t *info = nullptr;
    int jobId = 0;
    bool documentOpen = false;
    bool done = false;
    // Pages: the report collected here until close().
    std::optional<pages::RenderOptions> pages;
    int report = -1;

    ~Private() {
        if (report >= 0)
            ::close(report);
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
        if (http)
            httpClose(http);
    }

    QueueFacts facts() const {
        QueueFacts f;
        f.makeAndModel = optionOf(dest, "printer-make-and-model");
        f.outputOption = optionOf(dest, "quorin-output");
        if (auto filters = filtersOf(http, queue)) {
            f.hasDescription = true;
            f.filters = std::move(*filters);
        }
        if (ipp_attribute_t *formats = cupsFindDestSupported(http, dest, info, "document-format"))
            for (int i = 0; i < ippGetCount(formats); ++i)
                f.documentFormats.emplace_back(ippGetString(formats, i, nullptr));
        return f;
    }

    pages::RenderOptions renderOptions() const {
        pages::RenderOptions options;
        const std::string charset = optionOf(dest, "quorin-charset");
        if (!charset.empty()) {
            const auto known = pages::charsetByName(charset);
            if (!known)
                throw EPrinter("The option quorin-charset=" + charset + " of the queue " + queue +
                               " is none of windows-1252, cp437, cp850, cp860");
            options.charset = *known;
        }
        // quorin-forms-per-sheet=1: every short form (a label) on a sheet of
        // its own; N: at most N one under another (reportdocument.h).
        const std::string forms = optionOf(dest, "quorin-forms-per-sheet");
        if (!forms.empty()) {
            int n = 0;
            const auto [end, error] = std::from_chars(forms.data(), forms.data() + forms.size(), n);
            if (error != std::errc() || end != forms.data() + forms.size() || n < 0)
                throw EPrinter("The option quorin-forms-per-sheet=" + forms + " of the queue " +
                               queue + " is no number of forms");
            options.formsPerSheet = n;
        }
        cups_size_t size{};
        if (cupsGetDestMediaDefault(http, dest, info, 0, &size) && size.media[0])
            options.media = size.media;
        return options;
    }

    void startDocument(const char *format) {
        if (cupsStartDestDocument(http, dest, info, jobId, title.c_str(), format, 0, nullptr, 1) !=
            HTTP_STATUS_CONTINUE)
            throw EInOutError(codeForStatus(cupsLastError()));
        documentOpen = true;
    }
};

int CupsJob::codeForStatus(int ippStatus) {
    switch (static_cast<ipp_status_t>(ippStatus)) {
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return 53;
    case IPP_STATUS_ERROR_NOT_FOUND:
        return 67;
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return 5;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
    case IPP_STATUS_ERROR_PRINTER_IS_DEACTIVATED:
        return 21;
    default:
        return 31;
    }
}

CupsJob::CupsJob(std::string_view server, std::string_view queue, std::string_view title)
    : d(std::make_unique<Private>()) {
    d->host = isDefaultScheduler(server) ? std::string(cupsServer()) : std::string(server);
    d->queue = std::string(queue);
    d->title = std::string(title);
    d->http = httpConnect2(d->host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           30000, nullptr);
    if (!d->http)
        throw EInOutError(IoCode::BadNetPath);

    d->dest = cupsGetNamedDest(d->http, d->queue.c_str(), nullptr);
    if (!d->dest) {
        const ipp_status_t status = cupsLastError();
        throw EInOutError(status <= IPP_STATUS_OK_EVENTS_COMPLETE ? 67 : codeForStatus(status));
    }
    d->info = cupsCopyDestInfo(d->http, d->dest);
    if (!d->info)
        throw EInOutError(codeForStatus(cupsLastError()));

    if (outputFor(d->queue, d->facts()) == QueueOutput::Pages) {
        d->pages = d->renderOptions();
        d->report = anonymousFile();
    }

    if (cupsCreateDestJob(d->http, d->dest, d->info, &d->jobId, d->title.c_str(), 0, nullptr) !=
        IPP_STATUS_OK)
        throw EInOutError(codeForStatus(cupsLastError()));
    if (!d->pages) {
        try {
            d->startDocument(CUPS_FORMAT_RAW);
        } catch (...) {
            abandon();
            throw;
        }
    }
}

CupsJob::~CupsJob() {
    abandon();
}

int CupsJob::jobId() const noexcept {
    return d->jobId;
}

bool CupsJob::pages() const noexcept {
    return d->pages.has_value();
}

void CupsJob::write(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (d->done)
        throw EInOutError(59);
    if (d->pages) {
        writeAll(d->report, bytes);
        return;
    }
    if (!d->documentOpen ||
        cupsWriteRequestData(d->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
        throw EInOutError(IoCode::UnexpectedNetworkError);
}

// The collected report drawn as pages into an unnamed file, then sent as the
// job's one PDF document.
void CupsJob::sendPages() {
    struct stat st {};
    if (::fstat(d->report, &st) != 0)
        throw EInOutError::fromErrno(errno);
    const auto size = static_cast<std::size_t>(st.st_size);
    void *map = nullptr;
    if (size > 0) {
        map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, d->report, 0);
        if (map == MAP_FAILED)
            throw EInOutError::fromErrno(errno);
        ::madvise(map, size, MADV_SEQUENTIAL);
    }
    const int pdfFd = anonymousFile();
    QFile pdf;
    try {
        if (!pdf.open(pdfFd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            ::close(pdfFd);
            throw EInOutError(5);
        }
        pages::writePdf({static_cast<const char *>(map), size}, *d->pages, pdf);
    } catch (...) {
        if (map)
            ::munmap(map, size);
        throw;
    }
    if (map)
        ::munmap(map, size);
    if (!pdf.seek(0))
        throw EInOutError(5);
    d->startDocument(CUPS_FORMAT_PDF);
    char buffer[65536];
    for (;;) {
        const qint64 n = pdf.read(buffer, sizeof buffer);
        if (n < 0)
            throw EInOutError(5);
        if (n == 0)
            break;
        if (cupsWriteRequestData(d->http, buffer, static_cast<std::size_t>(n)) !=
            HTTP_STATUS_CONTINUE)
            throw EInOutError(59);
    }
}

void CupsJob::close() {
    if (d->done)
        return;
    if (d->pages) {
        try {
            sendPages();
        } catch (...) {
            abandon();
            throw;
        }
    }
    if (!d->documentOpen)
        throw EInOutError(IoCode::UnexpectedNetworkError);
    d->documentOpen = false;
    const ipp_status_t status = cupsFinishDestDocument(d->http, d->dest, d->info);
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        abandon();
        throw EInOutError(status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? 59
                                                                         : codeForStatus(status));
    }
    d->done = true;
    followJob(d->http, d->queue, d->jobId);
}

void CupsJob::abandon() noexcept {
    if (d->done || d->jobId <= 0)
        return;
    d->done = true;
    if (d->documentOpen) {
        // The open request is abandoned: drop the connection and cancel
        // through a new one.
        d->documentOpen = false;
        httpClose(d->http);
        d->http = httpConnect2(d->host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                               30000, nullptr);
        if (!d->http)
            return;
    }
    cupsCancelDestJob(d->http, d->dest, d->jobId);
}

} // namespace quorin::cups
