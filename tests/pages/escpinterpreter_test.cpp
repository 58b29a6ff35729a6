// The ESC/P interpreter without any window or font: each command's effect
// on the cells of the printed characters, page breaks, and the page starts
// from which any page is laid out again alone.
#include "pdftools.h"
#include "platform/pages/escpinterpreter.h"
#include "platform/pages/reportdocument.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quorin::pages;

namespace {

// A printed character, as the tests write them: page, cell, look.
struct Cell {
    // Filled in by Collect, counted from 0; the interpreter reports characters without a page
    // number.
    int page;
    // In units of 1/kUnitsPerInch inch from the left edge, and wide enough for lines that run far
    // past the paper, since text wraps only at a margin set by ESC Q.
    long long x;
    int y;
    // The cell alone, without the gap of ESC SP: after ESC SP 10 at 10 cpi the width stays C10,
    // while the next character starts C10 + 10 * U / 180 further right.
    int width;
    // The character after the set and the ESC R replacements are applied, so '[' sent under ESC R
    // 2 is recorded as U+00C4.
    char16_t character;
    // Set by ESC E and by the double-strike of ESC G alike; the cells do not tell the two apart.
    bool bold = false;
    bool italic = false;
    bool underline = false;
    GlyphSize size = GlyphSize::Normal;

    // Every field is compared, so a case that leaves out the look flags still demands that they
    // are off and the size normal.
    bool operator==(const Cell &) const = default;
};

// Found by GoogleTest when a comparison fails; without it a mismatch would be shown as raw bytes.
// The stream is set back to decimal after the code point, or the size and later numbers would come
// out in hexadecimal.
std::ostream &operator<<(std::ostream &out, const Cell &c) {
    out << "{page " << c.page << ", x " << c.x << ", y " << c.y << ", w " << c.width << ", U+"
        << std::hex << int(c.character) << std::dec << (c.bold ? " bold" : "")
        << (c.italic ? " italic" : "") << (c.underline ? " underline" : "") << " size "
        << int(c.size) << "}";
    return out;
}

// A block of dots as the tests write it: where, its grid, its dot, how many
// dots are set and the first and last of them (row, column) in reading order.
struct Dots {
    int page;
    long long x;
    int y;
    int rows, columns;
    // Distances from one column or row to the next, not the size of a dot. A block's width is
    // columns * columnPitch: 60 columns of ESC K at U / 60 make one inch.
    int columnPitch, rowPitch;
    // A dot may be larger than its pitch, so that neighbours overlap: ESC * 40 puts columns U /
    // 360 apart with dots of U / 180.
    int dotWidth, dotHeight;
    // Together with first and last this stands for the whole pattern. In the plain ESC . case, row
    // 0 is C0 FF cut to 10 columns, dots 0, 1, 8 and 9; row 1 is 00 80, dot 8. That gives 5 set,
    // first {0, 0}, last {1, 8}.
    int set;
    // Both stay {-1, -1} when no dot of the block is set.
    std::pair<int, int> first, last;

