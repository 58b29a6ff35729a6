// The pages as a reader of the PDF finds them: each command's effect on the
// words' places and fonts read back with poppler (pdftotext -bbox-layout,
// pdftohtml -xml), page count and size, the samples of the suite as text and
// as pictures (pdftoppm), where box-drawing frames must join.
#include "pdftools.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/inouterror.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace quorin;
using namespace quorin::pages;

using namespace quorin::pagetest;

namespace {

constexpr double kMargin = 18.0;
constexpr double C10 = 7.2, C12 = 6.0, C15 = 4.8, C17 = 4.2;

struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
    std::string text;
};

struct Pdf {
    std::string path;
    std::vector<Word> words;
    std::vector<std::pair<double, double>> pages; // width, height
    std::string html;                             // pdftohtml -xml: fonts per text
    std::string layout;                           // pdftotext -layout
};

Pdf render(const QTemporaryDir &dir, const std::string &report, const RenderOptions &options,
           const std::string &name = "out") {
    Pdf pdf;
    pdf.path = dir.filePath(QString::fromStdString(name + ".pdf")).toStdString();
    QFile file(QString::fromStdString(pdf.path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    writePdf(report, options, file);
    file.close();
    const std::string xml = run("pdftotext -bbox-layout '" + pdf.path + "' -");
    static const std::regex pageRe("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\">");
    static const std::regex wordRe("<word xMin=\"(-?[0-9.]+)\" yMin=\"(-?[0-9.]+)\" "
                                   "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::istringstream lines(xml);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (std::regex_search(line, m, pageRe))
            pdf.pages.emplace_back(std::stod(m[1]), std::stod(m[2]));
        else if (std::regex_search(line, m, wordRe))
            pdf.words.push_back({int(pdf.pages.size()) - 1, std::stod(m[1]), std::stod(m[2]),
                                 std::stod(m[3]), std::stod(m[4]), m[5]});
    }
    pdf.html = run("pdftohtml -xml -i -stdout -q '" + pdf.path + "'");
    pdf.layout = run("pdftotext -layout '" + pdf.path + "' -");
    return pdf;
}

const Word *find(const Pdf &pdf, const std::string &text) {
    for (const Word &w : pdf.words)
        if (w.text == text)
            return &w;
    return nullptr;
}

std::string esc(const std::string &rest) {
    return "\x1b" + rest;
}

// A word where the reader of the PDF must find it: its page, left edge and
// cell width in points, and how far below the first expected word it lies
// (NAN: not checked).
struct Expect {
    std::string text;
    int page;
    double x;
    double cell;
    double below = NAN;
};

struct Case {
    const char *name;
    std::string input;
    std::vector<Expect> words;
    std::vector<std::string> html = {}; // pieces of pdftohtml's text: <b>, <i>
    int pages = 1;
    int formsPerSheet = 0; // RenderOptions::formsPerSheet
};

const std::vector<Case> kCases = {
    {"10, 12 and 15 cpi",
     "ten " + esc("M") + "twelve " + esc("g") + "fifteen" + esc("P") + " ten",
     {{"ten", 0, kMargin, C10},
      {"twelve", 0, kMargin + 4 * C10, C12},
      {"fifteen", 0, kMargin + 4 * C10 + 7 * C12, C15}}},
    {"condensed SI and ESC SI, DC2",
     "\x0f"
     "small\x12 " +
         esc("\x0f") + "again",
     {{"small", 0, kMargin, C17}, {"again", 0, kMargin + 5 * C17 + C10, C17}}},
    {"expanded ESC W, SO to the line end, DC4",
     esc("W1") + "wide" + esc("W0") +
         " \x0eso\x14 x\r\n\x0e"
         "line\r\nnext",
     {{"wide", 0, kMargin, 2 * C10},
      {"so", 0, kMargin + 9 * C10, 2 * C10},
      {"line", 0, kMargin, 2 * C10, 12},
      {"next", 0, kMargin, C10, 24}}},
    {"ESC ! master select",
     esc("!\x21") + "big" + esc("!") + std::string(1, '\0') + " ten",
     {{"big", 0, kMargin, 2 * C12}, {"ten", 0, kMargin + 6 * C12 + C10, C10}}},
    {"bold, double-strike, italic",
     "a " + esc("E") + "bold" + esc("F") + " x " + esc("G") + "strike" + esc("H") + " y " +
         esc("4") + "italic" + esc("5") + " z",
     {{"bold", 0, kMargin + 2 * C10, C10}},
     {"<b>bold", "<b>strike", "<i>italic"}},
    {"line spacing ESC 0, 2, 3, A and ESC J",
     "a\r\n" + esc("0") + "b\r\n" + esc("2") + "c\r\n" + esc("3\x48") + "d\r\n" + esc("A\x06") +
         "e" + esc("J\x24") + "f",
     {{"a", 0, kMargin, C10, 0},
      {"b", 0, kMargin, C10, 12},
      {"c", 0, kMargin, C10, 21},
      {"d", 0, kMargin, C10, 33},
      {"e", 0, kMargin, C10, 61.8},
      {"f", 0, kMargin + C10, C10, 61.8 + 14.4}}},
    {"CR overprints, LF alone goes back left", "xx\rab\ncd", {{"cd", 0, kMargin, C10, NAN}}},
    {"tabs: every 8 cells, then ESC D stops",
     "a\tb\r\n" + esc("D\x03\x0a") + std::string(1, '\0') + "\tc\td",
     {{"b", 0, kMargin + 8 * C10, C10},
      {"c", 0, kMargin + 3 * C10, C10},
      {"d", 0, kMargin + 10 * C10, C10}}},
    {"left margin ESC l, right margin ESC Q wraps",
     esc("l\x05") + "left\r\n" + esc("Q\x09") + "abcdefgh",
     {{"left", 0, kMargin + 5 * C10, C10, 0},
      {"abcd", 0, kMargin + 5 * C10, C10, 12},
      {"efgh", 0, kMargin + 5 * C10, C10, 24}}},
    {"FF to the next page, no page for the final FF",
     "one\ftwo\r\n\f",
     {{"one", 0, kMargin, C10}, {"two", 1, kMargin, C10}},
     {},
     2},
    {"page length ESC C in lines and inches",
     esc("C\x03") + "a\r\nb\r\nc\r\nd" + esc("C") + std::string(1, '\0') + "\x01" + "\fe" +
         std::string(6, '\n') + "f",
     {{"a", 0, kMargin, C10},
      {"d", 1, kMargin, C10},
      {"e", 2, kMargin, C10},
      {"f", 3, kMargin, C10}},
     {},
     4,
     1},
    {"a bit image moves the head: the text after a 1-inch logo at 1 inch",
     esc("K") + std::string(1, '\x3c') + std::string(1, '\0') + std::string(60, '\xff') + "ACME",
     {{"ACME", 0, kMargin + 72, C10}}},
    {"VT to the stops of ESC B, ESC N skips the perforation",
     esc("B") + "\x03\x05" + std::string(1, '\0') + "a\vb\vc" + esc("N\x06") +
         std::string(54, '\n') + "d\ne",
     {{"a", 0, kMargin, C10, 0},
      {"b", 0, kMargin, C10, 36},
      {"c", 0, kMargin, C10, 60},
      {"d", 0, kMargin, C10, 59 * 12},
      {"e", 1, kMargin, C10}},
     {},
     2},
    {"other sequences' parameters are never printed",
     esc("*") + std::string(1, '\0') + "\x03" + std::string(1, '\0') + "XYZ" + esc("(t\x03") +
         std::string(1, '\0') + "\x01\x02\x03" + esc("x1") + "ok",
     {{"ok", 0, kMargin + 3 * 72.0 / 60, C10}}}, // after the 3 columns of the image
};

class PdfTest : public testing::Test {
protected:
    QTemporaryDir dir;
};

TEST_F(PdfTest, EachCommandPlacesAndStylesTheWordsThatTheReaderFinds) {
    ASSERT_TRUE(dir.isValid());
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        RenderOptions options;
        options.formsPerSheet = c.formsPerSheet;
        const Pdf pdf = render(dir, c.input, options);
        EXPECT_EQ(int(pdf.pages.size()), c.pages);
        const Word *first = nullptr;
        for (const Expect &e : c.words) {
            SCOPED_TRACE(e.text);
            const Word *w = find(pdf, e.text);
            ASSERT_NE(w, nullptr) << pdf.layout;
            if (!first)
                first = w;
            EXPECT_EQ(w->page, e.page);
            EXPECT_NEAR(w->xMin, e.x, 0.01);
            EXPECT_NEAR(w->xMax - w->xMin, e.cell * double(e.text.size()), 0.01);
            if (!std::isnan(e.below)) {
                EXPECT_NEAR(w->yMin - first->yMin, e.below, 0.01);
            }
        }
        for (const std::string &piece : c.html)
            EXPECT_NE(pdf.html.find(piece), std::string::npos) << piece << "\n" << pdf.html;
        for (const char *never : {"XYZ", "\x01", "1ok"})
            EXPECT_EQ(pdf.layout.find(never), std::string::npos) << never;
    }
}

TEST_F(PdfTest, MediaGivesThePageSizeAndTheFontIsEmbedded) {
    struct MediaCase {
        const char *media;
        double width, height;
    };
    for (const MediaCase &c : {MediaCase{"A4", 595, 842}, MediaCase{"na_letter_8.5x11in", 612, 792},
                               MediaCase{"Legal", 612, 1008}, MediaCase{"nonsense", 595, 842}}) {
        SCOPED_TRACE(c.media);
        const Pdf pdf = render(dir, "x", {Charset::Windows1252, c.media});
        ASSERT_EQ(pdf.pages.size(), 1u);
        EXPECT_NEAR(pdf.pages[0].first, c.width, 0.5);
        EXPECT_NEAR(pdf.pages[0].second, c.height, 0.5);
    }
    const Pdf pdf = render(dir, "x" + esc("E") + "y", {});
    const std::string fonts = run("pdffonts '" + pdf.path + "'");
    for (const char *face : {"DejaVuSansMono ", "DejaVuSansMono-Bold "}) {
        const std::size_t at = fonts.find(face);
        ASSERT_NE(at, std::string::npos) << fonts;
        const std::string row = fonts.substr(at, fonts.find('\n', at) - at);
        EXPECT_NE(row.find("yes"), std::string::npos) << "not embedded: " << row;
    }
}

TEST_F(PdfTest, OneScaleForTheReportTurnedWhenLargerFullSizeWhenItFitsShortFormsShareASheet) {
    // Each case: where a word lands (its page, left edge, and its top less
    // the glyph's own offset below the line's top, in points), its cell, and
    // the sheets.
    const std::string wide = "L" + std::string(198, '-') + "R"; // 20 in at 10 cpi
    const std::string listed233 = std::string(232, '=') + "E";
    const std::string listing = "\x0f" + listed233 + "\x12"; // 233 condensed
    std::string tall = "top\r\n";                            // 66 lines: 11 in
    for (int i = 1; i < 65; ++i)
        tall += std::to_string(i) + "\r\n";
    tall += std::string(79, '-') + "|";
    std::string labels;
    for (int i = 1; i <= 5; ++i)
        labels += esc("C\x06") + "Label" + std::to_string(i) + "\f";
    struct LayoutCase {
        const char *name;
        std::string report;
        const char *media;
        int forms;
        int pages;
        double width, height; // the sheets
        const char *word;
        int page;
        double x, top, cell;
    };
    const double turned = (842.0 - 2 * kMargin) / (200 * C10); // the width sets it
    const double listed = (595.0 - 2 * kMargin) / 792;         // the 11 inches set it
    const LayoutCase cases[] = {
        {"a wide line: across the sheet, every page at its scale", wide + "\r\nnext\fsmall", "A4",
         0, 2, 842, 595, "small", 1, kMargin, kMargin, C10 * turned},
        {"a wide line: its right end at the margin", wide, "A4", 0, 1, 842, 595, wide.c_str(), 0,
         kMargin, kMargin, C10 * turned},
        {"233 condensed columns: across at 71 %", listing, "A4", 0, 1, 842, 595, listed233.c_str(),
         0, kMargin, kMargin, C17 * listed},
        {"an 11-inch form on Letter: full size, at the top", tall, "Letter", 0, 1, 612, 792, "top",
         0, kMargin, 0, C10},
        {"an 11-inch form on A4: full size, centred across, a margin above", tall, "A4", 0, 1, 595,
         842, "top", 0, (595.28 - 80 * C10) / 2, kMargin, C10},
        {"a 136-column report on US fan-fold: as fed, full size", std::string(136, 'w'),
         "FanFoldUS", 0, 1, 1071, 792, "", 0, kMargin, 0, C10},
        {"1-inch labels: one under another", labels, "A4", 0, 1, 595, 842, "Label5", 0, kMargin,
         kMargin + 4 * 72, C10},
        {"1-inch labels, two a sheet", labels, "A4", 2, 3, 595, 842, "Label4", 1, kMargin,
         kMargin + 72, C10},
        {"1-inch labels, one a sheet", labels, "A4", 1, 5, 595, 842, "Label5", 4, kMargin, kMargin,
         C10},
    };
    // How far below its line's top the reader puts a word's top at full size.
    const Pdf reference = render(dir, "top", {});
    const Word *top = find(reference, "top");
    ASSERT_NE(top, nullptr);
    const double glyphTop = top->yMin - kMargin;
    for (const LayoutCase &c : cases) {
        SCOPED_TRACE(c.name);
        RenderOptions options;
        options.media = c.media;
        options.formsPerSheet = c.forms;
        const std::string report = c.report;
        const std::string word = *c.word ? c.word : std::string(136, 'w');
        const Pdf pdf = render(dir, report, options);
        ASSERT_EQ(int(pdf.pages.size()), c.pages);
        for (const auto &[width, height] : pdf.pages) {
            EXPECT_NEAR(width, c.width, 0.5);
            EXPECT_NEAR(height, c.height, 0.5);
        }
        const Word *w = find(pdf, word);
        ASSERT_NE(w, nullptr) << pdf.layout;
        const double scale = c.cell / (c.cell == C17 * listed ? C17 : C10);
        EXPECT_EQ(w->page, c.page);
        EXPECT_NEAR(w->xMin, c.x, 0.05);
        // The reader's rounding: 0.05 %.
        EXPECT_NEAR(w->xMax - w->xMin, c.cell * double(word.size()),
                    0.3 + 0.0005 * (w->xMax - w->xMin));
        EXPECT_NEAR(w->yMin, c.top + glyphTop * scale, 0.05);
    }
}

TEST_F(PdfTest, TheFourCharacterSetsReachThePdfAsText) {
    struct SetCase {
        Charset charset;
        std::string bytes;
        std::string utf8;
    };
    for (const SetCase &c : {SetCase{Charset::Windows1252, "S\xe3o Jos\xe9 \x80", "São José €"},
                             SetCase{Charset::Cp437, "\xda\xc4\xbf \x82\x94", "┌─┐ éö"},
                             SetCase{Charset::Cp850, "\xc9\xcd\xbb \xc6\x87\xa7", "╔═╗ ãçº"},
                             SetCase{Charset::Cp860, "\x84\x94\x8c \xc5", "ãõÔ ┼"}}) {
        const Pdf pdf = render(dir, c.bytes, {c.charset, "A4"});
        EXPECT_NE(pdf.layout.find(c.utf8), std::string::npos) << c.utf8 << "\n" << pdf.layout;
    }
}

TEST_F(PdfTest, TheSalesSampleGivesItsColumnsBack) {
    const std::string report = readFile(kFixtures + "vendas-1252.IMP");
    const Pdf pdf = render(dir, report, {});
    ASSERT_EQ(pdf.pages.size(), 2u); // the FF in the middle; none for the final one
    for (const char *line : {"RELATÓRIO DE VENDAS", "00001 Produto número 1"})
        EXPECT_NE(pdf.layout.find(line), std::string::npos) << line << "\n" << pdf.layout;
    // The 136-column condensed rule stays one line; it fits the sheet, so
    // the report is drawn at full size, centred across it.
    const Word *rule = find(pdf, std::string(136, '-'));
    ASSERT_NE(rule, nullptr) << pdf.layout;
    const double cell = (rule->xMax - rule->xMin) / 136;
    EXPECT_NEAR(cell, C17, 0.003);
    const double left = (595.28 - 136 * C17) / 2;
    EXPECT_NEAR(rule->xMin, left, 0.05);
    // Every word of the first record in the column it has in the report.
    const std::size_t from = report.find("00001 ");
    const std::string record = report.substr(from, report.find('\r', from) - from);
    const Word *first = find(pdf, "00001");
    ASSERT_NE(first, nullptr);
    std::vector<const Word *> words;
    for (const Word &w : pdf.words)
        if (w.page == 0 && std::abs(w.yMin - first->yMin) < 0.01)
            words.push_back(&w);
    std::size_t column = 0, index = 0;
    while ((column = record.find_first_not_of(' ', column)) != std::string::npos) {
        const std::size_t end = std::min(record.find(' ', column), record.size());
        ASSERT_LT(index, words.size()) << record;
        EXPECT_NEAR(words[index]->xMin, left + double(column) * cell, cell / 10)
            << words[index]->text << " at column " << column;
        ++index;
        column = end;
    }
    EXPECT_EQ(index, words.size());
    // The title is expanded, the total bold.
    const Word *title = find(pdf, "RELATÓRIO");
    ASSERT_NE(title, nullptr);
    EXPECT_NEAR((title->xMax - title->xMin) / 9, 2 * C10 * cell / C17, 0.01);
    EXPECT_NE(pdf.html.find("<b>"), std::string::npos);
}

// A grey picture of a PDF page (pdftoppm -gray, binary PGM).
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    bool dark(int x, int y) const {
        return static_cast<unsigned char>(
                   pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]) < 128;
    }
};

