// The printer object: the system's printer list and its default printer, as
// the print options dialog reads them.
//
//   TPrinter::instance().Printers()      one entry per CUPS destination
//   TPrinter::instance().PrinterIndex()  the default's index in that list
//
// Entries. One per destination of libcups (cupsGetDests2 on the default
// scheduler: its queues and the user's lpoptions), in libcups' order, with
// instances ("Q/draft") left out: "%s on %s" filled with the queue's name
// and its shared-printer path \\SERVER\NAME, SERVER being "localhost" for
// this machine's scheduler, else the host libcups talks to (scheduler.h).
// So "Laser on \\localhost\Laser", and the device name that the dialog
// derives from it (what follows " on ") is a path that the copy prints to
// as a raw job.
//
// Default. libcups' default destination, as it orders the sources: LPDEST,
// PRINTER, the user's lpoptions default, the scheduler's default.
//
// Both are asked for once per run, at first use, and kept. An empty list
// raises nothing by itself. PrinterIndex() fails with
//   EPrinter "There is no default printer currently selected"
//            when libcups names no default, or none of the entries is it
//            (always so with an empty list);
//   EOSError "Win32 Error.  Code: %d.\n%s" when the scheduler could not be
//            queried: the code is libcups' IPP status (cupsLastError(),
//            e.g. 1282 for service unavailable) and the text its own
//            (cupsLastErrorString()).
// A failed query of the list is reported the same way by PrinterIndex(),
// which the dialog always calls after Printers(); Printers() then holds no
// entry. (The failing step is thus always the default-printer search, and
// the dialog's lists stay empty.)
//
// Tests put a PrinterBackend of their own in front with
// ScopedOverride<PrinterBackend>; the printer object then forgets what it
// asked the previous backend.
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorin {

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    // A queue and its host ("localhost" for the default scheduler).
    struct Destination {
        std::string name;
        std::string server;
    };
    // In libcups' order, instances left out; may throw EOSError.
    virtual std::vector<Destination> destinations() = 0;
    // libcups' default destination's name; may throw EOSError.
    virtual std::optional<std::string> defaultDestination() = 0;
};

// The real backend: libcups on its default scheduler.
class CupsPrinterBackend : public PrinterBackend {
public:
    std::vector<Destination> destinations() override;
    std::optional<std::string> defaultDestination() override;
};

class TPrinter {
public:
    static TPrinter &instance();

    const std::vector<std::string> &Printers();
    int PrinterIndex();

    // The destination of entry `index` (as Printers() lists them).
    const PrinterBackend::Destination &destination(int index);

    TPrinter(const TPrinter &) = delete;
    TPrinter &operator=(const TPrinter &) = delete;

private:
    TPrinter();
    PrinterBackend &backend();
    void buildList();

    CupsPrinterBackend m_real;
    unsigned m_generation = 0; // of the backend the results below came from
    bool m_listBuilt = false;
    std::vector<PrinterBackend::Destination> m_destinations;
    std::vector<std::string> m_entries;
    std::optional<EOSError> m_listFailure;
    bool m_defaultKnown = false;
    std::optional<std::string> m_default;
};

} // namespace quorin
