// Fuzz target: the filters and the Ghostscript device read from a printer
// description (descriptionFilters, descriptionDriver) against plain models,
// and the output rule on what they give (outputFor).
//
// Input: the description's text.
//
// The model: the text is cut into lines at every CR and every LF; a line
// that starts with "*cupsFilter:" or "*cupsFilter2:" gives the bytes between
// the first and the second double quote after that keyword, when there is a
// second one; other lines give nothing. The device: the longest run of
// letters, digits, "_", "-" and "." right after the first "-sDEVICE=" of the
// text; empty when there is none. The rule, given the text as make and model
// and those filters and that device, with no quorin-output option, decides
// without throwing.
#include "fuzzsupport.h"
#include "platform/cups/queueoutput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace quorin;
using namespace quorin::fuzz;

namespace {

std::vector<std::string> modelFilters(std::string_view text) {
    std::vector<std::string> filters;
    std::size_t i = 0;
    while (i <= text.size()) {
        std::string line;
        while (i < text.size() && text[i] != '\r' && text[i] != '\n')
            line += text[i++];
        ++i;
        std::string rest;
        if (line.rfind("*cupsFilter:", 0) == 0)
            rest = line.substr(12);
        else if (line.rfind("*cupsFilter2:", 0) == 0)
            rest = line.substr(13);
        else
            continue;
        int quotes = 0;
        std::string value;
        for (char c : rest) {
            if (c == '"') {
                if (++quotes == 2)
                    break;
            } else if (quotes == 1) {
                value += c;
            }
        }
        if (quotes == 2)
            filters.push_back(value);
    }
    return filters;
}

std::string modelDriver(std::string_view text) {
    const std::size_t at = text.find("-sDEVICE=");
    std::string driver;
    if (at == std::string_view::npos)
        return driver;
    for (std::size_t i = at + 9; i < text.size(); ++i) {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '.')
            break;
        driver += c;
    }
    return driver;
}

std::string shown(const std::vector<std::string> &list) {
    std::string out = "{";
    for (const std::string &item : list)
        out += escaped(item) + " ";
    return out + "}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view text = asText(data, size);
    const std::vector<std::string> expected = modelFilters(text);
    const std::vector<std::string> got = cups::descriptionFilters(text);
    FUZZ_CHECK(got == expected, "descriptionFilters(" + escaped(text) + ") is " + shown(got) +
                                    ", model " + shown(expected));
    const std::string driver = cups::descriptionDriver(text);
    FUZZ_CHECK(driver == modelDriver(text), "descriptionDriver(" + escaped(text) + ") is " +
                                                escaped(driver) + ", model " +
                                                escaped(modelDriver(text)));
    try {
        cups::outputFor("Q", {std::string(text), true, got, {}, "", driver});
        cups::outputFor("Q", {"", false, got, got, "", ""});
    } catch (...) {
        fuzzFail("outputFor threw for " + escaped(text));
    }
    return 0;
}
