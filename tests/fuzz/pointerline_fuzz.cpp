// Fuzz target: the first line of the pointer file (pointerLine) against a
// plain model of its rule.
//
// Input: one flag byte, then the file's bytes.
//   bits 0-2   how many bytes one read gives at most (1, 2, 3, 7, 64, 4095,
//              4097 or all; 64 times as many with a filler)
//   bit 3      the file starts with a run of filler bytes around the longest
//              line allowed (PointerLineMax - 64 + bits 4-7 times 8), so the
//              limit is crossed from both sides; the filler byte is the first
//              byte after the flag byte
//
// The model: after a byte-order mark (UTF-8 dropped; UTF-16 read by units and
// given as UTF-8), every byte up to, not including, the first CR or Ctrl-Z,
// or to the end of the file; a line longer than PointerLineMax fails with
// EInOutError 3. Anything else thrown, or any other line, is a failure.
#include "app/core/spoollookup.h"
#include "fuzzsupport.h"
#include "platform/rtl/ansitext.h"
#include "platform/rtl/inouterror.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace quorin;
using namespace quorin::fuzz;

namespace {

// The expected line, or nullopt when the read must fail with code 3.
std::optional<std::string> modelLine(std::string_view file) {
    // UTF-16 by its mark: 16-bit units up to a CR or Ctrl-Z unit, then the
    // units as UTF-8 text.
    const bool little = file.starts_with("\xFF\xFE"), big = file.starts_with("\xFE\xFF");
    if (little || big) {
        const std::string mark(file.substr(0, 2));
        file.remove_prefix(2);
        std::string units;
        for (std::size_t i = 0; i < file.size(); i += 2) {
            if (i + 1 < file.size()) {
                const char low = file[little ? i : i + 1], high = file[little ? i + 1 : i];
                if (high == 0 && (low == '\r' || low == '\x1a'))
                    break;
            }
            units += file.substr(i, 2);
        }
        if (units.size() / 2 > PointerLineMax)
            return std::nullopt;
        return textFileContent(mark + units);
    }
    // A UTF-8 mark is dropped.
    if (file.starts_with("\xEF\xBB\xBF"))
        file.remove_prefix(3);
    std::string line;
    for (char c : file) {
        if (c == '\r' || c == '\x1a')
            break;
        line += c;
    }
    if (line.size() > PointerLineMax)
        return std::nullopt;
    return line;
}

const ScratchFolder &folder() {
    static ScratchFolder f;
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr std::size_t pieces[] = {1, 2, 3, 7, 64, 4095, 4097, 0};
    const std::uint8_t flags = data[0];
    std::string file(asText(data + 1, size - 1));
    std::size_t piece = pieces[flags & 7];
    if ((flags & 8) && !file.empty()) {
        const std::size_t filler = PointerLineMax - 64 + std::size_t(flags >> 4) * 8;
        file = std::string(filler, file[0]) + file.substr(1);
        piece *= 64; // a long file read a byte at a time would take most of the run
    }

    const std::string path = folder().path("QuoRin.txt");
    ScratchFolder::writeFile(path, file);
    PiecewiseOs os;
    os.maxRead = piece;
    ScopedOverride<fs::Os> use(os);

    const std::optional<std::string> expected = modelLine(file);
    try {
        const std::string line = pointerLine(path);
        FUZZ_CHECK(expected.has_value(), "a line of " + std::to_string(line.size()) +
                                             " bytes was taken; the longest allowed is " +
                                             std::to_string(PointerLineMax));
        FUZZ_CHECK(line == *expected, "line " + escaped(line) + ", model " + escaped(*expected));
    } catch (const EInOutError &e) {
        FUZZ_CHECK(!expected && e.errorCode() == 3,
                   "EInOutError " + std::to_string(e.errorCode()) + " (" + e.message() +
                       ") for a file whose line is " +
                       (expected ? escaped(*expected) : std::string("too long")));
    }
    return 0;
}
