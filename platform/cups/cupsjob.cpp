#include "cupsjob.h"

#include "platform/cups/cupserror.h"
#include "platform/cups/jobfollowing.h"
#include "platform/cups/outputdecision.h"
#include "platform/cups/passwordprompt.h"
#include "platform/cups/queueoutput.h"
#include "platform/cups/scheduler.h"
#include "platform/pages/charset.h"
#include "platform/pages/pagemedia.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/retryoneintr.h"

#include <QFile>

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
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
        const ssize_t n = retryOnEintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
        if (n < 0)
            throw EInOutError::fromErrno(errno);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string optionOf(const cups_dest_t *dest, const char *name) {
    const char *value = cupsGetOption(name, dest->num_options, dest->options);
    return value ? value : "";
}

// Options of the destination that describe the queue rather than ask
// something of the job, or that are this program's own.
bool jobOption(std::string_view name) {
    for (std::string_view prefix : {"printer-", "marker-", "device-", "quorin-"}) {
        if (name.starts_with(prefix))
            return false;
    }
    return name != "auth-info-required" && name != "member-names";
}

} // namespace

struct CupsJob::Private {
    JobPlace place;
    std::string host;
    std::string title;
    http_t *http = nullptr;
    cups_dest_t *dest = nullptr;
    cups_dinfo_t *info = nullptr;
    int numOptions = 0;
    cups_option_t *options = nullptr;
    bool documentOpen = false;
    bool done = false;
    bool written = false; // some byte of the report came
    // Pages: the report collected here until close().
    std::optional<pages::RenderOptions> pages;
    int report = -1;

    ~Private() {
        PasswordPrompt::forget();
        if (report >= 0)
            ::close(report);
        if (options)
            cupsFreeOptions(numOptions, options);
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
        if (http)
            httpClose(http);
    }

    const std::string &queue() const { return place.queue; }

    // The destination's options that the job carries, as lp sends them: the
    // queue's and the user's lpoptions (cupsGetNamedDest gathers both). A
    // value that the printer's list of supported values leaves out
    // (cupsCheckDestSupported) is not sent. A bare number is no list (the
    // levels of job-priority-supported): such options go as they are, and
    // the scheduler judges them, as for lp.
    void gatherOptions() {
        for (int i = 0; i < dest->num_options; ++i) {
            const cups_option_t &option = dest->options[i];
            if (!jobOption(option.name))
                continue;
            ipp_attribute_t *supported = cupsFindDestSupported(http, dest, info, option.name);
            if (supported && ippGetValueTag(supported) != IPP_TAG_INTEGER &&
                !cupsCheckDestSupported(http, dest, info, option.name, option.value))
                continue;
            numOptions = cupsAddOption(option.name, option.value, numOptions, &options);
        }
    }

    // The queue's quorin-charset, checked whatever the queue gets: a wrong
    // value stops the copy on a raw queue too.
    std::optional<pages::Charset> charset() const {
        const std::string name = optionOf(dest, "quorin-charset");
        if (name.empty())
            return std::nullopt;
        const auto known = pages::charsetByName(name);
        if (!known)
            throw EPrinter("The option quorin-charset=" + name + " of the queue " + queue() +
                           " is none of windows-1252, cp437, cp850, cp860");
        return known;
    }

    pages::RenderOptions renderOptions() const {
        pages::RenderOptions options;
        if (const auto known = charset())
            options.charset = *known;
        const std::string pins = optionOf(dest, "quorin-pins");
        if (!pins.empty()) {
            const auto known = pages::pinsByName(pins);
            if (!known)
                throw EPrinter("The option quorin-pins=" + pins + " of the queue " + queue() +
                               " is none of 9, 24");
            options.pins = *known;
        }
        // quorin-forms-per-sheet=1: every short form (a label) on a sheet of
        // its own; N: at most N one under another (reportdocument.h).
        const std::string forms = optionOf(dest, "quorin-forms-per-sheet");
        if (!forms.empty()) {
            int n = 0;
            const auto [end, error] = std::from_chars(forms.data(), forms.data() + forms.size(), n);
            if (error != std::errc() || end != forms.data() + forms.size() || n < 0)
                throw EPrinter("The option quorin-forms-per-sheet=" + forms + " of the queue " +
                               queue() + " is no number of forms");
            options.formsPerSheet = n;
        }
        // The media that the user's or the queue's options name (lp's
        // "media=A4,Tray1" may name a source beside it), else the queue's
        // default media.
        const std::string asked = optionOf(dest, "media");
        bool named = false;
        for (std::size_t at = 0; at < asked.size() && !named;) {
            std::size_t end = asked.find(',', at);
            if (end == std::string::npos)
                end = asked.size();
            const std::string item = asked.substr(at, end - at);
            if (pages::mediaSize(item)) {
                options.media = item;
                named = true;
            }
            at = end + 1;
        }
        cups_size_t size{};
        bool known = false;
        if (named)
            known = cupsGetDestMediaByName(http, dest, info, options.media.c_str(),
                                           CUPS_MEDIA_FLAGS_DEFAULT, &size);
        else if (cupsGetDestMediaDefault(http, dest, info, 0, &size) && size.media[0]) {
            options.media = size.media;
            known = true;
        }
        // The edges the printer cannot print on for that media (hundredths
        // of a millimetre): the pages keep their ink inside them.
        if (known) {
            constexpr double pointsPer = 72.0 / 2540.0;
            options.unprintable = {size.left * pointsPer, size.top * pointsPer,
                                   size.right * pointsPer, size.bottom * pointsPer};
        }
        return options;
    }

