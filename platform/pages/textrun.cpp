/*
 * Joins placed characters into runs and works out the glyph size and baseline that a run is drawn
 * with. place() extends the pending run or flushes it and starts another, and placeDots() flushes
 * first, so ink is drawn in the order it was placed. The last run stays pending until finish(),
 * which must therefore end each use.
 */
#include "textrun.h"

#include <utility>

namespace quorin::pages {

std::string fontDirectory() {
    return "/usr/share/fonts/truetype/dejavu";
}

std::size_t faceIndex(bool bold, bool italic) {
    return std::size_t((bold ? 2 : 0) + (italic ? 1 : 0));
}

namespace {

// The top of a run's glyph box below its line's top, and its height, in
// points.
std::pair<double, double> glyphBox(const TextRun &run) {
    const double box = run.height * kPointsPerUnit;
    switch (run.size) {
    case GlyphSize::DoubleHeight:
        return {0, 2 * box};
    case GlyphSize::Superscript:
        return {0, box * 2 / 3};
    case GlyphSize::Subscript:
        return {box / 3, box * 2 / 3};
    case GlyphSize::Normal:
        break;
    }
    return {0, box};
}

} // namespace

double glyphPoints(const TextRun &run) {
    return glyphBox(run).second / (kAscentEm + kDescentEm);
}

// For a 12 point box, a normal run has its baseline 12 * 1901 / 2384 = 9.57 points down; a
// subscript's box starts at 4 and is 8 high, so its baseline is at 10.38.
double baselineOf(const TextRun &run) {
    return glyphBox(run).first + glyphPoints(run) * kAscentEm;
}

void RunBuilder::placeDots(const PlacedDots &dots) {
    flush();
    drawDots(dots);
}

void RunBuilder::place(const PlacedCharacter &c) {
    const bool continues = !m_run.text.empty() && c.x == m_next && c.y == m_run.y &&
                           c.width == m_run.width && c.height == m_run.height &&
                           c.bold == m_run.bold && c.italic == m_run.italic &&
                           c.underline == m_run.underline && c.size == m_run.size;
    if (!continues) {
        flush();
        m_run.x = c.x;
        m_run.y = c.y;
        m_run.width = c.width;
        m_run.height = c.height;
        m_run.bold = c.bold;
        m_run.italic = c.italic;
        m_run.underline = c.underline;
        m_run.size = c.size;
    }
    m_run.text.push_back(c.character);
    m_next = c.x + c.width;
}

void RunBuilder::finish() {
    flush();
}

void RunBuilder::flush() {
    while (!m_run.underline && !m_run.text.empty() && m_run.text.back() == u' ')
        m_run.text.pop_back();
    if (!m_run.text.empty())
        drawRun(m_run);
    // Empty text is what marks that no run is pending; the other fields keep their old values, so
    // place() tests the text before comparing them.
    m_run.text.clear();
}

} // namespace quorin::pages
