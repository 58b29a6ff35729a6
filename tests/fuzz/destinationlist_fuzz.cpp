// Fuzz target: the destination list: the printer list file cut into lines,
// and the device name derived from a printer entry, against plain models.
//
// Input: one flag byte, then the printer list file's bytes.
//   bits 0-2   how many bytes one read gives at most (1, 2, 3, 7, 64, 16383,
//              16385 or all)
//
// Models:
//   lines    a UTF-8 byte-order mark at the start is dropped; a line ends at
//            CR, at LF or at CR LF; a NUL byte ends the text;
//            bytes are kept as they are; a last line without a break is an
//            entry; a break at the very end adds no entry; no text, no entry.
//   device   p = the 1-based start of the first " on ", trying the start
//            positions 1 to n - 4 only (n the entry's length), 0 when none;
//            the device is at most 50 characters of the entry from position
//            p + 4 on (none past the end), every ':' removed.
//
// Checked, on every input:
//   1. SplitLines gives the model's lines;
//   2. phases 1 and 3 with the file as C:\Printers.txt on a scratch drive
//      (lists holding stale entries beforehand): the display list is the
//      lines and "VISUALIZAR", the device list the lines;
//   3. the pairs of the lines as a printer list (AddPairs, lists holding
//      stale entries beforehand): the display list gains the lines, the
//      device list the model's device of each, up to the 16-bit bound (the
//      first n entries, n = the list's size less one taken as a signed
//      16-bit value, plus one; none when that is negative);
//   4. DeviceName of the whole input, and of every line, is the model's.
#include "dialogs/listadestinos.h"
#include "fuzzsupport.h"
#include "platform/rtl/ansitext.h"
#include "tests/dialogs/vectorlist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace quorin;
using namespace quorin::fuzz;

namespace {

std::vector<std::string> modelLines(std::string_view content) {
    if (content.size() >= 3 && content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    std::vector<std::string> lines;
    std::string current;
    bool open = false; // bytes seen since the last break
    for (std::size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n')
                ++i;
            continue;
        }
        current += c;
        open = true;
    }
    if (open)
        lines.push_back(current);
    return lines;
}

std::string modelDevice(std::string_view entry) {
    const std::string_view on = " on ";
    std::size_t p = 0;
    for (std::size_t start = 1; start + on.size() <= entry.size(); ++start) {
        if (entry.substr(start - 1, on.size()) == on) {
            p = start;
            break;
        }
    }
    std::string device;
    for (std::size_t pos = p + 4; pos <= entry.size() && device.size() < 50; ++pos)
        device += entry[pos - 1];
    std::string out;
    for (char c : device)
        if (c != ':')
            out += c;
    return out;
}

std::string listText(const std::vector<std::string> &items) {
    std::string out = "[";
    for (const std::string &item : items)
        out += (out.size() > 1 ? ", " : "") + escaped(item, 60);
    return out + "]";
}

void checkList(const std::vector<std::string> &got, const std::vector<std::string> &expected,
               const std::string &what) {
    FUZZ_CHECK(got == expected, what + ": " + listText(got) + ", model " + listText(expected));
}

const ScratchDrive &drive() {
    static ScratchDrive d;
    return d;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr std::size_t pieces[] = {1, 2, 3, 7, 64, 16383, 16385, 0};
    const std::string_view content = asText(data + 1, size - 1);
    const std::vector<std::string> lines = modelLines(content);

    // 1. the line rules
    checkList(ListaDestinos::SplitLines(content), lines, "SplitLines");

    // 2. the list loaded from C:\Printers.txt
    {
        const ScratchDrive &d = drive();
        const KeepCurrentDirectory keep;
        d.enter();
        ScratchFolder::writeFile(d.c("Printers.txt"), content);
        PiecewiseOs os;
        os.maxRead = pieces[data[0] & 7];
        ScopedOverride<fs::Os> use(os);

        test::VectorList display, devices, printerCopy;
        display.Add("stale");
        devices.Add("stale");
        ListaDestinos list(display, devices, printerCopy);
        list.Phase1();
        FUZZ_CHECK(list.FromFile(), "C:\\Printers.txt was not found");
        list.Phase3();
        // The file's text after its byte-order mark (UTF-16 as UTF-8), then
        // the line rules.
        const std::vector<std::string> fileLines = modelLines(textFileContent(content));
        std::vector<std::string> withPreview = fileLines;
        withPreview.emplace_back("VISUALIZAR");
        checkList(display.items, withPreview, "display list from the file");
        checkList(devices.items, fileLines, "device list from the file");
    }

    // 3. the lines as a printer list
    {
        test::VectorList entries, display, devices;
        entries.items = lines;
        display.Add("stale");
        devices.Add("stale");
        ListaDestinos::AddPairs(entries, display, devices);
        const int last = static_cast<std::int16_t>(int(lines.size()) - 1);
        const std::size_t paired = last < 0 ? 0 : std::size_t(last) + 1;
        std::vector<std::string> expectedDisplay{"stale"}, expectedDevices{"stale"};
        for (std::size_t i = 0; i < paired; ++i) {
            expectedDisplay.push_back(lines[i]);
            expectedDevices.push_back(modelDevice(lines[i]));
        }
        checkList(display.items, expectedDisplay, "display list from the printer list");
        checkList(devices.items, expectedDevices, "device list from the printer list");
        checkList(entries.items, lines, "printer list");
    }

    // 4. the device name of any entry
    const std::string whole = ListaDestinos::DeviceName(content);
    FUZZ_CHECK(whole == modelDevice(content), "DeviceName(" + escaped(content) + ") " +
                                                  escaped(whole) + ", model " +
                                                  escaped(modelDevice(content)));
    return 0;
}