    bool operator==(const Dots &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Dots &d) {
    out << "{page " << d.page << ", x " << d.x << ", y " << d.y << ", " << d.rows << " x "
        << d.columns << " at " << d.columnPitch << " / " << d.rowPitch << ", dot " << d.dotWidth
        << " x " << d.dotHeight << ", " << d.set << " set, first " << d.first.first << ","
        << d.first.second << " last " << d.last.first << "," << d.last.second << "}";
    return out;
}

// Receives what the interpreter places on one page. The caller sets the page number before the
// layout starts, because each recorded cell and block copies it at that moment.
struct Collect : CharacterSink {
    int page = 0;
    std::vector<Cell> cells;
    std::vector<Dots> dots;
    void place(const PlacedCharacter &c) override {
        // Plain spaces leave nothing to see and are dropped, though they still move the head. An
        // underlined space prints a line, so it is kept.
        if (c.character != u' ' || c.underline)
            cells.push_back(
                {page, c.x, c.y, c.width, c.character, c.bold, c.italic, c.underline, c.size});
    }
    void placeDots(const PlacedDots &d) override {
        Dots got{page,       d.x,        d.y,         d.rows, d.columns, d.columnPitch,
                 d.rowPitch, d.dotWidth, d.dotHeight, 0,      {-1, -1},  {-1, -1}};
        // Rows on the outside give reading order, left to right and then down, which first and
        // last depend on.
        for (int r = 0; r < d.rows; ++r)
            for (int c = 0; c < d.columns; ++c)
                if (d.dot(r, c)) {
                    // The count is tested before it goes up, so only the first set dot writes
                    // first, while last is overwritten by each one that follows.
                    if (got.set++ == 0)
                        got.first = {r, c};
                    got.last = {r, c};
                }
        dots.push_back(got);
    }
};

// Lays out the report page after page as the document does, keeping the
// pages that count; every marked cell with its page.
struct Layout {
    // Cells of all pages in the order they were placed, each with its page number.
    std::vector<Cell> cells;
    std::vector<Dots> dots;
    // One entry for each page that counts, so its size is the page count; passing an entry back to
    // layOutPage lays out that page alone.
    std::vector<PageStart> starts;
};

// Walks the input page by page: each call to layOutPage starts where the one before ended, and the
// loop stops at the page that reaches the end of the input. The defaults are the set and printer
// model that most cases assume.
Layout layOut(const std::string &bytes, Charset charset = Charset::Windows1252,
              Pins pins = Pins::TwentyFour) {
    const EscpInterpreter interpreter(bytes, charset, pins);
    Layout layout;
    Collect collect;
    // A default PageStart is the beginning of the report with the printer's initial settings.
    PageStart start;
    for (;;) {
        // A new sink for each page, so that the cells of a last page that does not count can be
        // dropped with it.
        Collect page;
        page.page = int(layout.starts.size());
        const PageEnd end = interpreter.layOutPage(start, &page);
        // A page ended by a break always counts, even when blank. The last one counts only if
        // something was printed on it, or if it is the only page: "A\r\n\f" gives one page because
        // nothing marks the second, and empty input still gives one blank page.
        if (!end.endOfInput || end.marked || layout.starts.empty()) {
            layout.starts.push_back(start);
            layout.cells.insert(layout.cells.end(), page.cells.begin(), page.cells.end());
            layout.dots.insert(layout.dots.end(), page.dots.begin(), page.dots.end());
        }
        if (end.endOfInput)
            break;
        // The next start carries the position in the bytes and the settings in force there. It is
        // read only when input is left.
        start = end.next;
    }
    return layout;
}

// Expected positions are written as fractions of this, so the cases do not depend on its value.
// The divisions are between integers, so a fraction is exact only when U is a multiple of the
// divisor.
constexpr int U = kUnitsPerInch;
// Named by characters per inch. C17 is condensed from 10 cpi, 7/120 inch or about 17.1 to the
// inch, and multiplies before it divides to lose nothing; C20 is condensed from 12 cpi.
constexpr int C10 = U / 10, C12 = U / 12, C15 = U / 15, C17 = U * 7 / 120, C20 = U / 20; // cells
constexpr int L6 = U / 6, L8 = U / 8; // line spacings

// Joins ESC at run time because a hex escape in a literal takes in every hex digit after it:
// "\x1bA" would be one character. A literal argument also ends at its first NUL, so parameters of
// 0 come from bytes().
std::string esc(std::string rest) {
    return "\x1b" + rest;
}
// Builds parameters that may hold NUL or values above 127. Each number becomes one byte, so a
// 16-bit parameter must be given as two, the low one first.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

struct Case {
    const char *name;
    // A std::string and not a C string, since many inputs have NUL bytes in the middle.
    std::string input;
    // In the order of printing, not of position: for "AB\rC" the C comes last although it lies on
    // top of the A. Plain spaces must not be listed, as Collect drops them.
    std::vector<Cell> expected;
};

const std::vector<Case> kCases = {
    {"plain text at 10 cpi", "AB", {{0, 0, 0, C10, u'A'}, {0, C10, 0, C10, u'B'}}},
    {"ESC M 12 cpi, ESC g 15 cpi, ESC P back to 10",
     esc("M") + "A" + esc("g") + "B" + esc("P") + "C",
     {{0, 0, 0, C12, u'A'}, {0, C12, 0, C15, u'B'}, {0, C12 + C15, 0, C10, u'C'}}},
    {"SI condensed from 10 and 12 cpi, none at 15; DC2 cancels",
     "\x0f"
     "A" +
         esc("M") + "B" + esc("g") + "C\x12" + esc("P") + "D",
     {{0, 0, 0, C17, u'A'},
      {0, C17, 0, C20, u'B'},
      {0, C17 + C20, 0, C15, u'C'},
      {0, C17 + C20 + C15, 0, C10, u'D'}}},
    {"ESC SI condensed too", esc("\x0f") + "A", {{0, 0, 0, C17, u'A'}}},
    {"ESC W 1 / ESC W 0 and the ASCII digits",
     esc("W\x01") + "A" + esc("W0") + "B" + esc("W1") + "C",
     {{0, 0, 0, 2 * C10, u'A'}, {0, 2 * C10, 0, C10, u'B'}, {0, 3 * C10, 0, 2 * C10, u'C'}}},
    {"SO expanded to the line end",
     "\x0e"
     "A\r\nB",
     {{0, 0, 0, 2 * C10, u'A'}, {0, 0, L6, C10, u'B'}}},
    {"SO survives CR, DC4 ends it",
     "\x0e"
     "A\rB\x14"
     "C",
     {{0, 0, 0, 2 * C10, u'A'}, {0, 0, 0, 2 * C10, u'B'}, {0, 2 * C10, 0, C10, u'C'}}},
    {"ESC SO, ended by ESC W 0",
     esc("\x0e") + "A" + esc("W") + bytes({0}) + "B",
     {{0, 0, 0, 2 * C10, u'A'}, {0, 2 * C10, 0, C10, u'B'}}},
    {"ESC ! master select: 12 cpi + expanded + bold + underline",
     esc("!") + bytes({0x01 | 0x20 | 0x08 | 0x80}) + "A" + esc("!") + bytes({0x04 | 0x40}) + "B",
     {{0, 0, 0, 2 * C12, u'A', true, false, true}, {0, 2 * C12, 0, C17, u'B', false, true}}},
    {"ESC E / F bold, ESC G / H double-strike",
     esc("E") + "A" + esc("F") + esc("G") + "B" + esc("H") + "C",
     {{0, 0, 0, C10, u'A', true}, {0, C10, 0, C10, u'B', true}, {0, 2 * C10, 0, C10, u'C'}}},
    {"ESC - 1 underline, spaces included; ESC - 0 off",
     esc("-\x01") + "A B" + esc("-0") + "C",
     {{0, 0, 0, C10, u'A', false, false, true},
      {0, C10, 0, C10, u' ', false, false, true},
      {0, 2 * C10, 0, C10, u'B', false, false, true},
      {0, 3 * C10, 0, C10, u'C'}}},
    {"ESC 4 / 5 italic",
     esc("4") + "A" + esc("5") + "B",
     {{0, 0, 0, C10, u'A', false, true}, {0, C10, 0, C10, u'B'}}},
    {"LF alone goes back to the left margin",
     "AB\nC",
     {{0, 0, 0, C10, u'A'}, {0, C10, 0, C10, u'B'}, {0, 0, L6, C10, u'C'}}},
    {"CR overprints",
     "AB\rC",
     {{0, 0, 0, C10, u'A'}, {0, C10, 0, C10, u'B'}, {0, 0, 0, C10, u'C'}}},
    {"ESC 0 1/8 inch, ESC 2 1/6 inch",
     esc("0") + "A\r\nB\r\n" + esc("2") + "C\r\nD",
     {{0, 0, 0, C10, u'A'},
      {0, 0, L8, C10, u'B'},
      {0, 0, 2 * L8, C10, u'C'},
      {0, 0, 2 * L8 + L6, C10, u'D'}}},
    {"ESC 3 n n/180, ESC A n n/60, ESC + n n/360, ESC 1 7/72",
     esc("3\x24") + "A\n" + esc("A\x0c") + "B\n" + esc("+\x48") + "C\n" + esc("1") + "D\nE",
     {{0, 0, 0, C10, u'A'},
      {0, 0, U / 5, C10, u'B'},
      {0, 0, 2 * U / 5, C10, u'C'},
      {0, 0, 3 * U / 5, C10, u'D'},
      {0, 0, 3 * U / 5 + 7 * U / 72, C10, u'E'}}},
    {"ESC J n feeds n/180 once and keeps the column",
     "A" + esc("J\x24") + "B\nC",
     {{0, 0, 0, C10, u'A'}, {0, C10, U / 5, C10, u'B'}, {0, 0, U / 5 + L6, C10, u'C'}}},
    {"HT every 8 cells of the current pitch",
     "A\tB" + esc("M") + "\tC",
     {{0, 0, 0, C10, u'A'}, {0, 8 * C10, 0, C10, u'B'}, {0, 2 * 8 * C12, 0, C12, u'C'}}},
    {"ESC D sets stops, HT past the last does nothing",
     esc("D\x03\x05") + bytes({0}) + "\tA\tB\tC",
     {{0, 3 * C10, 0, C10, u'A'}, {0, 5 * C10, 0, C10, u'B'}, {0, 6 * C10, 0, C10, u'C'}}},
    {"BS one cell back, not past the margin",
     "AB\bC\b\b\bD",
     {{0, 0, 0, C10, u'A'}, {0, C10, 0, C10, u'B'}, {0, C10, 0, C10, u'C'}, {0, 0, 0, C10, u'D'}}},
    {"ESC l n left margin for CR, LF and tabs",
     esc("l\x04") + "\rA\nB\tC",
     {{0, 4 * C10, 0, C10, u'A'}, {0, 4 * C10, L6, C10, u'B'}, {0, 12 * C10, L6, C10, u'C'}}},
    {"ESC Q n wraps before column n",
     esc("Q\x03") + "ABCD",
     {{0, 0, 0, C10, u'A'},
      {0, C10, 0, C10, u'B'},
      {0, 2 * C10, 0, C10, u'C'},
      {0, 0, L6, C10, u'D'}}},
    {"ESC $ absolute, ESC \\ relative (signed)",
     esc("$\x3c") + bytes({0}) + "A" + esc("\\\xec\xff") + "B",
     {{0, U, 0, C10, u'A'}, {0, U + C10 - 20 * U / 180, 0, C10, u'B'}}},
    {"FF to the top of the next page at the margin",
     "AB\fC",
     {{0, 0, 0, C10, u'A'}, {0, C10, 0, C10, u'B'}, {1, 0, 0, C10, u'C'}}},
    {"66 lines at 6 lpi fill a page",
     std::string(65, '\n') + "A\nB",
     {{0, 0, 65 * L6, C10, u'A'}, {1, 0, 0, C10, u'B'}}},
    {"ESC C n: n lines of the current spacing",
     esc("C\x02") + "A\nB\nC",
     {{0, 0, 0, C10, u'A'}, {0, 0, L6, C10, u'B'}, {1, 0, 0, C10, u'C'}}},
    {"ESC C NUL n: n inches",
     esc("C") + bytes({0, 1}) + "A\n\n\n\n\n\nB",
     {{0, 0, 0, C10, u'A'}, {1, 0, 0, C10, u'B'}}},
    {"ESC C out of range is ignored",
     esc("C") + bytes({0, 23}) + esc("C") + bytes({200}) + std::string(65, '\n') + "A",
     {{0, 0, 65 * L6, C10, u'A'}}},
    {"ESC J past the page length",
     esc("C\x01") + "A" + esc("J\x1e") + "B",
     {{0, 0, 0, C10, u'A'}, {1, 0, 0, C10, u'B'}}},
    {"ESC t 0 italic table, ESC t 1 back to the set",
     esc("t") + bytes({0}) + "\xc1\x81" + esc("t1") + "\xc1",
     {{0, 0, 0, C10, u'A', false, true}, {0, C10, 0, C10, u'\u00C1'}}},
    {"ESC R n international sets",
     esc("R\x02") + "[@" + esc("R\x03") + "#" + esc("R\x63") + "#",
     {{0, 0, 0, C10, u'\u00C4'},
      {0, C10, 0, C10, u'\u00A7'},
      {0, 2 * C10, 0, C10, u'\u00A3'},
      {0, 3 * C10, 0, C10, u'\u00A3'}}},
    {"ESC @ resets the look, keeps the position",
     esc("E") + esc("W1") + "A" + esc("@") + "B",
     {{0, 0, 0, 2 * C10, u'A', true}, {0, 2 * C10, 0, C10, u'B'}}},
    {"control bytes are ignored",
     bytes({0, 7, 0x11, 0x13, 0x18, 0x7f}) + "A",
     {{0, 0, 0, C10, u'A'}}},
    // Parameters of other sequences are never printed.
    // Bit images move the head past them.
    {"ESC * bit image",
     esc("*") + bytes({39, 2, 0}) + "ABCDEF" + "G",
     {{0, 2 * U / 180, 0, C10, u'G'}}},
    {"ESC K, L, Y, Z",
     esc("K") + bytes({2, 0}) + "AB" + esc("Z") + bytes({1, 0}) + "C" + "G",
     {{0, 2 * U / 60 + U / 240, 0, C10, u'G'}}},
    {"ESC ( with its length",
     esc("(t") + bytes({3, 0}) + "ABC" + esc("(U") + bytes({1, 0, 10}) + "G",
     {{0, 0, 0, C10, u'G'}}},
    {"ESC with one, two and three parameters",
     esc("xA") + esc("kB") + esc("eAB") + esc("fAB") + esc("XABC") + esc(" A") + "G",
     {{0, 0, 0, C10, u'G'}}},
    {"ESC B and ESC b up to NUL",
     esc("BAB") + bytes({0}) +
         esc("b\x01"
             "CD") +
         bytes({0}) + "G",
     {{0, 0, 0, C10, u'G'}}},
    {"ESC & user characters",
     esc("&") + bytes({0, 'A', 'B', 0, 1, 0}) + "XYZ" + bytes({0, 0, 0}) + "G",
     {{0, 0, 0, C10, u'G'}}},
    {"ESC . raster, plain and run-length",
     esc(".") + bytes({0, 10, 10, 2, 9, 0}) + "ABCD" + esc(".") + bytes({1, 10, 10, 1, 24, 0}) +
         bytes({1, 'A', 'B', 0xff, 'C'}) + "G",
     {{0, (9 + 24) * U / 360, 0, C10, u'G'}}},
    {"a sequence cut off by the end",
     "G" + esc("*") + bytes({0, 9, 0}) + "ABC",
     {{0, 0, 0, C10, u'G'}}},
};

TEST(EscpInterpreter, EachCommandPlacesTheCellsAsThePrinterDoes) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        // Only the cells are compared here. Inputs with bit images check where the head goes next,
        // and the dots themselves are left to kModelCases.
        EXPECT_EQ(layOut(c.input).cells, c.expected);
    }
}