    // Connects to SERVER's scheduler and looks QUEUE up: its description,
    // its options (the user's lpoptions included) and what it supports.
    void connect(std::string_view server, std::string_view queueName) {
        const bool ownScheduler = isDefaultScheduler(server);
        host = ownScheduler ? std::string(cupsServer()) : std::string(server);
        place.server = std::string(server);
        place.address = ownScheduler ? schedulerAddress() : host + ":" + std::to_string(ippPort());
        place.queue = std::string(queueName);
        http = httpConnect2(host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                            nullptr);
        if (!http) {
            const int err = errno;
            throw CupsError::unreachable(place, "connect for", err ? std::strerror(err) : "");
        }
        dest = cupsGetNamedDest(http, place.queue.c_str(), nullptr);
        if (!dest) {
            const ipp_status_t status = cupsLastError();
            if (status <= IPP_STATUS_OK_EVENTS_COMPLETE)
                throw CupsError::ofStatus(place, "look up", IPP_STATUS_ERROR_NOT_FOUND,
                                          cupsLastErrorString());
            throw CupsError::lastRequest(place, "look up");
        }
        info = cupsCopyDestInfo(http, dest);
        if (!info)
            throw CupsError::lastRequest(place, "ask about");
    }

    void startDocument(const char *format) {
        if (cupsStartDestDocument(http, dest, info, place.jobId, title.c_str(), format, 0, nullptr,
                                  1) != HTTP_STATUS_CONTINUE)
            throw CupsError::lastRequest(place, "send the report to");
        documentOpen = true;
    }
};

int CupsJob::codeForStatus(int ippStatus) {
    return codeForCupsStatus(ippStatus);
}

CupsJob::CupsJob(std::string_view server, std::string_view queue, std::string_view title)
    : d(std::make_unique<Private>()) {
    d->title = std::string(title);
    PasswordPrompt::askFor(std::string(server), std::string(queue));
    d->connect(server, queue);
    d->gatherOptions();

    if (decideOutput(d->http, d->dest, d->info, d->place) == QueueOutput::Pages) {
        d->pages = d->renderOptions();
        d->report = anonymousFile();
    } else {
        d->charset();
    }

    if (cupsCreateDestJob(d->http, d->dest, d->info, &d->place.jobId, d->title.c_str(),
                          d->numOptions, d->options) > IPP_STATUS_OK_EVENTS_COMPLETE ||
        d->place.jobId <= 0)
        throw CupsError::lastRequest(d->place, "create a job on");
    if (!d->pages) {
        try {
            d->startDocument(CUPS_FORMAT_RAW);
        } catch (...) {
            abandon();
            throw;
        }
    }
}

CupsJob::Plan CupsJob::plan(std::string_view server, std::string_view queue) {
    Private p;
    p.connect(server, queue);
    Plan plan;
    plan.pages = decideOutput(p.http, p.dest, p.info, p.place) == QueueOutput::Pages;
    plan.options = p.renderOptions();
    return plan;
}

CupsJob::~CupsJob() {
    abandon();
}

int CupsJob::jobId() const noexcept {
    return d->place.jobId;
}

bool CupsJob::pages() const noexcept {
    return d->pages.has_value();
}

void CupsJob::write(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (d->done)
        throw EInOutError(59);
    d->written = true;
    if (d->pages) {
        writeAll(d->report, bytes);
        return;
    }
    if (!d->documentOpen ||
        cupsWriteRequestData(d->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
        throw CupsError::connectionLost(d->place, "send the report to");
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
            throw CupsError::connectionLost(d->place, "send the pages to");
    }
}

void CupsJob::close() {
    if (d->done)
        return;
    if (!d->written) {
        // An empty report prints nothing, as on a port: no job, no sheet.
        abandon();
        return;
    }
    if (d->pages) {
        try {
            sendPages();
        } catch (...) {
            abandon();
            throw;
        }
    }
    if (!d->documentOpen)
        throw CupsError::connectionLost(d->place, "send the report to");
    d->documentOpen = false;
    const ipp_status_t status = cupsFinishDestDocument(d->http, d->dest, d->info);
    if (status > IPP_STATUS_OK_EVENTS_COMPLETE) {
        CupsError error = status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE
                              ? CupsError::connectionLost(d->place, "end the report on")
                              : CupsError::lastRequest(d->place, "end the report on");
        abandon();
        throw error;
    }
    d->done = true;
    followJob(d->http, d->place);
}

void CupsJob::abandon() noexcept {
    if (d->done || d->place.jobId <= 0)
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
    cupsCancelDestJob(d->http, d->dest, d->place.jobId);
}

} // namespace quorin::cups
