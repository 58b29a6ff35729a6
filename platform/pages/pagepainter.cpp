#include "pagepainter.h"

#include "platform/rtl/exceptions.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <mutex>
#include <vector>

namespace quorin::pages {

namespace {

// The faces are drawn at 120 pixels and scaled down by the painter: large
// enough that no hinting or rounding of a small size changes the advances.
constexpr int kFontPixels = 120;
constexpr double kGlyphPoints = 12.0;
constexpr double kFontScale = kGlyphPoints / kFontPixels;
// The baseline below the line's top: capitals fill the upper three quarters
// of the glyph box, descenders the rest.
constexpr double kBaseline = 9.5;
constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;

struct Faces {
    QString family;
    std::array<QFont, 4> fonts; // [bold * 2 + italic]
    std::array<QRawFont, 4> raw;
    // The glyph of each UTF-16 character in each face, looked up once
    // (0: not yet; the font's missing glyph is looked up as any other).
    std::array<std::vector<quint32>, 4> glyphs;
    double advance = 0; // of one character at kFontPixels
};

Faces &faces() {
    static Faces loaded;
    return loaded;
}

std::size_t faceIndex(bool bold, bool italic) {
    return std::size_t((bold ? 2 : 0) + (italic ? 1 : 0));
}

quint32 glyphFor(std::size_t face, char16_t character) {
    Faces &f = faces();
    quint32 &glyph = f.glyphs[face][character];
    if (glyph == 0) {
        const QChar c(character);
        quint32 index = 0;
        int count = 1;
        if (!f.raw[face].glyphIndexesForChars(&c, 1, &index, &count) || count != 1)
            index = 0;
        glyph = index | 0x80000000u; // looked up
    }
    return glyph & 0x7fffffffu;
}

} // namespace

std::string PagePainter::fontDirectory() {
    return "/usr/share/fonts/truetype/dejavu";
}

void PagePainter::loadFonts() {
    static std::once_flag once;
    static std::string failure;
    std::call_once(once, [] {
        Faces &f = faces();
        for (const char *file : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                 "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"}) {
            const std::string path = fontDirectory() + "/" + file;
            const int id = QFontDatabase::addApplicationFont(QString::fromStdString(path));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (id < 0 || families.isEmpty()) {
                failure = "Cannot open file " + path;
                return;
            }
            f.family = families.first();
        }
        for (int bold = 0; bold < 2; ++bold) {
            for (int italic = 0; italic < 2; ++italic) {
                QFont font(f.family);
                font.setPixelSize(kFontPixels);
                font.setWeight(bold ? QFont::Bold : QFont::Normal);
                font.setStyle(italic ? QFont::StyleOblique : QFont::StyleNormal);
                font.setHintingPreference(QFont::PreferNoHinting);
                font.setKerning(false);
                font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging));
                const std::size_t face = std::size_t(bold * 2 + italic);
                f.fonts[face] = font;
                f.raw[face] = QRawFont::fromFont(font);
                f.glyphs[face].assign(65536, 0);
            }
        }
        f.advance = QFontMetricsF(f.fonts[0]).horizontalAdvance(QLatin1Char('M'));
    });
    if (!failure.empty())
        throw EFOpenError(failure);
}

PagePainter::PagePainter(QPainter &painter) : m_painter(painter) {
    loadFonts();
    m_painter.save();
    m_painter.setPen(Qt::black);
}

PagePainter::~PagePainter() {
    finish();
    m_painter.restore();
}

void PagePainter::place(const PlacedCharacter &c) {
    const bool continues = !m_text.isEmpty() && c.x == m_next && c.y == m_first.y &&
                           c.width == m_first.width && c.bold == m_first.bold &&
                           c.italic == m_first.italic && c.underline == m_first.underline;
    if (!continues) {
        drawRun();
        m_first = c;
    }
    m_text.append(QChar(c.character));
    m_next = c.x + c.width;
}

void PagePainter::finish() {
    drawRun();
}

void PagePainter::drawRun() {
    // Spaces that end a run (a line's padding) are left out: they show
    // nothing, unless underlined.
    while (!m_first.underline && !m_text.isEmpty() && m_text.back() == u' ')
        m_text.chop(1);
    if (m_text.isEmpty())
        return;
    // The glyphs are placed by hand, one advance apart: no text layout.
    const Faces &f = faces();
    const std::size_t face = faceIndex(m_first.bold, m_first.italic);
    m_glyphs.resize(m_text.size());
    m_positions.resize(m_text.size());
    for (qsizetype i = 0; i < m_text.size(); ++i) {
        m_glyphs[i] = glyphFor(face, m_text[i].unicode());
        m_positions[i] = QPointF(double(i) * f.advance, 0);
    }
    QGlyphRun run;
    run.setRawFont(f.raw[face]);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    run.setUnderline(m_first.underline);
    const double cell = m_first.width * kPointsPerUnit;
    const QTransform before = m_painter.worldTransform();
    m_painter.translate(double(m_first.x) * kPointsPerUnit, m_first.y * kPointsPerUnit + kBaseline);
    m_painter.scale(cell / f.advance, kFontScale);
    m_painter.drawGlyphRun(QPointF(0, 0), run);
    m_painter.setWorldTransform(before);
    m_text.clear();
}

} // namespace quorin::pages
