// PagePainter: draws the characters that the interpreter places
// (escpinterpreter.h) on a QPainter whose coordinates are points (1/72 inch),
// the printer's paper corner at 0,0. The PDF writer and the screen use it
// alike.
//
// The font is DejaVu Sans Mono (regular, bold, oblique, bold oblique), loaded
// from its files (fontDirectory()), so that the pages never depend on which
// font the system would pick. Each character fills its cell exactly: the
// glyphs, 12 points high (the height of a printer's characters), are scaled
// horizontally to the cell's width, so box-drawing characters in neighbouring
// cells touch, and rows 1/6 inch apart or closer overlap. Bold and
// double-strike use the bold face, italic the oblique; underline is the
// font's. Consecutive cells of one line with the same look are drawn as one
// text (a run of glyphs one cell apart, no text layout), so the PDF's text
// gives the lines back, in their places; spaces that end a run are left out
// unless underlined.
//
// Needs a QGuiApplication. Throws EFOpenError when a font file cannot be
// loaded.
#pragma once

#include "platform/pages/escpinterpreter.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <string>

class QPainter;

namespace quorin::pages {

class PagePainter : public CharacterSink {
public:
    explicit PagePainter(QPainter &painter);
    ~PagePainter() override;
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    void place(const PlacedCharacter &character) override;
    // Draws what is still pending; the destructor does too.
    void finish();

    // The folder of the font files (fonts-dejavu-core).
    static std::string fontDirectory();
    // Loads the four faces once; throws EFOpenError for a file that is
    // missing or not a font.
    static void loadFonts();

private:
    void drawRun();

    QPainter &m_painter;
    PlacedCharacter m_first; // the run's first cell and look
    std::int64_t m_next = 0; // where the run's next cell would start
    QString m_text;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

} // namespace quorin::pages