Picture picture(const QTemporaryDir &dir, const std::string &pdf, int dpi, int page = 1) {
    const std::string base = dir.filePath("picture").toStdString();
    const std::string number = std::to_string(page);
    run("pdftoppm -gray -r " + std::to_string(dpi) + " -f " + number + " -l " + number +
        " -singlefile '" + pdf + "' '" + base + "'");
    const std::string data = readFile(base + ".pgm");
    Picture p;
    std::istringstream header(data);
    std::string magic;
    int max = 0;
    header >> magic >> p.width >> p.height >> max;
    EXPECT_EQ(magic, "P5");
    const std::size_t start = std::size_t(header.tellg()) + 1;
    p.pixels = data.substr(start);
    EXPECT_EQ(p.pixels.size(), std::size_t(p.width) * std::size_t(p.height));
    return p;
}

TEST_F(PdfTest, BoxDrawingFramesJoinInThePicture) {
    // The delivery note: a double frame of 40 columns at 8 lines per inch.
    const Pdf pdf = render(dir, readFile(kFixtures + "entrega-cp850.IMP"), {Charset::Cp850, "A4"});
    ASSERT_EQ(pdf.pages.size(), 1u);
    EXPECT_NE(pdf.layout.find("║ Cliente: João da Conceição Ltda.     ║"), std::string::npos)
        << pdf.layout;
    const int dpi = 100;
    const Picture p = picture(dir, pdf.path, dpi);
    const auto px = [&](double points) { return int(std::lround(points * dpi / 72.0)); };
    // The frame's outer left edge: a column of dark pixels, unbroken from the
    // top rule to the bottom rule (rows 0 to 5, 9 points apart).
    const int left = px(kMargin + C10 / 2) - 4, right = px(kMargin + 39.5 * C10) + 4;
    int longestColumn = 0;
    for (int x = left; x < left + 8; ++x) {
        int run = 0;
        for (int y = px(kMargin); y < px(kMargin + 60); ++y) {
            run = p.dark(x, y) ? run + 1 : 0;
            longestColumn = std::max(longestColumn, run);
        }
    }
    EXPECT_GE(longestColumn, px(4 * 9)) << "the frame's side is broken";
    // The top rule: a row of dark pixels from the left corner to the right.
    int longestRow = 0;
    for (int y = px(kMargin); y < px(kMargin + 12); ++y) {
        int run = 0;
        for (int x = 0; x < p.width; ++x) {
            run = p.dark(x, y) ? run + 1 : 0;
            longestRow = std::max(longestRow, run);
        }
    }
    EXPECT_GE(longestRow, right - left - px(C10)) << "the frame's top is broken";
}

