/*
 * Answers printer queries from the TPrinter singleton unless a ScopedOverride puts another source
 * in use.
 */
#include "dialogs/printersource.h"

#include "platform/cups/printer.h"
#include "platform/rtl/scopedoverride.h"

namespace quorin {

namespace {

class SystemPrinters : public PrinterSource {
public:
    const std::vector<std::string> &Printers() override { return TPrinter::instance().Printers(); }
    int PrinterIndex() override { return TPrinter::instance().PrinterIndex(); }
};

} // namespace

PrinterSource &PrinterSource::current() {
    // Static, so the returned reference outlives the call; the object holds no state.
    static SystemPrinters system;
    return ScopedOverride<PrinterSource>::inUse(system);
}

} // namespace quorin
