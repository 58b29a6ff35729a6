// PagePainter: draws the characters that the interpreter places
// (escpinterpreter.h) on a QPainter whose coordinates are points (1/72 inch),
// the printer's paper corner at 0,0, for the screen. The PDF writer
// (pdfdocumentwriter.h) draws the same runs in the same places.
//
// The font is DejaVu Sans Mono (regular, bold, oblique, bold oblique), loaded
// from its files (fontDirectory(), textrun.h), so that the pages never depend
// on which font the system would pick. Each character fills its cell
// exactly: the glyphs, as high as the character's glyph box (no taller than
// the print head or the line spacing, textrun.h), are scaled horizontally to
// the cell's width, so box-drawing characters in neighbouring cells touch,
// across and down.
// Consecutive cells of one line with the same look are drawn as one run of
// glyphs one cell apart, no text layout (textrun.h holds the runs and their
// geometry, which the PDF writer shares). Dots are filled black rectangles.
//
// Needs a QGuiApplication. Throws EFOpenError when a font file cannot be
// loaded.
#pragma once

#include "platform/pages/textrun.h"

#include <QList>
#include <QPointF>

class QPainter;

namespace quorin::pages {

class PagePainter : public RunBuilder {
public:
    explicit PagePainter(QPainter &painter);
    ~PagePainter() override;
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // Loads the four faces once; throws EFOpenError for a file that is
    // missing or not a font.
    static void loadFonts();

protected:
    void drawRun(const TextRun &run) override;
    void drawDots(const PlacedDots &dots) override;

private:
    QPainter &m_painter;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

} // namespace quorin::pages