// Bit images, bar codes, vertical tabs and page formats, the print styles
// of ESC/P2, and what differs with the printer model: cells and dots.
struct ModelCase {
    const char *name;
    Pins pins;
    // Two-byte numbers have the low byte first. With ESC ( U 10 the unit is 10/3600 inch, so D0 02
    // is 720 units, 2 inches, and C4 FF is -60, a move up of 1/6 inch. 38 FF is -200, more than
    // half an inch up, and is ignored.
    std::string input;
    std::vector<Cell> cells;
    // A case that leaves this out still demands that no dots are drawn, because the test compares
    // the empty list as well. The unknown mode of ESC * relies on that.
    std::vector<Dots> dots = {};
};

constexpr Pins P24 = Pins::TwentyFour, P9 = Pins::Nine;
// Eight rows of Row8 are as tall as 24 rows of Pin: 8/60 = 24/180 inch. The 9-pin case uses U / 72
// for both the rows and the dots.
constexpr int Pin = U / 180, Row8 = U / 60; // a 24-pin dot, the rows of 8-dot graphics
constexpr GlyphSize Tall = GlyphSize::DoubleHeight, Super = GlyphSize::Superscript,
                    Sub = GlyphSize::Subscript;

// In the cut image ESC $ gets 0x032A = 810 sixtieths, 13.5 inches. Six of the 60 columns end at
// 13.6 inches and are kept, yet the head moves a whole inch. A count of FE repeats the next byte
// 257 - 254 = 3 times, so 81 fills 24 columns with 6 dots. Code 39 adds a start and a stop to AB1:
// five characters of 16 modules, less the gap after the last, make 79. In ESC ( C, A0 05 is
// 1440/360 = 4 inches, or 24 lines at L6.
const std::vector<ModelCase> kModelCases = {
    {"ESC K: a 1-inch logo of 60 columns, the text after it at 1 inch",
     P24,
     esc("K") + bytes({60, 0}) + std::string(60, '\xff') + "A",
     {{0, U, 0, C10, u'A'}},
     {{0, 0, 0, 8, 60, U / 60, Row8, Pin, Row8, 480, {0, 0}, {7, 59}}}},
    {"ESC L and Y at 120, ESC Z at 240 per inch, one after the other",
     P24,
     esc("L") + bytes({1, 0, 0x80}) + esc("Y") + bytes({1, 0, 0x01}) + esc("Z") +
         bytes({2, 0, 0, 0x81}) + "A",
     {{0, 3 * U / 120, 0, C10, u'A'}},
     {{0, 0, 0, 8, 1, U / 120, Row8, Pin, Row8, 1, {0, 0}, {0, 0}},
      {0, U / 120, 0, 8, 1, U / 120, Row8, Pin, Row8, 1, {7, 0}, {7, 0}},
      {0, 2 * U / 120, 0, 8, 2, U / 240, Row8, Pin, Row8, 2, {0, 1}, {7, 1}}}},
    {"ESC * 39: 24 dots 1/180 inch apart, three bytes a column, top first",
     P24,
     esc("*") + bytes({39, 2, 0, 0x80, 0, 0, 0, 0, 1}) + "A",
     {{0, 2 * U / 180, 0, C10, u'A'}},
     {{0, 0, 0, 24, 2, U / 180, Pin, Pin, Pin, 2, {0, 0}, {23, 1}}}},
    {"ESC * 32, 33, 38, 40: 24 dots at 60, 120, 90, 360 per inch",
     P24,
     esc("*") + bytes({32, 1, 0, 0x80, 0, 0}) + esc("*") + bytes({33, 1, 0, 0x80, 0, 0}) +
         esc("*") + bytes({38, 1, 0, 0x80, 0, 0}) + esc("*") + bytes({40, 1, 0, 0x80, 0, 0}) + "A",
     {{0, U / 60 + U / 120 + U / 90 + U / 360, 0, C10, u'A'}},
     {{0, 0, 0, 24, 1, U / 60, Pin, Pin, Pin, 1, {0, 0}, {0, 0}},
      {0, U / 60, 0, 24, 1, U / 120, Pin, Pin, Pin, 1, {0, 0}, {0, 0}},
      {0, U / 60 + U / 120, 0, 24, 1, U / 90, Pin, Pin, Pin, 1, {0, 0}, {0, 0}},
      {0, U / 60 + U / 120 + U / 90, 0, 24, 1, U / 360, Pin, Pin, Pin, 1, {0, 0}, {0, 0}}}},
    {"ESC * 71: 48 dots 1/360 inch apart, six bytes a column",
     P24,
     esc("*") + bytes({71, 1, 0, 0, 0, 0, 0, 0, 1}) + "A",
     {{0, U / 180, 0, C10, u'A'}},
     {{0, 0, 0, 48, 1, U / 180, U / 360, Pin, Pin, 1, {47, 0}, {47, 0}}}},
    {"ESC * 4 to 7: 8 dots at 80, 72, 90, 144 per inch",
     P24,
     esc("*") + bytes({4, 1, 0, 0x80}) + esc("*") + bytes({5, 1, 0, 0x80}) + esc("*") +
         bytes({6, 1, 0, 0x80}) + esc("*") + bytes({7, 1, 0, 0x80}) + "A",
     {{0, U / 80 + U / 72 + U / 90 + U / 144, 0, C10, u'A'}},
     {{0, 0, 0, 8, 1, U / 80, Row8, Pin, Row8, 1, {0, 0}, {0, 0}},
      {0, U / 80, 0, 8, 1, U / 72, Row8, Pin, Row8, 1, {0, 0}, {0, 0}},
      {0, U / 80 + U / 72, 0, 8, 1, U / 90, Row8, Pin, Row8, 1, {0, 0}, {0, 0}},
      {0, U / 80 + U / 72 + U / 90, 0, 8, 1, U / 144, Row8, Pin, Row8, 1, {0, 0}, {0, 0}}}},
    {"ESC * of an unknown mode: its data skipped, nothing drawn, no move",
     P24,
     esc("*") + bytes({9, 2, 0, 'X', 'Y'}) + "A",
     {{0, 0, 0, C10, u'A'}}},
    {"ESC ^: nine dots, the ninth in bit 7 of the second byte",
     P24,
     esc("^") + bytes({1, 2, 0, 0x80, 0, 0, 0x80}) + "A",
     {{0, 2 * U / 120, 0, C10, u'A'}},
     {{0, 0, 0, 9, 2, U / 120, Row8, Pin, Row8, 2, {0, 0}, {8, 1}}}},
    {"ESC . raster: v and h in 1/3600 inch, the paper does not move, no dots past a row",
     P24,
     esc(".") + bytes({0, 20, 20, 2, 10, 0, 0xC0, 0xFF, 0x00, 0x80}) + "A",
     {{0, 10 * U / 180, 0, C10, u'A'}},
     {{0, 0, 0, 2, 10, U / 180, U / 180, Pin, Pin, 5, {0, 0}, {1, 8}}}},
    {"ESC . run-length coded: a count above 127 repeats the next byte",
     P24,
     esc(".") + bytes({1, 10, 10, 1, 24, 0, 0xFE, 0x81}) + "A",
     {{0, 24 * U / 360, 0, C10, u'A'}},
     {{0, 0, 0, 1, 24, U / 360, U / 360, Pin, Pin, 6, {0, 0}, {0, 23}}}},
    {"a bit image is cut at the carriage's end, the head moves past it all",
     P24,
     esc("$") + bytes({0x2A, 0x03}) + esc("K") + bytes({60, 0}) + std::string(60, '\x80') + "A",
     {{0, 27 * U / 2 + U, 0, C10, u'A'}},
     {{0, 27 * U / 2, 0, 8, 6, U / 60, Row8, Pin, Row8, 6, {0, 0}, {0, 5}}}},
    {"ESC ( B: an EAN-13 bar code, 95 modules of m/180 inch (its bars read back in pdf_test)",
     P24,
     esc("(B") + bytes({19, 0, 0, 2, 0, 60, 0, 0}) + "7891234567895" + "A",
     {{0, 95 * 2 * U / 180, 0, C10, u'A'}},
     {{0, 0, 0, 1, 95, 2 * U / 180, 60 * U / 180, 2 * U / 180, 60 * U / 180, 49, {0, 0}, {0, 94}}}},
    {"ESC ( B: Code 39 bar for bar, wide bars three modules",
     P24,
     esc("(B") + bytes({9, 0, 5, 2, 0, 60, 0, 0}) + "AB1" + "A",
     {{0, (5 * 16 - 1) * 2 * U / 180, 0, C10, u'A'}},
     {{0, 0, 0, 1, 79, 2 * U / 180, 60 * U / 180, 2 * U / 180, 60 * U / 180, 45, {0, 0}, {0, 78}}}},
    {"ESC ( B: data Code 39 cannot encode as a box of its width, every other module printed",
     P24,
     esc("(B") + bytes({9, 0, 5, 2, 0, 60, 0, 0}) + "ab1" + "A",
     {{0, (5 * 16 - 1) * 2 * U / 180, 0, C10, u'A'}},
     {{0, 0, 0, 1, 79, 2 * U / 180, 60 * U / 180, 2 * U / 180, 60 * U / 180, 40, {0, 0}, {0, 78}}}},
    {"ESC ( B: POSTNET 1 and check digit 9: six tall bars of five rows, six short of two",
     P24,
     esc("(B") + bytes({7, 0, 7, 2, 0, 25, 0, 0}) + "1" + "A",
     {{0, 23 * (U / 44), 0, C10, u'A'}},
     {{0, 0, 0, 5, 23, U / 44, 5 * U / 180, U / 44, 5 * U / 180, 6 * 5 + 6 * 2, {0, 0}, {4, 22}}}},
    {"VT to the ESC B stops, then to the next page when none is below",
     P24,
     esc("B") + bytes({3, 6, 0}) + esc("l\x02") + "A\vB\vC\vD",
     {{0, 2 * C10, 0, C10, u'A'},
      {0, 2 * C10, 3 * L6, C10, u'B'},
      {0, 2 * C10, 6 * L6, C10, u'C'},
      {1, 2 * C10, 0, C10, u'D'}}},
    {"VT without stops is a line feed; ESC B NUL clears them",
     P24,
     esc("B") + bytes({3, 0}) + esc("B") + bytes({0}) + "A\vB",
     {{0, 0, 0, C10, u'A'}, {0, 0, L6, C10, u'B'}}},
    {"ESC B stops are lines of the spacing when they are set",
     P24,
     esc("0") + esc("B") + bytes({2, 0}) + esc("2") + "A\vB",
     {{0, 0, 0, C10, u'A'}, {0, 0, 2 * L8, C10, u'B'}}},
    {"ESC N 6: 60 lines on a page of 66",
     P24,
     esc("N\x06") + std::string(59, '\n') + "A\nB",
     {{0, 0, 59 * L6, C10, u'A'}, {1, 0, 0, C10, u'B'}}},
    {"ESC O ends the skip over the perforation",
     P24,
     esc("N\x06") + esc("O") + std::string(65, '\n') + "A",
     {{0, 0, 65 * L6, C10, u'A'}}},
    {"ESC C ends the skip over the perforation",
     P24,
     esc("N\x06") + esc("C") + bytes({0, 11}) + std::string(65, '\n') + "A",
     {{0, 0, 65 * L6, C10, u'A'}}},
    {"ESC l at the start of a line takes effect at once, within one only right of it",
     P24,
     esc("l\x05") + "A\r\n" + esc("l") + bytes({0}) + "B" + esc("l\x02") + "C",
     {{0, 5 * C10, 0, C10, u'A'}, {0, 0, L6, C10, u'B'}, {0, 2 * C10, L6, C10, u'C'}}},
    {"ESC @ at the start of a line: the head to the default margin at once",
     P24,
     esc("l\x05") + "A\r\n" + esc("@") + "B",
     {{0, 5 * C10, 0, C10, u'A'}, {0, 0, L6, C10, u'B'}}},
    {"ESC ( U unit; ( V absolute, ( v relative; too far up or past the end ignored",
     P24,
     esc("(U") + bytes({1, 0, 10}) + esc("(V") + bytes({2, 0, 0xD0, 0x02}) + "A" + esc("(v") +
         bytes({2, 0, 0x68, 0x01}) + "B" + esc("(v") + bytes({2, 0, 0x38, 0xFF}) + "C" + esc("(v") +
         bytes({2, 0, 0xC4, 0xFF}) + "D" + esc("(V") + bytes({2, 0, 0, 0x20}) + "E",
     {{0, 0, 2 * U, C10, u'A'},
      {0, C10, 3 * U, C10, u'B'},
      {0, 2 * C10, 3 * U, C10, u'C'},
      {0, 3 * C10, 3 * U - U / 6, C10, u'D'},
      {0, 4 * C10, 3 * U - U / 6, C10, u'E'}}},
    {"ESC ( C: the page length in units (1/360 inch by default)",
     P24,
     esc("(C") + bytes({2, 0, 0xA0, 0x05}) + std::string(23, '\n') + "A\nB",
     {{0, 0, 23 * L6, C10, u'A'}, {1, 0, 0, C10, u'B'}}},
    {"ESC ( c: each page's lines from the top margin to the bottom margin",
     P24,
     esc("(c") + bytes({4, 0, 0x68, 0x01, 0x38, 0x04}) + "A" + std::string(11, '\n') + "B\nC",
     {{0, 0, U, C10, u'A'}, {0, 0, U + 11 * L6, C10, u'B'}, {1, 0, U, C10, u'C'}}},
    {"ESC w double height; ESC S 0 superscript, ESC S 1 subscript, ESC T ends them",
     P24,
     esc("w1") + "A" + esc("w0") + "B" + esc("S0") + "C" + esc("S1") + "D" + esc("T") + "E",
     {{0, 0, 0, C10, u'A', false, false, false, Tall},
      {0, C10, 0, C10, u'B'},
      {0, 2 * C10, 0, C10, u'C', false, false, false, Super},
      {0, 3 * C10, 0, C10, u'D', false, false, false, Sub},
      {0, 4 * C10, 0, C10, u'E'}}},
    {"ESC SP: n/180 inch after each character, doubled when expanded",
     P24,
     esc(" ") + bytes({10}) + "AB" + esc("W1") + "CD",
     {{0, 0, 0, C10, u'A'},
      {0, C10 + 10 * U / 180, 0, C10, u'B'},
      {0, 2 * (C10 + 10 * U / 180), 0, 2 * C10, u'C'},
      {0, 2 * (C10 + 10 * U / 180) + 2 * (C10 + 10 * U / 180), 0, 2 * C10, u'D'}}},
    {"ESC j feeds back n/180 inch, never above the top of form",
     P24,
     "\n\nA" + esc("j\x24") + "B" + esc("j\xff") + "C",
     {{0, 0, 2 * L6, C10, u'A'}, {0, C10, 2 * L6 - U / 5, C10, u'B'}, {0, 2 * C10, 0, C10, u'C'}}},
    {"9 pins: ESC 3 n is n/216 inch, 88 lines of 27/216 fill 11 inches",
     P9,
     esc("3") + bytes({27}) + std::string(87, '\n') + "A\nB",
     {{0, 0, 87 * 27 * U / 216, C10, u'A'}, {1, 0, 0, C10, u'B'}}},
    {"24 pins: the same report is n/180 inch, two pages",
     P24,
     esc("3") + bytes({27}) + std::string(87, '\n') + "A\nB",
     {{1, 0, 13 * 27 * U / 180, C10, u'A'}, {1, 0, 14 * 27 * U / 180, C10, u'B'}}},
    {"9 pins: ESC A n/72, ESC J n/216, ESC \\ n/120, ESC SP n/120",
     P9,
     esc("A\x0c") + "A\nB" + esc("J\x24") + "C" + esc("\\") + bytes({120, 0}) + "D" + esc(" ") +
         bytes({12}) + "EF",
     {{0, 0, 0, C10, u'A'},
      {0, 0, 12 * U / 72, C10, u'B'},
      {0, C10, 12 * U / 72 + 36 * U / 216, C10, u'C'},
      {0, 2 * C10 + U, 12 * U / 72 + 36 * U / 216, C10, u'D'},
      {0, 3 * C10 + U, 12 * U / 72 + 36 * U / 216, C10, u'E'},
      {0, 4 * C10 + U + 12 * U / 120, 12 * U / 72 + 36 * U / 216, C10, u'F'}}},
    {"9 pins: 8-dot rows and dots 1/72 inch; the ESC ( commands ignored",
     P9,
     esc("(V") + bytes({2, 0, 0xD0, 0x02}) + esc("K") + bytes({1, 0, 0x81}) + "A",
     {{0, U / 60, 0, C10, u'A'}},
     {{0, 0, 0, 8, 1, U / 60, U / 72, U / 72, U / 72, 2, {0, 0}, {7, 0}}}},
};

