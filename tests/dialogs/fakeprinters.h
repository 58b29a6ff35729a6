// FakePrinters: the system's printers as the destination list and the print
// dialog see them, while it lives: any list of entries ("A on LPT1:", ...)
// with any default, without a scheduler. Without a default, both fail as the
// printer object does.
#pragma once

#include "dialogs/printersource.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"
#include "tests/support/fakeprinterbackend.h"

#include <optional>
#include <string>
#include <vector>

namespace quorin::test {

class FakePrinters : public PrinterSource {
public:
    explicit FakePrinters(std::vector<std::string> entries = {},
                          std::optional<int> defaultIndex = std::nullopt)
        : list(std::move(entries)), defaultIndex(defaultIndex) {
        // The printer object behind the print dialog knows the same default.
        for (const std::string &entry : list)
            m_backend.list.push_back({entry, "localhost"});
        if (defaultIndex)
            m_backend.def = list.at(static_cast<std::size_t>(*defaultIndex));
    }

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

private:
    FakePrinterBackend m_backend;
    ScopedOverride<PrinterSource> m_use{*this};
};

} // namespace quorin::test
