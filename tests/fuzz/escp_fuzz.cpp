// Fuzz target: the ESC/P interpreter of the page rendering against a plain
// model of cell positions.
//
// Input: one flag byte, then the rest.
//   bit 0 clear  the rest is a report as it is, any bytes
//   bit 0 set    the rest is read as tokens of a small language whose
//                meaning the model below knows; they are turned into the
//                report's bytes (commands, text, and sequences the printer
//                must skip, whose parameter bytes are themselves text,
//                form feeds and line feeds that must never act)
//   bits 1-2     the character set
//   bit 3        without tokens: a 9-pin printer (else 24 pins)
//
// Checked, on every input:
//   1. Bounded: at most one page per byte and one more; every page starts
//      further on than the one before, or at the same byte only after a
//      right-margin wrap; every cell lies at x >= 0 and 0 <= y < 22 inches
//      with a width of a pitch and a glyph box of 1/12 to 1/6 inch.
//   2. Any page laid out again alone from its start gives the same cells
//      and the same end as in the pass over the whole report.
//   3. The document counts those pages (a final page with nothing marked
//      is none, a report with nothing is one page).
//   4. With tokens: the cells (page, x, y, width, character, bold) are the
//      model's.
//
// The model, written from the rules of escpinterpreter.h alone (24 pins,
// units of 1/10800 inch): cells of 1080, 900, 720 units (10, 12, 15 cpi),
// condensed 630 from 10 and 540 from 12, doubled when expanded (ESC W) or to the line end (SO); CR
// to the left margin, LF also there and down one line, FF to the next page's top; a feed reaching
// the page length opens the next page; HT every 8 cells from the left margin within 136 columns at
// 10 cpi; BS back one cell, not past the margin; ESC l n, ESC Q n margins in columns of the pitch;
// ESC C n page length of n lines; ESC 3 n, ESC J n in 1/180 inch; an 8-dot bit image at 60 per inch
// moves the head 1/60 inch a column; a Code 39 bar code its modules' width; every glyph box is
// the line spacing within 1/12 and 1/6 inch.
#include "fuzzsupport.h"
#include "platform/pages/escpinterpreter.h"
#include "platform/pages/reportdocument.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace quorin;
using namespace quorin::pages;
using namespace quorin::fuzz;

