/*
 * Draws runs of characters and dot rectangles through a QPainter. The four faces live in one
 * object shared by the whole process; the constructor has them loaded before anything is drawn,
 * and glyphFor() fills their glyph tables as characters first appear. A run is laid out at the
 * fixed font size, and the painter's transform then brings it to its place, cell width and glyph
 * height. The painter is held by reference and restored in the destructor, so it must outlive this
 * object.
 */
#include "pagepainter.h"

#include "platform/pages/facefile.h"
#include "platform/rtl/exceptions.h"

#include <QByteArray>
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

quint32 glyphFor(std::size_t face, char16_t character) {
    Faces &f = faces();
    quint32 &glyph = f.glyphs[face][character];
    if (glyph == 0) {
        const QChar c(character);
        quint32 index = 0;
        int count = 1;
        if (!f.raw[face].glyphIndexesForChars(&c, 1, &index, &count) || count != 1)
            index = 0;
        // The top bit keeps a looked-up glyph 0 apart from an empty entry: it is stored as
        // 0x80000000, and the mask below gives back 0.
        glyph = index | 0x80000000u; // looked up
    }
    return glyph & 0x7fffffffu;
}

} // namespace

void PagePainter::loadFonts() {
    static std::once_flag once;
    // These outlive the one loading attempt: a failure is remembered, and later calls throw it
    // again without another try.
    static std::string failure, failureDetail;
    std::call_once(once, [] {
        Faces &f = faces();
        for (std::size_t i = 0; i < kFaceFiles.size(); ++i) {
            const FaceFile *file = nullptr;
            try {
                file = &FaceFile::of(i);
            } catch (const EFOpenError &e) {
                // The error is stored, not passed on, because an exception leaving call_once would
                // make the next call load everything again.
                failure = e.message();
                failureDetail = e.detail();
                return;
            }
            // The bytes stay loaded for the whole process.
            const int id = QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(file->bytes().data(), qsizetype(file->bytes().size())));
            const QStringList families = QFontDatabase::applicationFontFamilies(id);
            if (id < 0 || families.isEmpty()) {
                failure = "Cannot open file " + file->path();
                failureDetail = file->path() + ": Qt's font database does not take it";
                return;
            }
            // Each file overwrites the family, so the last one names all four fonts below; this
            // relies on the files sharing one family name.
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
                // Without merging, a character the face lacks is not taken from another font,
                // whose advance could differ.
                font.setStyleStrategy(QFont::StyleStrategy(QFont::NoFontMerging));
                const std::size_t face = std::size_t(bold * 2 + italic);
                f.fonts[face] = font;
                f.raw[face] = QRawFont::fromFont(font);
                // One entry for each char16_t value, so glyphFor() can index without a range
                // check.
                f.glyphs[face].assign(65536, 0);
            }
        }
        // Measured on the regular face and used for all four, which relies on the family being
        // fixed pitch with equal advances.
        f.advance = QFontMetricsF(f.fonts[0]).horizontalAdvance(QLatin1Char('M'));
    });
    if (!failure.empty())
        throw EFOpenError(failure, failureDetail);
}

PagePainter::PagePainter(QPainter &painter) : m_painter(painter) {
    loadFonts();
    m_painter.save();
    m_painter.setPen(Qt::black);
}

PagePainter::~PagePainter() {
    // Runs before restore(), so that anything still drawn gets the black pen, and in this
    // destructor, while drawRun() and drawDots() still resolve to this class.
    finish();
    m_painter.restore();
}

void PagePainter::drawRun(const TextRun &r) {
    // The glyphs are placed by hand, one advance apart: no text layout.
    const Faces &f = faces();
    const std::size_t face = faceIndex(r.bold, r.italic);
    const auto size = qsizetype(r.text.size());
    m_glyphs.resize(size);
    m_positions.resize(size);
    for (qsizetype i = 0; i < size; ++i) {
        m_glyphs[i] = glyphFor(face, r.text[std::size_t(i)]);
        m_positions[i] = QPointF(double(i) * f.advance, 0);
    }
    QGlyphRun run;
    run.setRawFont(f.raw[face]);
    run.setGlyphIndexes(m_glyphs);
    run.setPositions(m_positions);
    run.setUnderline(r.underline);
    const double cell = r.width * kPointsPerUnit;
    const QTransform before = m_painter.worldTransform();
    m_painter.translate(double(r.x) * kPointsPerUnit, r.y * kPointsPerUnit + baselineOf(r));
    // The translation comes first, so it is in points and unaffected by this scale. Glyph i sits
    // at i * advance, which becomes i * cell: with an advance of 72 and a cell of 7.2 points the
    // factor is 0.1, and glyph 3 lands at 21.6.
    m_painter.scale(cell / f.advance, glyphPoints(r) / kFontPixels);
    m_painter.drawGlyphRun(QPointF(0, 0), run);
    // Put back, or the next run would be moved and scaled on top of this one.
    m_painter.setWorldTransform(before);
}

void PagePainter::drawDots(const PlacedDots &dots) {
    forEachDotRectangle(dots, [this](std::int64_t x, int y, std::int64_t width, int height) {
        // fillRect() draws no outline, so the pen does not widen the dots.
        m_painter.fillRect(QRectF(double(x) * kPointsPerUnit, y * kPointsPerUnit,
                                  double(width) * kPointsPerUnit, height * kPointsPerUnit),
                           Qt::black);
    });
}

} // namespace quorin::pages
