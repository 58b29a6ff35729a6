#include "pagepainter.h"

#include "platform/rtl/exceptions.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <array>
#include <mutex>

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
    double advance = 0;         // of one character at kFontPixels
};

Faces &faces() {
    static Faces loaded;
    return loaded;
}

QFont &fontFor(bool bold, bool italic) {
    return faces().fonts[std::size_t((bold ? 2 : 0) + (italic ? 1 : 0))];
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
                f.fonts[std::size_t(bold * 2 + italic)] = font;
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
    if (c.character != u' ' || c.underline)
        m_marked = true;
}

void PagePainter::finish() {
    drawRun();
}

void PagePainter::drawRun() {
    if (m_marked) {
        QFont font = fontFor(m_first.bold, m_first.italic);
        font.setUnderline(m_first.underline);
        m_painter.setFont(font);
        const double cell = m_first.width * kPointsPerUnit;
        const QTransform before = m_painter.worldTransform();
        m_painter.translate(double(m_first.x) * kPointsPerUnit,
                            m_first.y * kPointsPerUnit + kBaseline);
        m_painter.scale(cell / faces().advance, kFontScale);
        m_painter.drawText(QPointF(0, 0), m_text);
        m_painter.setWorldTransform(before);
    }
    m_text.clear();
    m_marked = false;
}

} // namespace quorin::pages