namespace {

struct Cell {
    int page;
    std::int64_t x;
    int y;
    int width;
    int height; // the glyph box
    char16_t character;
    bool bold;
    bool operator==(const Cell &) const = default;
};

std::string describe(const std::vector<Cell> &cells) {
    std::string out;
    for (const Cell &c : cells) {
        out += "{p" + std::to_string(c.page) + " x" + std::to_string(c.x) + " y" +
               std::to_string(c.y) + " w" + std::to_string(c.width) + " h" +
               std::to_string(c.height) + " U+" + std::to_string(int(c.character)) +
               (c.bold ? " b" : "") + "} ";
        if (out.size() > 2000)
            return out + "...";
    }
    return out;
}

struct Collect : CharacterSink {
    int page = 0;
    std::vector<Cell> cells;
    void place(const PlacedCharacter &c) override {
        cells.push_back({page, c.x, c.y, c.width, c.height, c.character, c.bold});
    }
};

bool sameEnd(const PageEnd &a, const PageEnd &b) {
    return a.next.offset == b.next.offset && a.endOfInput == b.endOfInput && a.marked == b.marked &&
           a.right == b.right && a.pageLength == b.pageLength && a.next.state.x == b.next.state.x &&
           a.next.state.y == b.next.state.y;
}

// ---- checks 1 to 3: any bytes ---------------------------------------------

std::vector<Cell> checkPages(std::string_view report, Charset charset,
                             Pins pins = Pins::TwentyFour) {
    const EscpInterpreter interpreter(report, charset, pins);
    std::vector<PageStart> starts;
    std::vector<PageEnd> ends;
    std::vector<Cell> cells;
    PageStart start;
    std::size_t pages = 0;
    bool lastWrapped = false;
    for (;;) {
        FUZZ_CHECK(starts.size() <= report.size() + 1,
                   "more pages than bytes: " + std::to_string(starts.size()));
        Collect page;
        page.page = int(starts.size());
        const PageEnd end = interpreter.layOutPage(start, &page);
        for (const Cell &c : page.cells) {
            const int base = c.width > 1080 ? c.width / 2 : c.width;
            FUZZ_CHECK(c.x >= 0 && c.y >= 0 && c.y < 22 * kUnitsPerInch,
                       "a cell off the page: " + describe({c}));
            FUZZ_CHECK(base == 1080 || base == 900 || base == 720 || base == 630 || base == 540,
                       "a cell of no pitch: " + describe({c}));
            FUZZ_CHECK(c.height >= kGlyphHeight / 2 && c.height <= kGlyphHeight,
                       "a glyph box out of bounds: " + describe({c}));
        }
        starts.push_back(start);
        ends.push_back(end);
        cells.insert(cells.end(), page.cells.begin(), page.cells.end());
        if (!end.endOfInput || end.marked || pages == 0)
            ++pages;
        if (end.endOfInput)
            break;
        FUZZ_CHECK(end.next.offset > start.offset ||
                       (!lastWrapped && end.next.offset == start.offset),
                   "a page break that reads nothing, at " + std::to_string(start.offset));
        lastWrapped = end.next.offset == start.offset;
        start = end.next;
    }
    // 2. Every page again, alone, from its start; the last first.
    for (std::size_t i = starts.size(); i-- > 0;) {
        Collect page;
        page.page = int(i);
        const PageEnd end = interpreter.layOutPage(starts[i], &page);
        FUZZ_CHECK(sameEnd(end, ends[i]), "page " + std::to_string(i) + " ends elsewhere alone");
        std::vector<Cell> before;
        for (const Cell &c : cells)
            if (c.page == int(i))
                before.push_back(c);
        FUZZ_CHECK(page.cells == before, "page " + std::to_string(i) +
                                             " alone: " + describe(page.cells) +
                                             "\nin the pass: " + describe(before));
    }
    // 3. The document's count.
    // Each form on a sheet of its own: the count is the printer's ejections.
    const ReportDocument document(report, {charset, "A4", pins, 1});
    FUZZ_CHECK(std::size_t(document.pageCount()) == pages,
               "the document counts " + std::to_string(document.pageCount()) + " pages, not " +
                   std::to_string(pages));
    return cells;
}

// ---- check 4: tokens and the model ------------------------------------------

constexpr int kTokens = 37;

// Parameter bytes of the skipped sequences: text and controls that would
// show if they were not skipped.
std::string junk(std::size_t n) {
    static constexpr char kJunk[] = "Z\f\n\r\x0e\x1b"
                                    "E";
    std::string out;
    for (std::size_t i = 0; i < n; ++i)
        out += kJunk[i % (sizeof kJunk - 1)];
    return out;
}

struct Model {
    int pitch = 10;
    bool condensed = false, expanded = false, expandedLine = false, bold = false;
    std::int64_t x = 0;
    int y = 0, spacing = 1800, length = 11 * 10800, left = 0, right = 0, page = 0;
    int bottom = 0, space = 0, stop = -1; // ESC N, ESC SP, the ESC B stop
    std::vector<Cell> cells;