// The dark pixels' bounds in a part of a picture: left, top, right,
// bottom (left > right when none).
std::array<int, 4> inkBounds(const Picture &p, int x0, int y0, int x1, int y1) {
    std::array<int, 4> b{x1, y1, x0 - 1, y0 - 1};
    for (int y = std::max(0, y0); y < std::min(y1, p.height); ++y)
        for (int x = std::max(0, x0); x < std::min(x1, p.width); ++x)
            if (p.dark(x, y)) {
                b = {std::min(b[0], x), std::min(b[1], y), std::max(b[2], x), std::max(b[3], y)};
            }
    return b;
}

TEST_F(PdfTest, TheLayoutRulesAsPictures) {
    // Full blocks (code page 437's 0xDB) where the report puts them, found
    // in the pictures of the sheets at 2 pixels a point.
    const int dpi = 144;
    const auto px = [](double points) { return points * 2; };
    const std::string block = "\xdb";
    RenderOptions options{Charset::Cp437, "A4"};

    // One scale for every sheet, turned for a 200-column line: the block of
    // column 10 at the same place on both sheets, though the second has
    // only short lines.
    {
        SCOPED_TRACE("one scale, across");
        const std::string report = std::string(10, ' ') + block + std::string(188, '-') + "R\f" +
                                   std::string(10, ' ') + block;
        const Pdf pdf = render(dir, report, options);
        ASSERT_EQ(pdf.pages.size(), 2u);
        const double turned = (842.0 - 2 * kMargin) / (200 * C10);
        for (int page = 1; page <= 2; ++page) {
            const Picture p = picture(dir, pdf.path, dpi, page);
            EXPECT_GT(p.width, p.height) << "sheet " << page << " upright";
            const auto b = inkBounds(p, 0, 0, p.width, int(px(kMargin + 12)));
            EXPECT_NEAR(b[0], px(kMargin + 10 * C10 * turned), 1.5) << "sheet " << page;
            // The block's cell, at the report's scale.
            const auto cell = inkBounds(p, b[0], 0, int(px(kMargin + 11 * C10 * turned)) - 1,
                                        int(px(kMargin + 12)));
            EXPECT_NEAR(cell[2] - cell[0] + 1, px(C10 * turned), 1.5) << "sheet " << page;
            // The line's right end within the sheet's margin.
            if (page == 1) {
                EXPECT_NEAR(inkBounds(p, 0, 0, p.width, int(px(kMargin + 12)))[2],
                            px(842 - kMargin), 2.5);
            }
        }
    }
    // Full size when the form fits: an 11-inch form on Letter and a
    // 136-column one on US fan-fold (as fed, across): blocks at the first
    // and last line and column exactly their lines and columns apart.
    struct FitCase {
        const char *media;
        int lines, columns;
        bool across;
    };
    for (const FitCase &c :
         {FitCase{"Letter", 66, 80, false}, FitCase{"FanFoldUS", 66, 136, true}}) {
        SCOPED_TRACE(c.media);
        std::string report = block + "\r\n";
        for (int i = 2; i < c.lines; ++i)
            report += "\r\n";
        report += std::string(std::size_t(c.columns - 1), ' ') + block;
        options.media = c.media;
        const Pdf pdf = render(dir, report, options);
        ASSERT_EQ(pdf.pages.size(), 1u);
        const Picture p = picture(dir, pdf.path, dpi);
        EXPECT_EQ(p.width > p.height, c.across);
        const auto first = inkBounds(p, 0, 0, p.width, int(px(12 * 4)));
        const auto last = inkBounds(p, 0, p.height - int(px(12 * 4)), p.width, p.height);
        ASSERT_LE(first[0], first[2]);
        ASSERT_LE(last[0], last[2]);
        EXPECT_NEAR(last[0] - first[0], px((c.columns - 1) * C10), 1.5);
        EXPECT_NEAR(last[1] - first[1], px((c.lines - 1) * 12.0), 1.5);
    }
    // Short forms share a sheet: five 1-inch labels, one under another an
    // inch apart on the first sheet; two a sheet when so limited.
    for (const int forms : {0, 2}) {
        SCOPED_TRACE(forms);
        std::string labels;
        for (int i = 0; i < 5; ++i)
            labels += esc("C\x06") + block + "\f";
        options.media = "A4";
        options.formsPerSheet = forms;
        const Pdf pdf = render(dir, labels, options);
        ASSERT_EQ(int(pdf.pages.size()), forms == 0 ? 1 : 3);
        const Picture p = picture(dir, pdf.path, dpi);
        std::vector<int> tops;
        bool before = false;
        for (int y = 0; y < p.height; ++y) {
            const bool dark = inkBounds(p, 0, y, int(px(kMargin + C10)), y + 1)[0] <= px(kMargin);
            if (dark && !before)
                tops.push_back(y);
            before = dark;
        }
        ASSERT_EQ(int(tops.size()), forms == 0 ? 5 : 2);
        for (std::size_t i = 1; i < tops.size(); ++i)
            EXPECT_NEAR(tops[i] - tops[i - 1], px(72), 1.5);
    }
}

