// FakePrinterBackend: the system's printer list and default printer as a
// test gives them, in front of the printer object (TPrinter) while it lives.
#pragma once

#include "platform/cups/printer.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"

#include <optional>
#include <string>
#include <vector>

namespace quorin::test {

class FakePrinterBackend : public PrinterBackend {
public:
    explicit FakePrinterBackend(std::vector<Destination> queues = {},
                                std::optional<std::string> defaultQueue = std::nullopt)
        : list(std::move(queues)), def(std::move(defaultQueue)) {}

    std::vector<Destination> destinations() override {
        ++listCalls;
        if (failList)
            throw EOSError(1282, "Service Unavailable");
        return list;
    }
    std::optional<std::string> defaultDestination() override {
        ++defaultCalls;
        return def;
    }

    std::vector<Destination> list;
    std::optional<std::string> def;
    bool failList = false;
    int listCalls = 0, defaultCalls = 0;

private:
    ScopedOverride<PrinterBackend> m_use{*this};
};

} // namespace quorin::test
