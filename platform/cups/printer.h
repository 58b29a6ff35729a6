// The printer object: the system's printer list and its default printer, as
// the print options dialog reads them.
//
//   TPrinter::instance().Printers()      one entry per CUPS destination
//   TPrinter::instance().PrinterIndex()  the default's index in that list
//
// Entries. One per destination of libcups (cupsGetDests2 on the default
// scheduler: its queues and the user's lpoptions), in libcups' order, with
// instances ("Q/draft") left out: "%s on %s" filled with the queue's name
// and its port, the text that the print options dialog turns into a device
// name (what follows " on ", at most PortTextMax characters, colons removed)
// and that the copy prints to as a print job (cupsjob.h):
//   - the queue's shared-printer path \\SERVER\NAME, SERVER being
//     "localhost" for this machine's scheduler, else the host libcups talks
//     to (scheduler.h), when that path comes through the dialog unchanged:
//     "Laser on \\localhost\Laser";
//   - otherwise (a path longer than PortTextMax characters, or one holding a
//     colon, as a queue "a:b" or a server given by an IPv6 address does) the
//     port "CUPSn:", n being the entry's place in the list counted from 1:
//     "Relatorios_Financeiros_Filial_Sao_Paulo_Centro on CUPS2:". Its device
//     name "CUPS2" leads back to exactly that queue (destinationForPort), so
//     no entry ever reaches another queue that shares a prefix with it.
//
// Default. libcups' default destination (cupsGetNamedDest with no name), as
// it orders the sources: LPDEST, PRINTER, the user's lpoptions default, the
// scheduler's default; options that lpoptions keeps for a queue change
// nothing here.
//
// Both are asked for once per run, at first use, and kept. An empty list
// raises nothing by itself. PrinterIndex() fails with
//   EPrinter "There is no default printer currently selected"
//            when libcups names no default, or none of the entries is it
//            (always so with an empty list);
//   EOSError "Win32 Error.  Code: %d.\n%s" when the scheduler could not be
//            queried: the code is libcups' IPP status (cupsLastError()) and
//            the text its own (cupsLastErrorString()), except when nothing
//            answers (1282, service unavailable): then the text names the
//            scheduler (scheduler.h's unreachableText(),
//            "The print scheduler (CUPS) at /run/cups/cups.sock does not
//            answer").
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
#include <string_view>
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

    // The longest port text the dialog keeps whole: the destination list's
    // rule that a device name holds at most 50 characters
    // (ListaDestinos::DeviceNameMax is this constant).
    static constexpr std::size_t PortTextMax = 50;

    // The destination that a device name derived from one of this run's
    // entries stands for when its port is "CUPSn:" ("CUPS2" or "cups2:");
    // nullopt for any other name, and when the list has not been asked for
    // in this run (nothing was handed out then).
    std::optional<PrinterBackend::Destination> destinationForPort(std::string_view deviceName);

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
    std::vector<std::string> m_aliases; // "CUPSn" of an entry, else empty
    std::optional<EOSError> m_listFailure;
    bool m_defaultKnown = false;
    std::optional<std::string> m_default;
};

} // namespace quorin