TEST(EscpInterpreter, ImagesFormsAndPrinterModelsAsThePrinterDoes) {
    for (const ModelCase &c : kModelCases) {
        SCOPED_TRACE(c.name);
        // The pins must reach the interpreter, as they decide the units of the feeds and moves and
        // the size of the dots.
        const Layout layout = layOut(c.input, Charset::Windows1252, c.pins);
        EXPECT_EQ(layout.cells, c.cells);
        // Blocks are compared in the order they were sent, one for each image command that draws
        // something.
        EXPECT_EQ(layout.dots, c.dots);
    }
}

// The box follows the line spacing but is held between U / 12 and U / 6. ESC 3 10 is 10/180 = 1/18
// inch and is raised to 1/12; ESC A 20 is 20/60 = 1/3 inch and is lowered to 1/6. In between, the
// spacing is taken as it is.
TEST(EscpInterpreter, AGlyphBoxIsTheLineSpacingBetweenAHalfAndASixthOfAnInch) {
    // Each case: the line spacing set before "Ab", the printer, and the
    // glyph box of both characters.
    struct BoxCase {
        const char *name;
        std::string spacing;
        // Needed because the same command gives another spacing on each model: ESC 3 20 is 20/180
        // inch with 24 pins and 20/216 with 9.
        Pins pins;
        int box;
    };
    // Collect does not record the height, so this sink keeps just that. It leaves placeDots to the
    // base class, as the inputs hold no images.
    struct Heights : CharacterSink {
        std::vector<int> heights;
        void place(const PlacedCharacter &c) override { heights.push_back(c.height); }
    };
    for (const BoxCase &c : {
             BoxCase{"6 lines per inch (default)", "", P24, U / 6},
             BoxCase{"8 lines per inch", esc("0"), P24, U / 8},
             BoxCase{"7/72 inch", esc("1"), P24, 7 * U / 72},
             BoxCase{"ESC 3 20: 20/180 inch", esc("3") + bytes({20}), P24, 20 * U / 180},
             BoxCase{"ESC 3 10: below half of 1/6 inch", esc("3") + bytes({10}), P24, U / 12},
             BoxCase{"ESC 3 0: overprinting lines", esc("3") + bytes({0}), P24, U / 12},
             BoxCase{"ESC A 20: 1/3 inch, no taller than 1/6", esc("A") + bytes({20}), P24, U / 6},
             BoxCase{"9-pin ESC 3 27: 27/216 inch", esc("3") + bytes({27}), P9, U / 8},
             BoxCase{"9-pin ESC 3 20: 20/216 inch", esc("3") + bytes({20}), P9, 20 * U / 216},
             BoxCase{"9-pin ESC A 9: 9/72 inch", esc("A") + bytes({9}), P9, U / 8},
             BoxCase{"ESC + 40: 40/360 inch", esc("+") + bytes({40}), P24, 40 * U / 360},
         }) {
        SCOPED_TRACE(c.name);
        const std::string report = c.spacing + "Ab";
        const EscpInterpreter interpreter(report, Charset::Windows1252, c.pins);
        Heights sink;
        // The empty braces are the default start, the first page. The returned PageEnd is not
        // needed, since two letters stay on one page.
        interpreter.layOutPage({}, &sink);
        // Comparing the whole list also proves that exactly two characters were placed, and that a
        // capital and a small letter get the same box.
        EXPECT_EQ(sink.heights, (std::vector<int>{c.box, c.box}));
    }
}

