// FakePrinters: a printer object for tests. It stands in for the system's
// printer list and default printer (PrinterSource::current()) while it
// lives; without a default it fails as the printer object does.
#pragma once

#include "platform/rtl/exceptions.h"
#include "platform/widgets/printersource.h"

#include <optional>
#include <string>
#include <vector>

namespace quorin::test {

class FakePrinters : public PrinterSource {
public:
    explicit FakePrinters(std::vector<std::string> entries = {},
                          std::optional<int> defaultIndex = std::nullopt)
        : list(std::move(entries)), defaultIndex(defaultIndex) {
        PrinterSource::setForTests(this);
    }
    ~FakePrinters() override { PrinterSource::setForTests(nullptr); }
    FakePrinters(const FakePrinters &) = delete;
    FakePrinters &operator=(const FakePrinters &) = delete;

    const std::vector<std::string> &Printers() override { return list; }
    int PrinterIndex() override {
        ++indexQueries;
        if (!defaultIndex)
            throw EPrinter("There is no default printer currently selected");
        return *defaultIndex;
    }

    std::vector<std::string> list;
    std::optional<int> defaultIndex;
    int indexQueries = 0;
};

} // namespace quorin::test