    int base() const {
        if (condensed && pitch == 10)
            return 630;
        if (condensed && pitch == 12)
            return 540;
        return 10800 / pitch;
    }
    int width() const { return base() * (expanded || expandedLine ? 2 : 1); }
    void newPage() {
        ++page;
        y = 0;
        x = left;
        expandedLine = false;
    }
    int end() const { return bottom > 0 ? bottom : length; }
    void down(int amount) {
        y += amount;
        if (y >= end())
            newPage();
    }
    void print(char16_t c) {
        if (right > 0 && x + width() > right && x > left) {
            x = left;
            down(spacing);
        }
        cells.push_back({page, x, y, width(), std::clamp(spacing, 900, 1800), c, bold});
        x += width() + space * (expanded || expandedLine ? 2 : 1);
    }
};

std::vector<Cell> checkTokens(std::string_view tokens, Charset charset) {
    Model m;
    std::string report;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto kind = static_cast<unsigned char>(tokens[i]) % kTokens;
        const auto n = i + 1 < tokens.size() ? static_cast<unsigned char>(tokens[i + 1]) : 0;
        switch (kind) {
        case 0: // a letter; its parameter picks it
            report += char('A' + n % 26);
            m.print(char16_t('A' + n % 26));
            ++i;
            break;
        case 1:
            report += ' ';
            m.print(u' ');
            break;
        case 2:
            report += '\r';
            m.x = m.left;
            break;
        case 3:
            report += '\n';
            m.x = m.left;
            m.expandedLine = false;
            m.down(m.spacing);
            break;
        case 4:
            report += '\f';
            m.newPage();
            break;
        case 5: {
            report += '\t';
            const std::int64_t step = 8 * std::int64_t(m.width());
            const std::int64_t to = m.left + ((m.x - m.left) / step + 1) * step;
            if (to <= 136 * 1080)
                m.x = to;
            break;
        }
        case 6:
            report += '\b';
            m.x = std::max<std::int64_t>(m.left, m.x - m.width());
            break;
        case 7:
            report += '\x0f';
            m.condensed = true;
            break;
        case 8:
            report += '\x12';
            m.condensed = false;
            break;
        case 9:
            report += '\x0e';
            m.expandedLine = true;
            break;
        case 10:
            report += '\x14';
            m.expandedLine = false;
            break;
        case 11:
            report += "\x1bW1";
            m.expanded = true;
            break;
        case 12:
            report += "\x1bW";
            report += '\0';
            m.expanded = m.expandedLine = false;
            break;
        case 13:
            report += "\x1bM";
            m.pitch = 12;
            break;
        case 14:
            report += "\x1bP";
            m.pitch = 10;
            break;
        case 15:
            report += "\x1bg";
            m.pitch = 15;
            break;
        case 16:
            report += "\x1b"
                      "0";
            m.spacing = 1350;
            break;
        case 17:
            report += "\x1b"
                      "2";
            m.spacing = 1800;
            break;
        case 18:
            report += "\x1b"
                      "3" +
                      std::string(1, char(n));
            m.spacing = 60 * n;
            ++i;
            break;
        case 19:
            report += "\x1bJ" + std::string(1, char(n));
            m.down(60 * n);
            ++i;
            break;
        case 20: {
            const int lines = n % 127 + 1;
            report += "\x1b"
                      "C" +
                      std::string(1, char(lines));
            if (lines * m.spacing > 0 && lines * m.spacing <= 22 * 10800) {
                m.length = lines * m.spacing;
                m.bottom = 0;
            }
            ++i;
            break;
        }
        case 21: {
            const int column = n % 40;
            report += "\x1bl" + std::string(1, char(column));
            const int margin = column * m.base();
            if (m.right == 0 || margin < m.right) {
                // At the line's start the head goes to the new margin.
                m.x = m.x == m.left ? margin : std::max<std::int64_t>(m.x, margin);
                m.left = margin;
            }
            ++i;
            break;
        }
        case 22: {
            const int column = n % 100 + 1;
            report += "\x1bQ" + std::string(1, char(column));
            const int margin = column * m.base();
            if (margin > m.left && margin <= 136 * 1080)
                m.right = margin;
            ++i;
            break;
        }
        case 23: { // bit image, 8-dot at 60 per inch: n % 8 columns of junk
            report += "\x1b*";
            report += '\0';
            report += char(n % 8);
            report += '\0';
            report += junk(n % 8);
            m.x += 180 * (n % 8);
            ++i;
            break;
        }
        case 24: { // an ESC ( command with n % 8 bytes of junk
            report += "\x1b(x";
            report += char(n % 8);
            report += '\0';
            report += junk(n % 8);
            ++i;
            break;
        }
        case 25:
            report += "\x1b"
                      "E";
            m.bold = true;
            break;
        case 26:
            report += "\x1b"
                      "F";
            m.bold = false;
            break;
        case 27:
            report += '\xc4';
            m.print(upperCharacter(charset, 0xC4));
            break;
        case 28: { // one vertical tab stop
            const int line = n % 60 + 1;
            report += "\x1b"
                      "B" +
                      std::string(1, char(line)) + std::string(1, '\0');
            m.stop = line * m.spacing;
            ++i;
            break;
        }
        case 29: // VT: to the stop, else the next page; without one, LF
            report += '\v';
            m.x = m.left;
            m.expandedLine = false;
            if (m.stop < 0)
                m.down(m.spacing);
            else if (m.stop > m.y && m.stop < m.end())
                m.y = m.stop;
            else
                m.newPage();
            break;
        case 30: { // skip over the perforation
            const int lines = n % 20 + 1;
            report += "\x1bN" + std::string(1, char(lines));
            if (m.length - lines * m.spacing > 0)
                m.bottom = m.length - lines * m.spacing;
            ++i;
            break;
        }
        case 31:
            report += "\x1bO";
            m.bottom = 0;
            break;
        case 32: // bit image, 8-dot at 60 per inch: n % 8 columns of junk
            report += "\x1bK" + std::string(1, char(n % 8)) + std::string(1, '\0') + junk(n % 8);
            m.x += 180 * (n % 8);
            ++i;
            break;
        case 33: // space after each character, n/180 inch
            report += "\x1b " + std::string(1, char(n % 20));
            m.space = 60 * (n % 20);
            ++i;
            break;
        case 34: // back n/180 inch, not above the top
            report += "\x1bj" + std::string(1, char(n));
            m.y = std::max(0, m.y - 60 * n);
            ++i;
            break;
        case 35: // double height, super and subscript: the cells unchanged
            report += n % 3 == 0 ? "\x1bw1" : n % 3 == 1 ? "\x1bS0" : "\x1bT";
            ++i;
            break;
        case 36: { // a bar code: Code 39 of "12" (63 modules of 2/180 inch);
                   // else of type n % 9 with data it may not encode, and
                   // ESC $ back to the left margin
            static constexpr std::array<const char *, 4> kData = {"12345", "CODE-39", "B1a",
                                                                  "A12B"};
            const bool code39 = n % 2 == 0;
            const std::string data = code39 ? "12" : kData[(n / 2) % 4];
            report += "\x1b(B" + std::string(1, char(6 + data.size())) + std::string(1, '\0') +
                      char(code39 ? 5 : (n / 8) % 9) + '\2' + '\0' + '\x14' + '\0' +
                      char(code39 ? 0 : (n / 4) & 1) + data;
            if (code39) {
                m.x += 63 * 120;
            } else {
                report += "\x1b$" + std::string(2, '\0');
                m.x = m.left;
            }
            ++i;
            break;
        }
        }
    }
    std::vector<Cell> cells = checkPages(report, charset);
    FUZZ_CHECK(cells == m.cells, "report " + escaped(report) + "\ncells: " + describe(cells) +
                                     "\nmodel: " + describe(m.cells));
    return cells;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::uint8_t flags = data[0];
    const std::string_view rest = asText(data + 1, size - 1);
    const Charset charset = Charset((flags >> 1) & 3);
    if (flags & 1)
        checkTokens(rest, charset);
    else
        checkPages(rest, charset, (flags & 8) ? Pins::Nine : Pins::TwentyFour);
    return 0;
}
