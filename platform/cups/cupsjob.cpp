#include "cupsjob.h"

#include "platform/cups/jobfollowing.h"
#include "platform/cups/scheduler.h"
#include "platform/rtl/inouterror.h"

#include <cups/cups.h>

#include <string>

namespace quorin::cups {

struct CupsJob::Private {
    std::string host;
    std::string queue;
    http_t *http = nullptr;
    cups_dest_t *dest = nullptr;
    cups_dinfo_t *info = nullptr;
    int jobId = 0;
    bool documentOpen = false;
    bool done = false;

    ~Private() {
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
        if (http)
            httpClose(http);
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
    d->http = httpConnect2(d->host.c_str(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           30000, nullptr);
    if (!d->http)
        throw EInOutError(53);

    d->queue = std::string(queue);
    const std::string &queueName = d->queue;
    d->dest = cupsGetNamedDest(d->http, queueName.c_str(), nullptr);
    if (!d->dest) {
        const ipp_status_t status = cupsLastError();
        throw EInOutError(status <= IPP_STATUS_OK_EVENTS_COMPLETE ? 67 : codeForStatus(status));
    }
    d->info = cupsCopyDestInfo(d->http, d->dest);
    if (!d->info)
        throw EInOutError(codeForStatus(cupsLastError()));

    const std::string jobTitle(title);
    if (cupsCreateDestJob(d->http, d->dest, d->info, &d->jobId, jobTitle.c_str(), 0, nullptr) !=
        IPP_STATUS_OK)
        throw EInOutError(codeForStatus(cupsLastError()));
    if (cupsStartDestDocument(d->http, d->dest, d->info, d->jobId, jobTitle.c_str(),
                              CUPS_FORMAT_RAW, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
        const int code = codeForStatus(cupsLastError());
        abandon();
        throw EInOutError(code);
    }
    d->documentOpen = true;
}

CupsJob::~CupsJob() {
    abandon();
}

int CupsJob::jobId() const noexcept {
    return d->jobId;
}

void CupsJob::write(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (!d->documentOpen ||
        cupsWriteRequestData(d->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
        throw EInOutError(59);
}

void CupsJob::close() {
    if (d->done)
        return;
    if (!d->documentOpen)
        throw EInOutError(59);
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