TEST_F(PdfTest, UnderlineIsDrawnUnderTheWholeRun) {
    const Pdf pdf = render(dir, "plain  " + esc("-1") + "under line" + esc("-0"), {});
    const int dpi = 144;
    const Picture p = picture(dir, pdf.path, dpi);
    const auto px = [&](double points) { return int(std::lround(points * dpi / 72.0)); };
    const int from = px(kMargin + 7 * C10), to = px(kMargin + 17 * C10);
    bool found = false;
    for (int y = px(kMargin + 8); y < px(kMargin + 14) && !found; ++y) {
        int run = 0;
        for (int x = from; x < to; ++x)
            run = p.dark(x, y) ? run + 1 : 0;
        found = run >= to - from - 2;
    }
    EXPECT_TRUE(found) << "no unbroken line under \"under line\"";
    // ...and none under the plain word.
    for (int y = px(kMargin + 10); y < px(kMargin + 14); ++y) {
        int dark = 0;
        for (int x = px(kMargin); x < px(kMargin + 5 * C10); ++x)
            dark += p.dark(x, y);
        EXPECT_LT(dark, px(5 * C10) / 2) << "row " << y;
    }
}

TEST_F(PdfTest, DoubleHeightAndScriptsChangeTheGlyphsHeightNotTheirCells) {
    const Pdf pdf = render(dir,
                           "normal " + esc("w1") + "tall" + esc("w0") + " " + esc("S0") + "sup" +
                               esc("T") + " " + esc("S1") + "sub" + esc("T"),
                           {});
    const Word *normal = find(pdf, "normal");
    const Word *tall = find(pdf, "tall");
    const Word *sup = find(pdf, "sup");
    const Word *sub = find(pdf, "sub");
    ASSERT_TRUE(normal && tall && sup && sub) << pdf.layout;
    const double height = normal->yMax - normal->yMin;
    EXPECT_NEAR(tall->yMax - tall->yMin, 2 * height, 0.05);
    EXPECT_NEAR(sup->yMax - sup->yMin, height * 2 / 3, 0.05);
    EXPECT_NEAR(sub->yMax - sub->yMin, height * 2 / 3, 0.05);
    // The glyph box (12 points from the line's top, kMargin here) scaled:
    // double height from the line's top, superscript in its upper two
    // thirds, subscript in its lower two thirds.
    const double above = normal->yMin - kMargin, below = normal->yMax - kMargin;
    EXPECT_NEAR(tall->yMin - kMargin, 2 * above, 0.05);
    EXPECT_NEAR(sup->yMin - kMargin, above * 2 / 3, 0.05);
    EXPECT_NEAR(sub->yMax - kMargin, 4 + below * 2 / 3, 0.05);
    // Each in the cells of its pitch.
    EXPECT_NEAR(tall->xMin, kMargin + 7 * C10, 0.01);
    EXPECT_NEAR(tall->xMax - tall->xMin, 4 * C10, 0.01);
    EXPECT_NEAR(sup->xMax - sup->xMin, 3 * C10, 0.01);
}

