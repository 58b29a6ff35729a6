// EscpInterpreter: a report's bytes read as an Epson-compatible 24-pin
// dot-matrix printer reads them (ESC/P), giving each printed character its
// cell on the page. No window, no font: the painter (pagepainter.h) draws
// the cells.
//
// Lengths are printer units of 1/3600 inch, in which every pitch and line
// spacing below is a whole number. x runs from the paper's left edge, y from
// the top of form; a character's cell is `width` wide and its line's top is
// at y (the glyph hangs below it, as from a print head).
//
// Pages are laid out one at a time from a PageStart (a byte offset and the
// printer's state there): one pass over the report gives every page's start,
// and any page can then be laid out again alone, so nothing but those starts
// is kept per page.
//
// The commands, as the printer obeys them (n is the next byte):
//   ESC @            reset: every setting below to its default (position kept)
//   ESC P, ESC M, ESC g   10, 12, 15 characters per inch (default 10)
//   SI, ESC SI       condensed (17.14 cpi from 10, 20 cpi from 12, none at 15)
//   DC2              condensed off
//   ESC ! n          master select: bit 0 12 cpi (else 10), bit 2 condensed,
//                    3 bold, 4 double-strike, 5 expanded, 6 italic, 7 underline
//   ESC W n          expanded (double width) on for n = 1/'1', off for 0/'0';
//                    off also ends SO
//   SO, ESC SO       expanded to the end of the line (LF, VT, FF), or DC4
//   DC4              ends SO
//   ESC E / ESC F    bold on / off
//   ESC G / ESC H    double-strike on / off (drawn as bold)
//   ESC - n          underline on for n = 1, 2, '1', '2'; off for 0/'0'
//   ESC 4 / ESC 5    italic on / off
//   ESC 0, ESC 1, ESC 2   line spacing 1/8, 7/72, 1/6 inch (default 1/6)
//   ESC 3 n, ESC + n, ESC A n   line spacing n/180, n/360, n/60 inch
//   ESC J n          feed n/180 inch now, once (the column is kept)
//   ESC C n          page length n lines of the current spacing (1-127)
//   ESC C NUL n      page length n inches (1-22); by default 11 inches
//   FF               to the top of the next page, at the left margin
//   CR               back to the left margin (what follows overprints)
//   LF, VT           next line, at the left margin; past the page length the
//                    next page's top
//   HT               to the next tab stop right of the position (none: no
//                    move); every 8 cells of the current pitch unless ESC D
//                    n1 n2 ... NUL set stops (columns of the pitch then,
//                    from the left margin; ESC D NUL clears them)
//   BS               one cell back, not past the left margin
//   ESC l n, ESC Q n left margin at column n, right margin after column n, in
//                    the current pitch, within the 136-column carriage (13.6
//                    inches); a position left of a new left margin moves to
//                    it. A character that would pass a right margin set by
//                    ESC Q goes to the next line first; without ESC Q a line
//                    is never wrapped, however long.
//   ESC $ nL nH      to (nL + 256 nH)/60 inch from the left margin
//   ESC \ nL nH      (nL + 256 nH, signed)/180 inch right or left
//   ESC t n          character table: n = 0/'0' the italic table (bytes
//                    0xA0-0xFF print as italic 0x20-0x7F, 0x80-0x9F are
//                    ignored); any other n the report's character set
//                    (charset.h), the default
//   ESC ( t ...      table assignments: skipped, the set stays the report's
//   ESC R n          international character set (charset.h)
// Every other ESC sequence is skipped with its parameter bytes
// (escapeLength() in the .cpp holds their table), so no parameter byte is
// ever printed. Other control bytes (NUL, BEL, DC1, DC3, CAN, DEL, ...) are
// ignored. A sequence cut off by the end of the report is dropped.
//
// Bounded: a page ends only at FF, at a feed past the page length, or at a
// right-margin wrap, and each of those consumes a byte or prints one, so a
// report of N bytes has at most N + 1 pages.
#pragma once

#include "platform/pages/charset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorin::pages {

inline constexpr int kUnitsPerInch = 3600;
// The carriage: 136 columns at 10 cpi.
inline constexpr int kCarriageWidth = 136 * kUnitsPerInch / 10;
// The height of a character's glyph box (24 pins at 1/180 inch: 1/6 inch
// with the space under it), whatever the line spacing.
inline constexpr int kGlyphHeight = kUnitsPerInch / 6;

// What the printer holds between bytes. Plain data: copied as a page start.
struct PrinterState {
    std::int64_t x = 0; // from the paper's left edge
    int y = 0;          // from the top of form
    std::uint8_t pitch = 10;
    bool condensed = false;
    bool expanded = false;     // ESC W
    bool expandedLine = false; // SO, to the line end
    bool bold = false;
    bool doubleStrike = false;
    bool underline = false;
    bool italic = false;
    bool italicTable = false;
    std::uint8_t country = 0;
    int lineSpacing = kUnitsPerInch / 6;
    int pageLength = 11 * kUnitsPerInch;
    int leftMargin = 0;
    int rightMargin = 0; // 0: none set, lines never wrap
    // -1: a stop every 8 cells; else the first tabCount of tabs, offsets
    // from the left margin in increasing order.
    std::int8_t tabCount = -1;
    std::array<int, 32> tabs{};

    // The cell of one character of the current pitch, condensed, without
    // expansion; and with it.
    int pitchWidth() const;
    int cellWidth() const;
};

// One printed character in its cell.
struct PlacedCharacter {
    std::int64_t x = 0; // the cell's left edge
    int y = 0;          // the line's top
    int width = 0;      // the cell's width
    char16_t character = u' ';
    bool bold = false; // bold or double-strike
    bool italic = false;
    bool underline = false;
};

// Receives the characters of a page in the order they are printed.
class CharacterSink {
public:
    virtual ~CharacterSink() = default;
    virtual void place(const PlacedCharacter &character) = 0;
};

// Where a page starts: the offset of its first byte and the state there.
struct PageStart {
    std::size_t offset = 0;
    PrinterState state;
};

// How a page ended.
struct PageEnd {
    PageStart next;          // the next page's start (the end of the report
                             // when endOfInput)
    bool endOfInput = false; // the report ended on this page, with no break
    bool marked = false;     // a visible character (not a plain space) was placed
    std::int64_t right = 0;  // the right edge of the rightmost marked cell
    int pageLength = 0;      // the page length this page was laid out with
};

class EscpInterpreter {
public:
    // `bytes` must outlive the interpreter.
    EscpInterpreter(std::string_view bytes, Charset charset);

    // Lays out the page that starts at `start`, giving each printed character
    // (spaces too) to `sink` when there is one.
    PageEnd layOutPage(const PageStart &start, CharacterSink *sink) const;

    std::size_t size() const { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    Charset m_charset;
};

} // namespace quorin::pages
