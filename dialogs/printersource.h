// PrinterSource: the system's printer list and its default printer, as the
// print options dialog reads them.
//
//   Printers()      the entries of the printer object, in its order, built
//                   once per run ("%s on %s": queue name and its
//                   shared-printer path, see platform/cups/printer.h)
//   PrinterIndex()  the index of the default printer among them; throws
//                   EPrinter "There is no default printer currently selected"
//                   when there is none, or EOSError when the system cannot be
//                   asked
//
// current() is the printer object itself (TPrinter::instance()) unless a test
// has put its own source in front with ScopedOverride<PrinterSource>, which
// lets the destination list's tests offer any list ("A on LPT1:",
// "B on LPT2:") and any default without a scheduler.
#pragma once

#include <string>
#include <vector>

namespace quorin {

class PrinterSource {
public:
    virtual ~PrinterSource() = default;
    virtual const std::vector<std::string> &Printers() = 0;
    virtual int PrinterIndex() = 0;

    static PrinterSource &current();
};

} // namespace quorin