TEST(EscpInterpreter, TheInvoiceFormPutsLogoTextAndTabbedLinesWhereThePrinterDoes) {
    const std::string report =
        quorin::pagetest::readFile(quorin::pagetest::kFixtures + "fatura-logo-1252.IMP");
    const Layout layout = layOut(report);
    // An assertion that stops the test, because the lookups below all expect page 0.
    ASSERT_EQ(layout.starts.size(), 1u);
    // The logo: 180 columns of 24 dots, one inch square at the corner.
    ASSERT_EQ(layout.dots.size(), 1u);
    EXPECT_EQ(layout.dots[0].x, 0);
    EXPECT_EQ(layout.dots[0].y, 0);
    // The block's extent is checked and not its pitch alone: 180 columns of U / 180 are one inch.
    EXPECT_EQ(layout.dots[0].columns * layout.dots[0].columnPitch, U);
    // 24 rows of 1/180 inch, so the height checked is 2/15 inch.
    EXPECT_EQ(layout.dots[0].rows * layout.dots[0].rowPitch, U * 24 / 180);
    // Looks for an identical cell, look and size included, so text at the right place but without
    // its bold or underline is not found. It says nothing about other cells on the page.
    const auto has = [&](const Cell &cell) {
        return std::find(layout.cells.begin(), layout.cells.end(), cell) != layout.cells.end();
    };
    // The bold name after the logo and a space, on the logo's line.
    EXPECT_TRUE(has({0, U + C10, 0, C10, u'A', true}));
    // "Rua" at the margin of ESC l 5, the next line.
    EXPECT_TRUE(has({0, 5 * C10, L6, C10, u'R'}));
    // "Cliente" and the first item at the vertical tabs of lines 10 and 20.
    EXPECT_TRUE(has({0, 5 * C10, 10 * L6, C10, u'C'}));
    // Twenty line spacings below the top of the page, and still at the margin of five cells,
    // because a vertical tab also returns to the left margin.
    EXPECT_TRUE(has({0, 5 * C10, 20 * L6, C10, u'0'}));
    // The underlined total at the margin of ESC l 0, the line after the items.
    EXPECT_TRUE(has({0, 0, 26 * L6, C10, u'T', false, false, true}));
}