TEST_F(PdfTest, NoLineInksTheNextLinesBandAtAnySpacing) {
    // The delivery note's words at each spacing, on the third line of the
    // page: all their ink (accents and descenders too) lies within that
    // line's band, one line spacing from its top, and fills most of it; the
    // cells keep their width and the words read back.
    struct SpacingCase {
        const char *name;
        std::string spacing;
        Pins pins;
        double points; // the line spacing
    };
    const std::string words = "\xc9\xc7\xe7gjpq|\xc3 Concei\xe7\xe3o Endere\xe7o";
    const int dpi = 144;
    for (const SpacingCase &c : {
             SpacingCase{"6 lines per inch", "", Pins::TwentyFour, 12},
             SpacingCase{"8 lines per inch", esc("0"), Pins::TwentyFour, 9},
             SpacingCase{"ESC 3 20 (20/180 inch)", esc("3\x14"), Pins::TwentyFour, 8},
             SpacingCase{"ESC + 45 (1/8 inch)", esc("+\x2d"), Pins::TwentyFour, 9},
             SpacingCase{"9-pin ESC 3 27 (27/216 inch)", esc("3\x1b"), Pins::Nine, 9},
             SpacingCase{"9-pin ESC 3 20 (20/216 inch)", esc("3\x14"), Pins::Nine, 20 / 3.0},
         }) {
        SCOPED_TRACE(c.name);
        RenderOptions options;
        options.pins = c.pins;
        const Pdf pdf = render(dir, c.spacing + "\r\n\r\n" + words, options);
        const Word *word = find(pdf, "Concei\xc3\xa7\xc3\xa3o");
        ASSERT_NE(word, nullptr) << pdf.layout;
        EXPECT_NEAR(word->xMin, kMargin + 10 * C10, 0.01);
        EXPECT_NEAR(word->xMax - word->xMin, 9 * C10, 0.01);
        ASSERT_NE(find(pdf, "Endere\xc3\xa7o"), nullptr) << pdf.layout;
        const Picture p = picture(dir, pdf.path, dpi);
        const double top = kMargin + 2 * c.points;
        int highest = p.height, lowest = -1;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (p.dark(x, y)) {
                    highest = std::min(highest, y);
                    lowest = std::max(lowest, y);
                }
        const double px = dpi / 72.0;
        // Anti-aliasing: a pixel's edge either side.
        EXPECT_GE(highest, int(std::floor(top * px)) - 1) << "ink above the line's band";
        EXPECT_LT(lowest, int(std::ceil((top + c.points) * px)) + 1)
            << "ink in the next line's band";
        EXPECT_GE(lowest - highest, int(0.8 * c.points * px)) << "the glyphs fill the band";
    }
}

