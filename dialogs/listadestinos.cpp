#include "dialogs/listadestinos.h"

#include "platform/fs/filesystem.h"
#include "platform/fs/inputfile.h"
#include "platform/rtl/ansitext.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"
#include "shared/textutils.h"

#include <cstdint>

namespace quorin {

ListaDestinos::ListaDestinos(StringsList &display, StringsList &devices, StringsList &printerCopy)
    : m_display(display), m_devices(devices), m_printerCopy(printerCopy) {}

void ListaDestinos::Phase1() {
    m_display.Clear();
    m_devices.Clear();
    m_fromFile = false;
    if (fs::FileSystem::instance().fileExists(PrinterListFile)) {
        m_fromFile = true;
        LoadFromFile(m_display, PrinterListFile);
        LoadFromFile(m_devices, PrinterListFile);
    }
}

void ListaDestinos::Phase2() {
    m_display.Clear();
    m_devices.Clear();
    TPrinter &printers = TPrinter::instance();
    m_printerCopy.Clear();
    for (const std::string &entry : printers.Printers())
        m_printerCopy.Add(entry);
    m_printerCopy.setItemIndex(printers.PrinterIndex());
    AddPairs(m_printerCopy, m_display, m_devices);
}

void ListaDestinos::AddPairs(const StringsList &entries, StringsList &display,
                             StringsList &devices) {
    // The last index is taken once, as a signed 16-bit value (see the header):
    // a list of more than 32,768 entries wraps that bound, never loops for ever.
    const auto last = static_cast<std::int16_t>(entries.Count() - 1);
    for (int i = 0; i <= last; ++i) {
        const std::string entry = entries.Strings(i);
        const std::string device = DeviceName(entry);
        display.Add(entry);
        devices.Add(device);
    }
}

void ListaDestinos::Phase3() {
    m_display.Add(Preview);
}

std::string ListaDestinos::DeviceName(std::string_view entry) {
    const std::int32_t p = PosicaoTexto(entry, " on ");
    const std::size_t from = static_cast<std::size_t>(p) + 3; // position p + 4, 0-based
    const std::string_view device =
        from < entry.size() ? entry.substr(from, DeviceNameMax) : std::string_view();
    return RemoveCaractere(device, ':');
}

std::vector<std::string> ListaDestinos::SplitLines(std::string_view content) {
    if (content.starts_with(Utf8ByteOrderMark))
        content.remove_prefix(Utf8ByteOrderMark.size());
    if (const auto nul = content.find('\0'); nul != std::string_view::npos)
        content = content.substr(0, nul);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(content.substr(start));
            break;
        }
        lines.emplace_back(content.substr(start, end - start));
        if (content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return lines;
}

void ListaDestinos::LoadFromFile(StringsList &list, std::string_view winName) {
    fs::InputFile file;
    try {
        file = fs::InputFile::openShared(fs::FileSystem::instance().toLinuxPath(winName));
    } catch (const EInOutError &e) {
        // The box keeps the Windows text; the cause (the Linux file, the
        // system's text or the code, e.g. a writer's lock: I/O error 32)
        // goes with it for standard error.
        // Without a system error the code stands in its place, before the
        // cause: "open for reading F: I/O error 32; another program ...".
        std::string cause = e.detail();
        if (e.systemError() == 0) {
            cause = e.operation();
            if (!e.linuxPath().empty())
                cause += (cause.empty() ? "" : " ") + e.linuxPath();
            cause += (cause.empty() ? "" : ": ") + std::string(e.what());
            if (!e.cause().empty())
                cause += "; " + e.cause();
        }
        throw EFOpenError("Cannot open file " + std::string(winName), cause);
    }
    const std::optional<std::string> content = file.readAll(FileSizeMax);
    if (!content)
        throw EReadError("Cannot load " + std::string(winName) + ": it is larger than 1 MB");
    file.close();
    list.Clear();
    for (const std::string &line : SplitLines(textFileContent(*content)))
        list.Add(line);
}

} // namespace quorin