// Without ESC Q there is no right margin, so text runs on past the point where bit images are cut.
// The Z stands 19.9 inches from the left, the last expanded y 59.8 inches.
TEST(EscpInterpreter, LongLinesAreNeverWrapped) {
    const Layout layout =
        layOut(std::string(199, 'x') + "Z\r\n" + esc("W1") + std::string(300, 'y'));
    // 199 x, one Z and 300 y. The assertion must stop the test on a shorter list, since index 199
    // is read next.
    ASSERT_EQ(layout.cells.size(), 500u);
    EXPECT_EQ(layout.cells[199], (Cell{0, 199 * C10, 0, C10, u'Z'}));
    EXPECT_EQ(layout.cells.back(), (Cell{0, 299 * 2 * C10, L6, 2 * C10, u'y'}));
    EXPECT_EQ(layout.starts.size(), 1u);
}

// The same two bytes are printed under both sets: box drawing in code page 850, accented capitals
// in Windows-1252. This shows that the set given to the interpreter reaches the cells.
TEST(EscpInterpreter, UpperBytesFollowTheCharacterSet) {
    EXPECT_EQ(layOut("\xc9\xcd", Charset::Cp850).cells,
              (std::vector<Cell>{{0, 0, 0, C10, u'\u2554'}, {0, C10, 0, C10, u'\u2550'}}));
    EXPECT_EQ(layOut("\xc9\xcd").cells,
              (std::vector<Cell>{{0, 0, 0, C10, u'\u00C9'}, {0, C10, 0, C10, u'\u00CD'}}));
}