TEST_F(PdfTest, TheInvoiceLogoIsDrawnDotForDotInThePicture) {
    // The invoice form: a 24-dot logo of 180 columns at 180 per inch, one
    // dot a pixel at 180 dpi, from the paper corner a quarter inch in.
    const std::string report = readFile(kFixtures + "fatura-logo-1252.IMP");
    const Pdf pdf = render(dir, report, {});
    ASSERT_EQ(pdf.pages.size(), 1u);
    const Word *name = find(pdf, "ACME");
    ASSERT_NE(name, nullptr) << pdf.layout;
    EXPECT_NEAR(name->xMin, kMargin + 72 + C10, 0.01); // after the logo and a space
    const int dpi = 180;
    const Picture p = picture(dir, pdf.path, dpi);
    const std::size_t data = report.find("\x1b*") + 5;
    const int corner = int(std::lround(kMargin * dpi / 72.0));
    int dots = 0, wrong = 0;
    for (int column = 0; column < 180; ++column) {
        for (int row = 0; row < 24; ++row) {
            const auto byte =
                static_cast<unsigned char>(report[data + std::size_t(column * 3 + row / 8)]);
            const bool dot = byte & (0x80 >> (row % 8));
            dots += dot;
            wrong += dot != p.dark(corner + column, corner + row);
        }
    }
    EXPECT_GT(dots, 1000); // the fixture's logo
    EXPECT_LE(wrong, 180 * 24 / 100) << "pixels unlike the dots";
    // Nothing of the logo left of the corner or below its 24 rows.
    for (int y = corner; y < corner + 24; ++y)
        EXPECT_FALSE(p.dark(corner - 2, y));
    for (int x = corner; x < corner + 180; ++x)
        EXPECT_FALSE(p.dark(x, corner + 26)) << x;
}

