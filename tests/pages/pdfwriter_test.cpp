// The PDF as written page by page (pdfdocumentwriter.h): the glyph of every
// character from the font's own table as Qt finds it, a file that the
// reader takes without a complaint with every page drawn, and pages that
// look as Qt's painter draws the same layout into Qt's PDF writer.
#include "pdftools.h"
#include "platform/pages/charset.h"
#include "platform/pages/pdfexport.h"
#include "platform/pages/reportdocument.h"
#include "platform/pages/textrun.h"
#include "platform/pages/truetypefont.h"
#include "platform/rtl/exceptions.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace quorin::pages;

using quorin::pagetest::kFixtures;
using quorin::pagetest::readFile;

namespace {

// Standard output and error of a shell command; fails the test when it fails.
std::string run(const std::string &command) {
    return quorin::pagetest::run(command, true);
}

std::string esc(const std::string &rest) {
    return "\x1b" + rest;
}

// Every character a report can print: ASCII, the four sets' upper halves,
// the international sets, box drawing and blocks; and one the font lacks.
std::u16string everyCharacter() {
    std::u16string all;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        all += c;
    for (Charset set : {Charset::Windows1252, Charset::Cp437, Charset::Cp850, Charset::Cp860})
        for (int b = 0x80; b <= 0xff; ++b)
            all += upperCharacter(set, static_cast<unsigned char>(b));
    for (int country = 0; country <= 64; ++country)
        for (unsigned char b : std::string("#$@[\\]^`{|}~"))
            all += internationalCharacter(country, b);
    for (char16_t c = 0x2500; c < 0x25a0; ++c)
        all += c;
    all += u'\u4e00';
    return all;
}

std::uint16_t u16(const std::string &bytes, std::size_t at) {
    return std::uint16_t((static_cast<unsigned char>(bytes[at]) << 8) |
                         static_cast<unsigned char>(bytes[at + 1]));
}

// The font with its format 12 subtables hidden (their records moved to a
// platform nobody reads), so that its format 4 subtable is the one read.
std::string withoutFormat12(std::string bytes) {
    const int tables = u16(bytes, 4);
    for (int i = 0; i < tables; ++i) {
        const std::size_t record = 12 + std::size_t(i) * 16;
        if (bytes.compare(record, 4, "cmap") != 0)
            continue;
        const std::size_t cmap =
            std::size_t(u16(bytes, record + 8)) << 16 | u16(bytes, record + 10);
        for (int k = 0; k < u16(bytes, cmap + 2); ++k) {
            const std::size_t entry = cmap + 4 + std::size_t(k) * 8;
            const std::size_t sub =
                cmap + (std::size_t(u16(bytes, entry + 4)) << 16 | u16(bytes, entry + 6));
            if (u16(bytes, sub) == 12)
                bytes[entry + 1] = 2; // platform 2: deprecated ISO, not read
        }
    }
    return bytes;
}

TEST(TrueTypeFontTest, EachCharacterHasTheGlyphQtFindsInEachFace) {
    const std::u16string all = everyCharacter();
    const QString text = QString::fromStdU16String(all);
    for (const char *file : kFaceFiles) {
        const std::string path = fontDirectory() + "/" + file;
        const std::string original = readFile(path);
        const QRawFont raw(QByteArray::fromStdString(original), 12);
        ASSERT_TRUE(raw.isValid());
        const QList<quint32> expected = raw.glyphIndexesForString(text);
        ASSERT_EQ(expected.size(), text.size());
        // Read from the format 12 subtable (the font's choice) and from the
        // format 4 one.
        for (const std::string &bytes : {original, withoutFormat12(original)}) {
            SCOPED_TRACE(std::string(file) + (&bytes == &original ? " format 12" : " format 4"));
            const TrueTypeFont font(bytes, path);
            int found = 0;
            for (std::size_t i = 0; i < all.size(); ++i) {
                EXPECT_EQ(font.glyphIndex(all[i]), expected[qsizetype(i)])
                    << "U+" << std::hex << int(all[i]);
                found += expected[qsizetype(i)] != 0;
            }
            EXPECT_GT(found, int(all.size()) - 8); // only the missing ones are 0
            // The ink that the glyph boxes are sized by.
            EXPECT_EQ(double(font.ascent()) / font.unitsPerEm(), kAscentEm);
            EXPECT_EQ(double(-font.descent()) / font.unitsPerEm(), kDescentEm);
            EXPECT_EQ(font.glyphIndex(U'\u4e00'), 0);
            EXPECT_EQ(font.glyphIndex(U'\U0001F600'), 0);
            EXPECT_NEAR(font.advance(),
                        raw.advancesForGlyphIndexes({font.glyphIndex(U'M')})[0].x() *
                            font.unitsPerEm() / 12,
                        1.0);
        }
    }
}

TEST(TrueTypeFontTest, AFileThatIsNoFontIsAnOpenError) {
    for (const std::string &bytes :
         {std::string(), std::string(64, '\0'),
          readFile(fontDirectory() + "/" + kFaceFiles[0]).substr(0, 300)})
        EXPECT_THROW(TrueTypeFont(bytes, "broken.ttf"), quorin::EFOpenError);
}

// The cases drawn both ways: every look, several pages, the samples.
struct Report {
    const char *name;
    std::string bytes;
    Charset charset = Charset::Windows1252;
};

std::string repeat(const std::string &piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

std::vector<Report> reports() {
    return {
        {"looks", "plain " + esc("E") + "bold" + esc("F") + " " + esc("4") + "italic " + esc("E") +
                      "both" + esc("5") + esc("F") + " " + esc("-1") + "under line" + esc("-0") +
                      "\r\n" + esc("W1") + "WIDE" + esc("W0") + " \x0f" +
                      "condensed condensed\x12 " + esc("G") + "double" + esc("H") + " " + esc("M") +
                      "twelve " + esc("g") + "fifteen\r\n" + "over\r____ struck\r\n"},
        {"pages", "first page\fsecond\r\n" + std::string(200, '=') + "\fthird page of the report"},
        {"sales", readFile(kFixtures + "vendas-1252.IMP")},
        {"delivery", readFile(kFixtures + "entrega-cp850.IMP"), Charset::Cp850},
        {"images and heights",
         "x" + esc("*") + std::string("\x27\x30\0", 3) + repeat("\xf0\x0f\xff", 48) + "after " +
             esc("w1") + "tall" + esc("w0") + " " + esc("S0") + "sup" + esc("S1") + "sub" +
             esc("T") + "\r\n" + esc(".") + std::string("\x01\x14\x14\x02\x40\0", 6) +
             "\xf8\xf0\xf8\x0f" + "raster"},
    };
}

// The same pages painted by Qt's painter into Qt's PDF writer.
void writeWithQt(const std::string &bytes, Charset charset, const QString &path) {
    const ReportDocument document(bytes, {charset, "A4"});
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(document.pageSize(), QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < document.pageCount(); ++i) {
        if (i > 0)
            writer.newPage();
        document.paintPage(painter, i);
    }
}

int pageCount(const std::string &pdf) {
    const std::string info = run("pdfinfo '" + pdf + "'");
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// Grey pictures of every page (pdftoppm -gray, binary PGM), one string each.
std::vector<std::string> pictures(const QTemporaryDir &dir, const std::string &pdf,
                                  const std::string &name, int dpi) {
    const std::string base = dir.filePath(QString::fromStdString(name)).toStdString();
    const std::string messages =
        run("pdftoppm -gray -r " + std::to_string(dpi) + " '" + pdf + "' '" + base + "'");
    EXPECT_EQ(messages, "") << pdf;
    std::vector<std::string> pages;
    for (int page = 1;
         QFile::exists(QString::fromStdString(base + "-" + std::to_string(page) + ".pgm")); ++page)
        pages.push_back(readFile(base + "-" + std::to_string(page) + ".pgm"));
    return pages;
}

// A PGM picture's pixels.
struct Grey {
    int width = 0, height = 0;
    std::string pixels;
    int at(int x, int y) const {
        return static_cast<unsigned char>(
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]);
    }
    // No pixel of `other` around x, y within a quarter of the grey range.
    bool farFrom(const Grey &other, int x, int y) const {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (std::abs(at(x, y) - other.at(x + dx, y + dy)) <= 64)
                    return false;
        return true;
    }
};

Grey grey(const std::string &pgm) {
    Grey g;
    std::istringstream header(pgm);
    std::string magic;
    int max = 0;
    header >> magic >> g.width >> g.height >> max;
    EXPECT_EQ(magic, "P5");
    g.pixels = pgm.substr(std::size_t(header.tellg()) + 1);
    EXPECT_EQ(g.pixels.size(), std::size_t(g.width) * std::size_t(g.height));
    return g;
}

TEST(PdfDocumentWriterTest, TheFileIsReadWithoutComplaintAndEveryPageIsDrawn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Report &r : reports()) {
        SCOPED_TRACE(r.name);
        const std::string path = dir.filePath(QString(r.name) + ".pdf").toStdString();
        QFile file(QString::fromStdString(path));
        writePdf(r.bytes, {r.charset, "A4"}, file);
        const ReportDocument document(r.bytes, {r.charset, "A4"});
        const std::string info = run("pdfinfo '" + path + "'");
        EXPECT_EQ(info.find("rror"), std::string::npos) << info;
        EXPECT_EQ(pageCount(path), document.pageCount());
        EXPECT_EQ(int(pictures(dir, path, r.name, 10).size()), document.pageCount());
        // The fonts are those the pages use, each embedded with its map back
        // to Unicode.
        const std::string fonts = run("pdffonts '" + path + "'");
        std::istringstream rows(fonts);
        std::string row;
        int faces = 0;
        while (std::getline(rows, row)) {
            std::istringstream fields(row);
            std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
            // A subset's name: six capitals and "+" before the face's.
            if (f.size() < 8 || !std::regex_match(f[0], std::regex("[A-Z]{6}\\+DejaVuSansMono.*")))
                continue;
            ++faces;
            EXPECT_EQ(f[f.size() - 6], "Identity-H") << row;
            EXPECT_EQ(f[f.size() - 5], "yes") << "not embedded: " << row;
            EXPECT_EQ(f[f.size() - 3], "yes") << "no Unicode map: " << row;
        }
        EXPECT_GE(faces, 1) << fonts;
        EXPECT_EQ(fonts.find("rror"), std::string::npos) << fonts;
    }
}

TEST(PdfDocumentWriterTest, PagesLookAsQtsPainterDrawsThemIntoQtsPdfWriter) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const int dpi = 100;
    for (const Report &r : reports()) {
        SCOPED_TRACE(r.name);
        const std::string direct = dir.filePath(QString(r.name) + "-direct.pdf").toStdString();
        const std::string qt = dir.filePath(QString(r.name) + "-qt.pdf").toStdString();
        QFile file(QString::fromStdString(direct));
        writePdf(r.bytes, {r.charset, "A4"}, file);
        writeWithQt(r.bytes, r.charset, QString::fromStdString(qt));
        const std::vector<std::string> a = pictures(dir, direct, std::string(r.name) + "-a", dpi);
        const std::vector<std::string> b = pictures(dir, qt, std::string(r.name) + "-b", dpi);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t page = 0; page < a.size(); ++page) {
            ASSERT_EQ(a[page].size(), b[page].size());
            // Compared as ink in squares of 12 pixels: the two are drawn by
            // different rasterizers, whose edges of a thin stroke may fall a
            // pixel apart, but a glyph, a stroke or an underline out of place
            // changes a square's ink by much more than a few pixels' worth.
            const Grey pa = grey(a[page]), pb = grey(b[page]);
            ASSERT_EQ(pa.width, pb.width);
            constexpr int kSquare = 12;
            const int across = pa.width / kSquare + 1;
            std::vector<int> ink(std::size_t(across * (pa.height / kSquare + 1)));
            std::size_t inked = 0;
            for (int y = 0; y < pa.height; ++y) {
                for (int x = 0; x < pa.width; ++x) {
                    inked += pb.at(x, y) < 192;
                    ink[std::size_t((y / kSquare) * across + x / kSquare)] +=
                        pb.at(x, y) - pa.at(x, y);
                }
            }
            EXPECT_GT(inked, 5u) << "page " << page << " is blank";
            const auto worst = std::max_element(
                ink.begin(), ink.end(), [](int l, int r) { return std::abs(l) < std::abs(r); });
            const auto at = int(worst - ink.begin());
            EXPECT_LE(std::abs(*worst), 6 * 255)
                << "page " << page << ": the square at " << at % across * kSquare << ","
                << at / across * kSquare << " differs by " << *worst / 255 << " pixels of ink";
        }
    }
}

} // namespace
