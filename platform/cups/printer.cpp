#include "printer.h"

#include "platform/cups/scheduler.h"
#include "platform/rtl/asciicase.h"
#include "platform/rtl/exceptions.h"

#include <cups/cups.h>

namespace quorin {

namespace {

// A failed query: libcups' status as the code; the scheduler named when it
// did not answer (libcups' own text then is that of the last socket call,
// such as "Bad file descriptor", which tells a user nothing).
EOSError queryFailure(ipp_status_t status) {
    if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE)
        return EOSError(static_cast<int>(status), cups::unreachableText());
    return EOSError(static_cast<int>(status), cupsLastErrorString());
}

// cupsGetDests2 answers 0 both for "no destinations" and for a failure;
// libcups' last error tells them apart. A scheduler without queues answers
// "not found", which is no failure.
struct Dests {
    cups_dest_t *list = nullptr;
    int count = 0;
    Dests() {
        count = cupsGetDests2(CUPS_HTTP_DEFAULT, &list);
        const ipp_status_t status = cupsLastError();
        if (count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE &&
            status != IPP_STATUS_ERROR_NOT_FOUND)
            throw queryFailure(status);
    }
    ~Dests() { cupsFreeDests(count, list); }
    Dests(const Dests &) = delete;
    Dests &operator=(const Dests &) = delete;
};

} // namespace

std::vector<PrinterBackend::Destination> CupsPrinterBackend::destinations() {
    Dests dests;
    const std::string server = cups::schedulerLabel();
    std::vector<Destination> result;
    for (int i = 0; i < dests.count; ++i) {
        if (dests.list[i].instance)
            continue;
        result.push_back({dests.list[i].name, server});
    }
    return result;
}

// cupsGetNamedDest with no name follows libcups' own order of sources;
// cupsGetDests2 would drop the default mark of a destination for which
// lpoptions holds a "Dest NAME option=value" line.
std::optional<std::string> CupsPrinterBackend::defaultDestination() {
    cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) {
        const ipp_status_t status = cupsLastError();
        if (status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND)
            throw queryFailure(status);
        return std::nullopt;
    }
    std::string name = dest->name;
    cupsFreeDests(1, dest);
    return name;
}

TPrinter::TPrinter() = default;

TPrinter &TPrinter::instance() {
    static TPrinter printer;
    return printer;
}

// The backend in use; what was asked of another one is forgotten.
PrinterBackend &TPrinter::backend() {
    const unsigned generation = ScopedOverride<PrinterBackend>::generation();
    if (generation != m_generation) {
        m_generation = generation;
        m_listBuilt = false;
        m_destinations.clear();
        m_entries.clear();
        m_aliases.clear();
        m_listFailure.reset();
        m_defaultKnown = false;
        m_default.reset();
    }
    return ScopedOverride<PrinterBackend>::inUse(m_real);
}

void TPrinter::buildList() {
    PrinterBackend &source = backend();
    if (m_listBuilt)
        return;
    m_listBuilt = true;
    try {
        m_destinations = source.destinations();
    } catch (const EOSError &e) {
        m_destinations.clear();
        m_listFailure = e;
        return;
    }
    m_entries.reserve(m_destinations.size());
    m_aliases.reserve(m_destinations.size());
    for (std::size_t i = 0; i < m_destinations.size(); ++i) {
        const PrinterBackend::Destination &dest = m_destinations[i];
        const std::string path = "\\\\" + dest.server + "\\" + dest.name;
        if (path.size() <= PortTextMax && path.find(':') == std::string::npos) {
            m_entries.push_back(dest.name + " on " + path);
            m_aliases.emplace_back();
        } else {
            m_aliases.push_back("CUPS" + std::to_string(i + 1));
            m_entries.push_back(dest.name + " on " + m_aliases.back() + ":");
        }
    }
}

std::optional<PrinterBackend::Destination> TPrinter::destinationForPort(std::string_view name) {
    backend(); // what another backend handed out counts no more
    if (!m_listBuilt)
        return std::nullopt;
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    for (std::size_t i = 0; i < m_aliases.size(); ++i) {
        if (!m_aliases[i].empty() && equalsIgnoringAsciiCase(m_aliases[i], name))
            return m_destinations[i];
    }
    return std::nullopt;
}

const std::vector<std::string> &TPrinter::Printers() {
    buildList();
    return m_entries;
}

const PrinterBackend::Destination &TPrinter::destination(int index) {
    buildList();
    return m_destinations.at(static_cast<std::size_t>(index));
}

int TPrinter::PrinterIndex() {
    buildList();
    if (m_listFailure)
        throw *m_listFailure;
    if (!m_defaultKnown) {
        m_default = backend().defaultDestination();
        m_defaultKnown = true;
    }
    if (m_default) {
        for (std::size_t i = 0; i < m_destinations.size(); ++i) {
            if (m_destinations[i].name == *m_default)
                return static_cast<int>(i);
        }
    }
    throw EPrinter("There is no default printer currently selected");
}

} // namespace quorin