// ESC ( B k m s v1 v2 c data at an inch from the paper's edge, then
// "after": modules of 3/180 inch, bars half an inch long.
std::string barCode(int type, const std::string &data, int flags) {
    return esc("$") + "\x3c" + std::string(1, '\0') + esc("(B") + char(6 + data.size()) + '\0' +
           char(type) + '\3' + '\0' + char(90) + '\0' + char(flags) + data + "after";
}

TEST_F(PdfTest, BarCodesAreReadBackByAScanner) {
    // The check digit: always for EAN and UPC, and Code 128's check symbol;
    // with flag bit 0 for Code 39 and Interleaved 2 of 5.
    struct BarCase {
        int type;
        std::string data;
        int flags;
        std::string scanned; // zbarimg's reading
        int modules;         // the head moves past them
    };
    for (const BarCase &c : {
             BarCase{0, "789123456789", 0, "EAN-13:7891234567895", 95},
             BarCase{1, "9638507", 0, "EAN-8:96385074", 67},
             BarCase{3, "03600029145", 0, "UPC-A:036000291452", 95},
             BarCase{5, "CODE-39", 0, "CODE-39:CODE-39", 9 * 16 - 1},
             BarCase{5, "ABC123", 1, "CODE-39:ABC123$", 9 * 16 - 1}, // 39 % 43: $
             BarCase{2, "123456", 0, "I2/5:123456", 4 + 6 * 9 + 5},
             BarCase{2, "12345", 1, "I2/5:123457", 4 + 6 * 9 + 5},
             BarCase{2, "1234", 1, "I2/5:012348", 4 + 6 * 9 + 5}, // a 0 makes pairs
             BarCase{6, "BQuorin 1", 0, "CODE-128:Quorin 1", 10 * 11 + 13},
             BarCase{6, "AHELLO", 0, "CODE-128:HELLO", 7 * 11 + 13},
             BarCase{6, "C123456", 0, "CODE-128:123456", 5 * 11 + 13},
             BarCase{8, "A12345B", 0, "Codabar:A12345B", 13 + 5 * 11 + 13 + 6},
         }) {
        SCOPED_TRACE(c.scanned);
        const Pdf pdf = render(dir, barCode(c.type, c.data, c.flags), {});
        const std::string base = dir.filePath("bars").toStdString();
        run("pdftoppm -gray -r 200 -x 0 -y 0 -W 1000 -H 250 -singlefile '" + pdf.path + "' '" +
            base + "'");
        EXPECT_EQ(run("zbarimg --quiet --nodbus -Supca.enable '" + base + ".pgm'"),
                  c.scanned + "\n");
        const Word *after = find(pdf, "after");
        ASSERT_NE(after, nullptr) << pdf.layout;
        EXPECT_NEAR(after->xMin, kMargin + 72 + c.modules * 3 * 72.0 / 180, 0.01);
    }
}

