/*
 * Draws report pages through the base painter but takes over underlined runs: the base draws the
 * glyphs with the underline switched off, then a black bar is filled in from the font's own
 * measures. Those measures are read once and shared by all painters; the constructor asks for them
 * so that an unreadable font fails before drawing starts.
 */
#include "screenpagepainter.h"

#include "platform/pages/facefile.h"
#include "platform/pages/truetypefont.h"
#include "platform/rtl/exceptions.h"

#include <QPainter>

#include <array>
#include <mutex>

namespace quorin {

namespace {

// The underline of each face, in ems below the baseline.
struct Underline {
    double top = 0;
    double thickness = 0;
};

// The failure is stored, not thrown inside call_once, which would leave the flag unset and read
// the files again. Each later call throws the same error.
const std::array<Underline, 4> &underlines() {
    static std::array<Underline, 4> lines;
    static std::string failure, failureDetail;
    static std::once_flag once;
    std::call_once(once, [] {
        for (std::size_t i = 0; i < pages::kFaceFiles.size(); ++i) {
            try {
                const pages::TrueTypeFont &font = pages::FaceFile::of(i).font();
                const double unit = 1.0 / font.unitsPerEm();
                // Fonts measure upwards and the painter downwards, hence the minus: -200 of 1000
                // units gives 0.2, or 2 points below the baseline at 10 points.
                lines[i] = {-font.underlinePosition() * unit, font.underlineThickness() * unit};
            } catch (const EFOpenError &e) {
                failure = e.message();
                failureDetail = e.detail();
                return;
            }
        }
    });
    if (!failure.empty())
        throw EFOpenError(failure, failureDetail);
    return lines;
}

} // namespace

ScreenPagePainter::ScreenPagePainter(QPainter &painter)
    : pages::PagePainter(painter), m_painter(painter) {
    underlines();
}

ScreenPagePainter::~ScreenPagePainter() {
    // The last run, while this painter's drawRun() is still the one called.
    finish();
}

void ScreenPagePainter::drawRun(const pages::TextRun &run) {
    if (!run.underline) {
        pages::PagePainter::drawRun(run);
        return;
    }
    pages::TextRun glyphs = run;
    glyphs.underline = false;
    pages::PagePainter::drawRun(glyphs);
    const Underline line = underlines()[pages::faceIndex(run.bold, run.italic)];
    const double cell = run.width * pages::kPointsPerUnit;
    const double baseline = run.y * pages::kPointsPerUnit + pages::baselineOf(run);
    const double em = pages::glyphPoints(run);
    m_painter.fillRect(QRectF(double(run.x) * pages::kPointsPerUnit, baseline + line.top * em,
                              cell * double(run.text.size()), line.thickness * em),
                       Qt::black);
}

} // namespace quorin
