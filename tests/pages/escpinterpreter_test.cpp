// The ESC/P interpreter without any window or font: each command's effect
// on the cells of the printed characters, page breaks, and the page starts
// from which any page is laid out again alone.
#include "platform/pages/escpinterpreter.h"
#include "platform/pages/reportdocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorin::pages;

namespace {

// A printed character, as the tests write them: page, cell, look.
struct Cell {
    int page;
    long long x;
    int y;
    int width;
    char16_t character;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const Cell &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Cell &c) {
    out << "{page " << c.page << ", x " << c.x << ", y " << c.y << ", w " << c.width << ", U+"
        << std::hex << int(c.character) << std::dec << (c.bold ? " bold" : "")
        << (c.italic ? " italic" : "") << (c.underline ? " underline" : "") << "}";
    return out;
}

struct Collect : CharacterSink {
    int page = 0;
    std::vector<Cell> cells;
    void place(const PlacedCharacter &c) override {
        if (c.character != u' ' || c.underline)
            cells.push_back({page, c.x, c.y, c.width, c.character, c.bold, c.italic, c.underline});
    }
};

// Lays out the report page after page as the document does, keeping the
// pages that count; every marked cell with its page.
struct Layout {
    std::vector<Cell> cells;
    std::vector<PageStart> starts;
};

Layout layOut(const std::string &bytes, Charset charset = Charset::Windows1252) {
    const EscpInterpreter interpreter(bytes, charset);
    Layout layout;
    Collect collect;
    PageStart start;
    for (;;) {
        Collect page;
        page.page = int(layout.starts.size());
        const PageEnd end = interpreter.layOutPage(start, &page);
        if (!end.endOfInput || end.marked || layout.starts.empty()) {
            layout.starts.push_back(start);
            layout.cells.insert(layout.cells.end(), page.cells.begin(), page.cells.end());
        }
        if (end.endOfInput)
            break;
        start = end.next;
    }
    return layout;
}

constexpr int C10 = 360, C12 = 300, C15 = 240, C17 = 210, C20 = 180; // cell widths
constexpr int L6 = 600, L8 = 450;                                    // line spacings

std::string esc(std::string rest) {
    return "\x1b" + rest;
}
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

struct Case {
    const char *name;
    std::string input;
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
      {0, 0, 720, C10, u'B'},
      {0, 0, 1440, C10, u'C'},
      {0, 0, 2160, C10, u'D'},
      {0, 0, 2510, C10, u'E'}}},
    {"ESC J n feeds n/180 once and keeps the column",
     "A" + esc("J\x24") + "B\nC",
     {{0, 0, 0, C10, u'A'}, {0, C10, 720, C10, u'B'}, {0, 0, 720 + L6, C10, u'C'}}},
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
     {{0, 3600, 0, C10, u'A'}, {0, 3600 + C10 - 400, 0, C10, u'B'}}},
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
    {"ESC * bit image", esc("*") + bytes({39, 2, 0}) + "ABCDEF" + "G", {{0, 0, 0, C10, u'G'}}},
    {"ESC K, L, Y, Z",
     esc("K") + bytes({2, 0}) + "AB" + esc("Z") + bytes({1, 0}) + "C" + "G",
     {{0, 0, 0, C10, u'G'}}},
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
     {{0, 0, 0, C10, u'G'}}},
    {"a sequence cut off by the end",
     "G" + esc("*") + bytes({0, 9, 0}) + "ABC",
     {{0, 0, 0, C10, u'G'}}},
};

TEST(EscpInterpreter, EachCommandPlacesTheCellsAsThePrinterDoes) {
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(layOut(c.input).cells, c.expected);
    }
}

TEST(EscpInterpreter, LongLinesAreNeverWrapped) {
    const Layout layout =
        layOut(std::string(199, 'x') + "Z\r\n" + esc("W1") + std::string(300, 'y'));
    ASSERT_EQ(layout.cells.size(), 500u);
    EXPECT_EQ(layout.cells[199], (Cell{0, 199 * C10, 0, C10, u'Z'}));
    EXPECT_EQ(layout.cells.back(), (Cell{0, 299 * 2 * C10, L6, 2 * C10, u'y'}));
    EXPECT_EQ(layout.starts.size(), 1u);
}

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
    for (int page = 0; page < 5; ++page) {
        report += esc("E") + "Page " + std::to_string(page) + esc("F") + "\r\n" + esc("M") +
                  "\x0f" + "condensed\x12" + esc("W1") + "wide\r\n" + esc("D\x02\x07") +
                  bytes({0}) + "\tA\tB" + esc("l") + bytes({page}) + "\r\n";
        report += std::string(std::size_t(page) * 20, '\n') + "end\f";
    }
    const Layout layout = layOut(report);
    ASSERT_EQ(layout.starts.size(), 6u); // the fifth overflows once
    const EscpInterpreter interpreter(report, Charset::Windows1252);
    std::vector<Cell> again;
    for (std::size_t i = 0; i < layout.starts.size(); ++i) {
        Collect page;
        page.page = int(i);
        interpreter.layOutPage(layout.starts[i], &page);
        again.insert(again.end(), page.cells.begin(), page.cells.end());
    }
    EXPECT_EQ(again, layout.cells);
}

TEST(EscpInterpreter, PagesAreBoundedByTheBytes) {
    // Every byte a page break at most: FFs, feeds past a one-line page.
    for (const std::string &input :
         {std::string(1000, '\f'), esc("C\x01") + std::string(1000, '\n'),
          esc("C\x01") + std::string(500, 'x') + esc("Q\x01")}) {
        const ReportDocument document(input, {});
        EXPECT_LE(std::size_t(document.pageCount()), input.size() + 1);
        EXPECT_GE(document.pageCount(), 1);
    }
}

} // namespace