TEST_F(PdfTest, PostnetBarsAreReadBackFromThePicture) {
    // Tall and short bars 1/22 inch apart between two tall frame bars, five
    // a digit with two tall, the check digit last: read from the picture.
    static const std::map<std::string, char> kDigits = {
        {"11000", '0'}, {"00011", '1'}, {"00101", '2'}, {"00110", '3'}, {"01001", '4'},
        {"01010", '5'}, {"01100", '6'}, {"10001", '7'}, {"10010", '8'}, {"10100", '9'}};
    const std::string zip = "555511234"; // digits sum 31: check digit 9
    const Pdf pdf = render(dir, barCode(7, zip, 0), {});
    const int dpi = 220;
    const Picture p = picture(dir, pdf.path, dpi);
    const int top = int(std::lround(kMargin * dpi / 72.0));
    // Each bar: its columns' tallest dark run.
    std::vector<int> heights;
    bool inBar = false;
    for (int x = int(std::lround((kMargin + 72) * dpi / 72.0)) - 2; x < p.width; ++x) {
        int height = 0;
        for (int y = top - 2; y < top + dpi / 2 + 4; ++y)
            height += p.dark(x, y);
        if (height > 0 && !inBar)
            heights.push_back(height);
        else if (height > 0)
            heights.back() = std::max(heights.back(), height);
        inBar = height > 0;
        if (!inBar && heights.size() == 2 + 5 * (zip.size() + 1))
            break;
    }
    ASSERT_EQ(heights.size(), 2 + 5 * (zip.size() + 1));
    const int tall = heights.front();
    EXPECT_NEAR(tall, dpi / 2, 3); // half an inch
    std::string bits;
    for (const int h : heights) {
        EXPECT_TRUE(std::abs(h - tall) <= 3 || std::abs(h - tall * 2 / 5) <= 3) << h;
        bits += h > tall * 7 / 10 ? '1' : '0';
    }
    ASSERT_EQ(bits.front(), '1');
    ASSERT_EQ(bits.back(), '1');
    std::string digits;
    for (std::size_t i = 1; i + 5 < bits.size(); i += 5) {
        const auto digit = kDigits.find(bits.substr(i, 5));
        ASSERT_NE(digit, kDigits.end()) << bits;
        digits += digit->second;
    }
    EXPECT_EQ(digits, zip + "9");
    const Word *after = find(pdf, "after");
    ASSERT_NE(after, nullptr) << pdf.layout;
    // 1/44 inch in whole printer units.
    const double halfPitch = (kUnitsPerInch / 44) * 72.0 / kUnitsPerInch;
    EXPECT_NEAR(after->xMin, kMargin + 72 + (2 * (2 + 5 * 10) - 1) * halfPitch, 0.01);
}

TEST_F(PdfTest, AnUnwritableDeviceIsAnInOutError) {
    QFile readOnly(QString::fromStdString(kFixtures + "entrega-cp850.IMP"));
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_THROW(writePdf("x", {}, readOnly), EInOutError);
    QFile nowhere(dir.filePath("no/such/folder/x.pdf"));
    try {
        writePdf("x", {}, nowhere);
        ADD_FAILURE() << "no error for a missing folder";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.errorCode(), 2); // "File not found", as ENOENT
    }
    // A device not open yet is opened, written and closed.
    QBuffer buffer;
    writePdf("x", {}, buffer);
    EXPECT_FALSE(buffer.isOpen());
    EXPECT_TRUE(buffer.data().startsWith("%PDF-"));
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    try {
        writePdf("x", {}, full);
        ADD_FAILURE() << "no error for a full disk";
    } catch (const EInOutError &e) {
        EXPECT_EQ(e.errorCode(), 101);
    }
}

} // namespace

TEST_F(PdfTest, FontsAreCutDownToTheGlyphsDrawnAndTheTextStaysReadable) {
    // The suite's samples and a page of every face: each PDF small, read by
    // qpdf without a complaint, every font an embedded subset with its
    // ToUnicode map, and its text read back.
    struct SizeCase {
        const char *name;
        std::string report;
        Charset charset;
        std::size_t atMost; // bytes
        std::string text;
        int faces;
    };
    const std::string faces = "regular " + esc("E") + "bold " + esc("4") + "bold italic " +
                              esc("F") + "italic" + esc("5") + " S\xe3o Jos\xe9\r\n";
    for (const SizeCase &c :
         {SizeCase{"delivery note", readFile(kFixtures + "nota-entrega-cp850.IMP"), Charset::Cp850,
                   30 * 1024, "Endereço: Praça da Sé, 100", 1},
          SizeCase{"sales report", readFile(kFixtures + "vendas-1252.IMP"), Charset::Windows1252,
                   60 * 1024, "00040 Produto número 40", 2},
          SizeCase{"four faces", faces, Charset::Windows1252, 30 * 1024,
                   "regular bold bold italic italic São José", 4}}) {
        SCOPED_TRACE(c.name);
        const Pdf pdf = render(dir, c.report, {c.charset, "A4"}, "subset");
        const std::size_t size = readFile(pdf.path).size();
        EXPECT_LE(size, c.atMost);
        EXPECT_NE(pdf.layout.find(c.text), std::string::npos) << pdf.layout;
        const std::string check = run("qpdf --check '" + pdf.path + "'", true);
        EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
        EXPECT_EQ(check.find("WARNING"), std::string::npos) << check;
        // name, type (2 words), encoding, emb, sub, uni, object, generation
        std::istringstream fonts(run("pdffonts '" + pdf.path + "'"));
        std::string line;
        std::getline(fonts, line);
        std::getline(fonts, line);
        int count = 0;
        while (std::getline(fonts, line)) {
            std::istringstream fields(line);
            std::string name, type1, type2, encoding, emb, sub, uni;
            fields >> name >> type1 >> type2 >> encoding >> emb >> sub >> uni;
            EXPECT_TRUE(std::regex_match(name, std::regex("[A-Z]{6}\\+DejaVuSansMono.*"))) << line;
            EXPECT_EQ("yes yes yes", emb + ' ' + sub + ' ' + uni) << line;
            ++count;
        }
        EXPECT_EQ(c.faces, count);
    }
}
