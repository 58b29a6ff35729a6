/*
 * Hands out the printer list in use: the source set for tests if there is one, otherwise the
 * system's.
 */
#include "platform/widgets/printersource.h"

#include "platform/cups/printer.h"

namespace quorin {

namespace {

class SystemPrinters : public PrinterSource {
public:
    const std::vector<std::string> &Printers() override { return TPrinter::instance().Printers(); }
    int PrinterIndex() override { return TPrinter::instance().PrinterIndex(); }
};

PrinterSource *&testSource() {
    static PrinterSource *source = nullptr;
    return source;
}

} // namespace

PrinterSource &PrinterSource::current() {
    static SystemPrinters system;
    if (PrinterSource *source = testSource())
        return *source;
    return system;
}

// The source is not owned and must outlive its use; nullptr brings the system's printers back.
void PrinterSource::setForTests(PrinterSource *source) {
    testSource() = source;
}

} // namespace quorin
