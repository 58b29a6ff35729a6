// RunBuilder: gathers the characters that the interpreter places
// (escpinterpreter.h) into runs, the unit in which a page's text is drawn,
// and the geometry that every drawing of a run shares (the painter on a
// QPainter, pagepainter.h; the PDF writer, pdfdocumentwriter.h), so that the
// screen and the PDF put each glyph in the same place.
//
// A run: consecutive cells of one line with the same look (cell width, bold,
// italic, underline), each next cell starting where the previous one ends.
// Spaces that end a run (a line's padding) are left out: they show nothing,
// unless underlined. Dots (bit images) are drawn where they come, after the
// run before them: as rectangles, the touching dots of a row as one
// (forEachDotRectangle()).
//
// The glyphs: DejaVu Sans Mono, regular, bold, oblique, bold oblique (bold
// and double-strike use the bold face, italic the oblique), sized so that
// their ink, from the font's ascent to its descent, fills the run's glyph
// box (PlacedCharacter::height, escpinterpreter.h) and no more, and scaled
// horizontally so that each glyph's advance is the run's cell, whatever its
// height (glyphPoints(), baselineOf()). Double height doubles the box;
// superscript and subscript take the upper or lower two thirds of it.
// Underline is the font's (its position and thickness), under the whole
// run.
#pragma once

#include "platform/pages/escpinterpreter.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace quorin::pages {

inline constexpr double kPointsPerUnit = 72.0 / kUnitsPerInch;
// The ink of every face from its ascent (the highest accents) to its
// descent, in ems: DejaVu Sans Mono's 1901 and 483 of its 2048 units.
inline constexpr double kAscentEm = 1901.0 / 2048;
inline constexpr double kDescentEm = 483.0 / 2048;

// Calls f(x, y, width, height) (printer units) for each rectangle of ink of
// `dots`: in each row, dots that touch or overlap are one rectangle, and the
// same run of dots in rows that touch is one taller rectangle.
template <typename F>
void forEachDotRectangle(const PlacedDots &dots, F &&f) {
    const bool across = dots.columnPitch <= dots.dotWidth;
    const bool down = dots.rowPitch <= dots.dotHeight;
    struct Open {
        int first, last, row; // columns, and the row where it starts
    };
    std::vector<Open> open, next;
    const auto finishRun = [&](const Open &o, int endRow) {
        f(dots.x + std::int64_t(o.first) * dots.columnPitch, dots.y + o.row * dots.rowPitch,
          std::int64_t(o.last - o.first) * dots.columnPitch + dots.dotWidth,
          (endRow - 1 - o.row) * dots.rowPitch + dots.dotHeight);
    };
    for (int r = 0; r < dots.rows; ++r) {
        next.clear();
        std::size_t k = 0; // the open runs are in column order
        for (int c = 0; c < dots.columns;) {
            if (!dots.dot(r, c)) {
                ++c;
                continue;
            }
            int last = c;
            if (across)
                while (last + 1 < dots.columns && dots.dot(r, last + 1))
                    ++last;
            while (k < open.size() && open[k].first < c)
                finishRun(open[k++], r);
            if (down && k < open.size() && open[k].first == c && open[k].last == last)
                next.push_back(open[k++]);
            else
                next.push_back({c, last, r});
            c = last + 1;
        }
        while (k < open.size())
            finishRun(open[k++], r);
        open.swap(next);
    }
    for (const Open &o : open)
        finishRun(o, dots.rows);
}

// The folder of the font files: the upright faces come with
// fonts-dejavu-core, the oblique ones with fonts-dejavu-extra.
std::string fontDirectory();
// The face of a look: bold * 2 + italic, an index into kFaceFiles.
std::size_t faceIndex(bool bold, bool italic);
inline constexpr std::array<const char *, 4> kFaceFiles = {
    "DejaVuSansMono.ttf", "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-Bold.ttf",
    "DejaVuSansMono-BoldOblique.ttf"};

struct TextRun {
    std::int64_t x = 0; // the first cell's left edge, printer units
    int y = 0;          // the line's top
    int width = 0;      // each cell's width
    int height = 0;     // each cell's glyph box
    bool bold = false;
    bool italic = false;
    bool underline = false;
    GlyphSize size = GlyphSize::Normal;
    std::u16string text; // one character per cell
};

// The em of a run's glyphs, in points (before the page's scale): its glyph
// box of its size over the font's ink from ascent to descent.
double glyphPoints(const TextRun &run);
// The run's baseline below its line's top, in points.
double baselineOf(const TextRun &run);

class RunBuilder : public CharacterSink {
public:
    void place(const PlacedCharacter &character) override;
    void placeDots(const PlacedDots &dots) override;
    // Draws the run still pending.
    void finish();

protected:
    // A complete run, never empty.
    virtual void drawRun(const TextRun &run) = 0;
    virtual void drawDots(const PlacedDots &dots) = 0;

private:
    void flush();

    TextRun m_run;
    std::int64_t m_next = 0; // where the run's next cell would start
};

} // namespace quorin::pages