struct PageCase {
    const char *name;
    std::string input;
    std::size_t pages;
};

TEST(EscpInterpreter, PagesCountAsThePrinterEjectsThem) {
    // "A" and 66 feeds put the head on a second page that nothing marks, so it does not count
    // until a B is printed there. In the wrap case the form is one line long and two columns wide:
    // A and B fill it, and C wraps to a second line, which is a new page.
    const std::vector<PageCase> cases = {
        {"nothing at all: one blank page", "", 1},
        {"a lone FF: one blank page", "\f", 1},
        {"a final FF starts no page", "A\r\n\f", 1},
        {"a final FF after feeds only", "A\f\r\n\r\n", 1},
        {"two FFs eject a blank page", "A\f\f", 2},
        {"a blank page in the middle", "A\f\fB", 3},
        {"spaces only after the last FF", "A\f   ", 1},
        {"underlined spaces mark a page", "A\f" + esc("-1") + " ", 2},
        {"66 lines then nothing", "A" + std::string(66, '\n'), 1},
        {"66 lines then text", "A" + std::string(66, '\n') + "B", 2},
        {"a wrap onto a new page", esc("C\x01") + esc("Q\x02") + "ABC", 2},
    };
    // Each input is counted twice, by the loop in layOut and by ReportDocument, so the two must
    // agree on which last page to drop.
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layOut(c.input).starts.size(), c.pages);
        // Each form on a sheet of its own: short forms would share one.
        RenderOptions options;
        options.formsPerSheet = 1;
        const ReportDocument document(c.input, options);
        EXPECT_EQ(std::size_t(document.pageCount()), c.pages);
    }
}

