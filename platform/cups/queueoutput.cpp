/*
 * Chooses between raw bytes and drawn pages for a queue, and extracts from a printer description's
 * text the device and filter values that the choice looks at. outputFor() tries its tests in a
 * fixed order and the first that matches returns, so moving one changes the result for queues that
 * meet several. Nothing is kept between calls.
 */
#include "queueoutput.h"

#include "platform/rtl/asciicase.h"
#include "platform/rtl/exceptions.h"

#include <algorithm>
#include <cctype>

namespace quorin::cups {

namespace {

// The words are views into the text, which must outlive them. Runs of white space and blanks at
// either end give no empty words.
std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        // isspace() is undefined for negative values, which a plain char above 127 can be; hence
        // the cast.
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            out.push_back(text.substr(start, i - start));
    }
    return out;
}

// A filter's source type and the last part of its program's path.
struct Filter {
    std::string_view source, program;
};

// Taking the first and last word suits both forms of filter line, with three words or four:
// "application/vnd.cups-raster 100 /usr/bin/rastertoepson" gives the source
// "application/vnd.cups-raster" and the program "rastertoepson". A lone word counts as a source
// without a program. Both parts are views into the value.
Filter filterParts(std::string_view value) {
    const auto parts = words(value);
    if (parts.empty())
        return {};
    std::string_view program = parts.back();
    const auto slash = program.rfind('/');
    if (slash != std::string_view::npos && parts.size() > 1)
        program.remove_prefix(slash + 1);
    return {parts.front(), parts.size() > 1 ? program : std::string_view()};
}

bool namesDotMatrix(std::string_view makeAndModel) {
    const std::string m = lowerAscii(makeAndModel);
    for (const char *mark : {"9-pin", "24-pin", "9 pin", "24 pin", "dot matrix", "dot-matrix"}) {
        if (m.find(mark) != std::string::npos)
            return true;
    }
    // Epson's dot-matrix families: "Epson LQ-590", "EPSON FX-890".
    const auto parts = words(m);
    // The family must come right after the brand: "EPSON LQ-590" becomes "epson", "lq-590" and
    // matches "lq-", while a word in between prevents the match. Writing i + 1 < size() also copes
    // with an empty list, where size() - 1 would wrap round.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        if (parts[i] != "epson")
            continue;
        for (const char *family : {"fx-", "lx-", "lq-", "dfx-", "dlq-", "sq-"}) {
            if (parts[i + 1].starts_with(family))
                return true;
        }
    }
    return false;
}

// Ghostscript's devices for impact printers whose language takes the
// report's bytes (queueoutput.h, rule 3).
bool impactDriver(std::string_view driver) {
    // Whole names are compared, so "epson" does not cover "epsonc" or other devices that merely
    // begin with it.
    for (const char *device : {"epson", "eps9mid", "eps9high", "epsonc", "lq850", "ap3250", "necp6",
                               "ibmpro", "okiibm", "oki182"}) {
        if (equalsIgnoringAsciiCase(driver, device))
            return true;
    }
    return false;
}

bool namesTextOnly(std::string_view makeAndModel) {
    const std::string m = lowerAscii(makeAndModel);
    return m.find("text-only") != std::string::npos || m.find("text only") != std::string::npos;
}

bool contains(const std::vector<std::string> &list, std::string_view item) {
    return std::any_of(list.begin(), list.end(),
                       [&](const std::string &s) { return equalsIgnoringAsciiCase(s, item); });
}

} // namespace

QueueOutput outputFor(std::string_view queue, const QueueFacts &facts) {
    // A set option overrides everything known about the printer. A misspelt value throws instead
    // of falling through to the other tests.
    if (!facts.outputOption.empty()) {
        if (equalsIgnoringAsciiCase(facts.outputOption, "raw"))
            return QueueOutput::Raw;
        if (equalsIgnoringAsciiCase(facts.outputOption, "pages"))
            return QueueOutput::Pages;
        throw EPrinter("The option quorin-output=" + facts.outputOption + " of the queue " +
                       std::string(queue) + " is neither raw nor pages");
    }
    if (!facts.hasDescription) {
        if (facts.printerItself && (contains(facts.documentFormats, "image/pwg-raster") ||
                                    contains(facts.documentFormats, "image/urf") ||
                                    contains(facts.documentFormats, "application/pdf")))
            return QueueOutput::Pages;
        // An empty list means the formats are unknown and gives raw. A list holding only
        // application/pdf gives pages, even for a queue that is not the printer itself.
        const bool takesBytes = facts.documentFormats.empty() ||
                                contains(facts.documentFormats, "application/octet-stream") ||
                                contains(facts.documentFormats, "application/vnd.cups-raw");
        return takesBytes ? QueueOutput::Raw : QueueOutput::Pages;
    }
    if (namesDotMatrix(facts.makeAndModel) || namesTextOnly(facts.makeAndModel) ||
        impactDriver(facts.driver))
        return QueueOutput::Raw;
    // One matching filter is enough, whatever the others are. A value without a program has an
    // empty one here, which matches neither program name.
    for (const std::string &value : facts.filters) {
        const Filter filter = filterParts(value);
        if (equalsIgnoringAsciiCase(filter.program, "rastertoepson") ||
            equalsIgnoringAsciiCase(filter.program, "textonly") ||
            equalsIgnoringAsciiCase(filter.source, "text/plain"))
            return QueueOutput::Raw;
    }
    return QueueOutput::Pages;
}

// Copying stops at the first character that cannot belong to a device name, such as a blank, quote
// or percent sign. If one follows the mark directly, the result is empty, just as when there is no
// mark.
std::string descriptionDriver(std::string_view ppd) {
    constexpr std::string_view mark = "-sDEVICE=";
    const auto at = ppd.find(mark);
    if (at == std::string_view::npos)
        return {};
    std::string driver;
    for (std::size_t i = at + mark.size(); i < ppd.size(); ++i) {
        const char c = ppd[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '_' && c != '-' && c != '.')
            break;
        driver.push_back(c);
    }
    return driver;
}

std::vector<std::string> descriptionFilters(std::string_view ppd) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < ppd.size()) {
        // Either character ends a line, so a CR LF pair yields an extra empty line, which matches
        // no keyword.
        std::size_t end = ppd.find_first_of("\r\n", at);
        if (end == std::string_view::npos)
            end = ppd.size();
        std::string_view line = ppd.substr(at, end - at);
        // After an unterminated last line this lies one past the text's size; the loop condition
        // then stops before substr() could throw.
        at = end + 1;
        // The colon belongs to the keyword: without it "*cupsFilter" would also match the
        // "*cupsFilter2:" lines.
        for (std::string_view keyword : {"*cupsFilter:", "*cupsFilter2:"}) {
            if (!line.starts_with(keyword))
                continue;
            line.remove_prefix(keyword.size());
            const auto open = line.find('"');
            // Without an opening quote, open + 1 would wrap to 0, so the second search is skipped.
            // A line lacking either quote adds nothing.
            const auto close = open == std::string_view::npos ? open : line.find('"', open + 1);
            if (close != std::string_view::npos)
                out.emplace_back(line.substr(open + 1, close - open - 1));
            break;
        }
    }
    return out;
}

} // namespace quorin::cups