TEST(EscpInterpreter, AnyPageLaidOutAgainFromItsStartGivesTheSameCells) {
    std::string report;
    // The settings left at the end of one page are in force on the next: nothing resets 12 cpi,
    // expanded print, the tab stops or the left margin, which also grows from 0 to 4 cells. A
    // start that lost any of them would shift the cells of the following page.
    for (int page = 0; page < 5; ++page) {
        // The literals are split after "\x0f" because the c of "condensed" is a hex digit and
        // would be read as part of the escape.
        report += esc("E") + "Page " + std::to_string(page) + esc("F") + "\r\n" + esc("M") +
                  "\x0f" + "condensed\x12" + esc("W1") + "wide\r\n" + esc("D\x02\x07") +
                  bytes({0}) + "\tA\tB" + esc("l") + bytes({page}) + "\r\n";
        report += std::string(std::size_t(page) * 20, '\n') + "end\f";
    }
    const Layout layout = layOut(report);
    ASSERT_EQ(layout.starts.size(), 6u); // the fifth overflows once
    // A second interpreter, so nothing kept by the one inside layOut can help. It must be given
    // the same set, or the cells could differ for another reason.
    const EscpInterpreter interpreter(report, Charset::Windows1252);
    std::vector<Cell> again;
    for (std::size_t i = 0; i < layout.starts.size(); ++i) {
        Collect page;
        page.page = int(i);
        // Each page is laid out from its stored start and the returned end is ignored, so no page
        // profits from the one before it.
        interpreter.layOutPage(layout.starts[i], &page);
        again.insert(again.end(), page.cells.begin(), page.cells.end());
    }
    // Pages are appended in the same order as in layOut, with the same numbers, so the two lists
    // must match cell for cell.
    EXPECT_EQ(again, layout.cells);
}

TEST(EscpInterpreter, PagesAreBoundedByTheBytes) {
    // Every byte a page break at most: FFs, feeds past a one-line page.
    for (const std::string &input :
         {std::string(1000, '\f'), esc("C\x01") + std::string(1000, '\n'),
          esc("C\x01") + std::string(500, 'x') + esc("Q\x01")}) {
        // Default options allow short forms to share a sheet, so the document may have fewer pages
        // than the input has forms; the upper bound holds either way.
        const ReportDocument document(input, {});
        // The extra one is the page already open before the first byte: 1000 form feeds may give
        // at most 1001 pages.
        EXPECT_LE(std::size_t(document.pageCount()), input.size() + 1);
        EXPECT_GE(document.pageCount(), 1);
    }
}

} // namespace
