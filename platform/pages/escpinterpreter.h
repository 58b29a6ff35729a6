// EscpInterpreter: a report's bytes read as an Epson-compatible 9- or
// 24-pin dot-matrix printer reads them (ESC/P, and the ESC/P2 commands of
// 24-pin printers), giving each printed character its cell on the page and
// each bit image its dots. No window, no font: the painter (pagepainter.h)
// draws them.
//
// Lengths are printer units of 1/10800 inch, in which every pitch, line
// spacing and dot pitch below is a whole number (1/216 inch of a 9-pin
// printer's feeds included). x runs from the paper's left edge, y from the
// top of form; a character's cell is `width` wide and its line's top is at
// y (the glyph hangs below it, as from a print head).
//
// A character's glyph box (PlacedCharacter::height): the height its ink
// takes, accents and descenders included, from the line's top down: the
// line spacing in effect, so that no line's ink reaches the next line, but
// no taller than kGlyphHeight (1/6 inch, a printer's character box at its
// default spacing) and no smaller than half of it (lines closer than that
// overprint, as on the printer).
//
// The printer model (Pins): 24-pin by default. What differs on a 9-pin
// printer is marked [9] below.
//
// Pages are laid out one at a time from a PageStart (a byte offset and the
// printer's state there): one pass over the report gives every page's start,
// and any page can then be laid out again alone, so nothing but those starts
// is kept per page.
//
// The commands, as the printer obeys them (n is the next byte):
//   ESC @            reset: every setting below to its default, the position
//                    kept; at the start of a line (the head at the left
//                    margin) the head goes to the new left margin at once
//   ESC P, ESC M, ESC g   10, 12, 15 characters per inch (default 10)
//   SI, ESC SI       condensed (17.14 cpi from 10, 20 cpi from 12, none at 15)
//   DC2              condensed off
//   ESC ! n          master select: bit 0 12 cpi (else 10), bit 2 condensed,
//                    3 bold, 4 double-strike, 5 expanded, 6 italic, 7 underline
//   ESC W n          expanded (double width) on for n = 1/'1', off for 0/'0';
//                    off also ends SO
//   SO, ESC SO       expanded to the end of the line (LF, VT, FF), or DC4
//   DC4              ends SO
//   ESC w n          double height on for n = 1/'1', off for 0/'0': the
//                    glyphs twice as tall, hanging from the line's top; the
//                    cell's width and the line spacing unchanged
//   ESC S n, ESC T   superscript (n = 0/'0') or subscript (1/'1') glyphs, two
//                    thirds high, in the upper or lower part of the glyph
//                    box; ESC T ends them
//   ESC E / ESC F    bold on / off
//   ESC G / ESC H    double-strike on / off (drawn as bold)
//   ESC - n          underline on for n = 1, 2, '1', '2'; off for 0/'0'
//   ESC 4 / ESC 5    italic on / off
//   ESC SP n         n units of space after each character (doubled when
//                    expanded): 1/180 inch, [9] 1/120 inch
//   ESC 0, ESC 1, ESC 2   line spacing 1/8, 7/72, 1/6 inch (default 1/6)
//   ESC 3 n          line spacing n/180 inch, [9] n/216 inch
//   ESC A n          line spacing n/60 inch, [9] n/72 inch
//   ESC + n          line spacing n/360 inch
//   ESC J n          feed n/180 inch now, once (the column is kept),
//                    [9] n/216 inch
//   ESC j n          the same backwards (not above the top of form)
//   ESC C n          page length n lines of the current spacing (1-127)
//   ESC C NUL n      page length n inches (1-22); by default 11 inches.
//                    Either ends ESC N and the margins of ESC ( c.
//   ESC N n          skip over perforation: the last n lines (current
//                    spacing, 1-127) of each page stay blank: a feed that
//                    reaches them goes to the next page's top. ESC O ends it.
//   FF               to the top of the next page, at the left margin
//   CR               back to the left margin (what follows overprints)
//   LF               next line, at the left margin; past the page length
//                    (or into the skipped lines) the next page's top
//   ESC B n1 ... NUL vertical tab stops at lines n1 < n2 < ... (at most 16,
//                    of the current spacing, from the top of form);
//                    ESC B NUL clears them
//   VT               to the next vertical tab stop below the head, at the
//                    left margin; with stops but none below, the next
//                    page's top; with no stops, as LF
//   HT               to the next tab stop right of the position (none: no
//                    move); every 8 cells of the current pitch unless ESC D
//                    n1 n2 ... NUL set stops (columns of the pitch then,
//                    from the left margin; ESC D NUL clears them)
//   BS               one cell back, not past the left margin
//   ESC l n, ESC Q n left margin at column n, right margin after column n, in
//                    the current pitch, within the 136-column carriage (13.6
//                    inches). A new left margin given at the start of a line
//                    (the head at the old one) moves the head to it at once;
//                    given within a line, only a head left of it moves. A
//                    character that would pass a right margin set by ESC Q
//                    goes to the next line first; without ESC Q a line is
//                    never wrapped, however long.
//   ESC $ nL nH      to (nL + 256 nH)/60 inch (or units of ESC ( U) from the
//                    left margin
//   ESC \ nL nH      (nL + 256 nH, signed)/180 inch ([9] /120 inch; or units
//                    of ESC ( U) right or left
//   ESC t n          character table: n = 0/'0' the italic table (bytes
//                    0xA0-0xFF print as italic 0x20-0x7F, 0x80-0x9F are
//                    ignored); any other n the report's character set
//                    (charset.h), the default
//   ESC ( t ...      table assignments: skipped, the set stays the report's
//   ESC R n          international character set (charset.h)
// ESC/P2 (24-pin only; [9] skipped with their data):
//   ESC ( U 1 0 m    the unit of the commands below: m/3600 inch (default
//                    1/360 inch; ESC $ and ESC \ keep theirs until it is set)
//   ESC ( C 2 0 mL mH   page length m units (up to 22 inches)
//   ESC ( c 4 0 tL tH bL bH   page format: the top margin t and the bottom
//                    margin b units from the top of form: a page's first
//                    line at t, a feed reaching b goes to the next page
//   ESC ( V 2 0 mL mH   to m units below the top margin (ignored past the
//                    page's end or more than 179/360 inch up)
//   ESC ( v 2 0 mL mH   m units (signed) down, or up as far as 179/360 inch
//   ESC ( i ...      MicroWeave: no effect on the page
// Bit images, drawn as dots (PlacedDots) from the head's line top, each dot
// a pin wide (1/180 inch, [9] 1/72 inch) and at least its row high; the
// head then moves right by the image's width; columns past the carriage
// (or a right margin of ESC Q) are not drawn:
//   ESC K, L, Y, Z nL nH d...   nL + 256 nH columns of 8 dots (one byte,
//                    the top dot in bit 7) at 60, 120, 120, 240 per inch
//   ESC * m nL nH d...   m = 0-7: 8 dots at 60, 120, 120, 240, 80, 72, 90,
//                    144 per inch; 32, 33, 38, 39, 40: 24 dots (3 bytes a
//                    column, top first) 1/180 inch apart at 60, 120, 90, 180,
//                    360 per inch; 64, 65, 70, 71, 72, 73: 48 dots (6 bytes)
//                    1/360 inch apart at 60, 120, 90, 180, 360, 360 per
//                    inch; any other m: its data skipped, nothing drawn.
//                    The 8 dots of 8-dot modes are 1/60 inch apart, [9] 1/72.
//   ESC ^ m nL nH d...   9 dots (2 bytes a column: 8 dots, then the ninth in
//                    bit 7) at 60 (m = 0) or 120 (m = 1) per inch, rows as
//                    8-dot graphics
//   ESC . c v h m nL nH d...   raster: m rows of nL + 256 nH dots, v/3600
//                    inch apart down and h/3600 inch across; each row
//                    (nL + 256 nH + 7) / 8 bytes, the leftmost dot in bit
//                    7; c = 0 as they are, c = 1 run-length coded; any
//                    other c nothing (no data). The paper does not move.
//   ESC ( B n k m s v1 v2 c d...   a bar code of type k, modules m/180 inch
//                    wide (2-5; wide elements three modules), bars v/180
//                    inch long, from the line's top, drawn bar for bar:
//                    k = 0 EAN-13, 1 EAN-8, 3 UPC-A (their check digit
//                    computed), 2 Interleaved 2 of 5 (a 0 in front of an
//                    odd count of digits), 5 Code 39 (between *), 6 Code 128
//                    (the first byte of d picks code set A, B or C; C takes
//                    digits in pairs; its check symbol added), 8 Codabar
//                    (NW-7, d with its start and stop characters A-D); bit
//                    0 of c adds the check digit of Interleaved 2 of 5 (mod
//                    10, weights 3 and 1) and Code 39 (mod 43); 7 POSTNET:
//                    tall and short bars (two fifths) 1/22 inch apart
//                    between two tall frame bars, its check digit added.
//                    UPC-E, and data a type cannot encode: a box of the
//                    code's width (barCodeModules() in the .cpp) with every
//                    other module printed. The head moves past it; the
//                    space adjustment s is ignored; no digits are printed
//                    under it.
// Every other ESC sequence is skipped with its parameter bytes
// (escapeLength() in the .cpp holds their table), so no parameter byte is
// ever printed. Other control bytes (NUL, BEL, DC1, DC3, CAN, DEL, ...) are
// ignored. A sequence cut off by the end of the report is dropped.
//
// Bounded: a page ends only at FF, VT, a feed past the page's end, or at a
// right-margin wrap, and each of those consumes a byte or prints one, so a
// report of N bytes has at most N + 1 pages.
#pragma once

#include "platform/pages/charset.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorin::pages {

inline constexpr int kUnitsPerInch = 10800;
// The carriage: 136 columns at 10 cpi.
inline constexpr int kCarriageWidth = 136 * kUnitsPerInch / 10;
// The tallest glyph box (see above): 1/6 inch.
inline constexpr int kGlyphHeight = kUnitsPerInch / 6;

// The print head: 9 or 24 pins (see the units above).
enum class Pins : std::uint8_t { Nine = 9, TwentyFour = 24 };

// How a character's glyph is sized in its glyph box.
enum class GlyphSize : std::uint8_t { Normal, DoubleHeight, Superscript, Subscript };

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
    bool doubleHeight = false; // ESC w
    std::uint8_t script = 0;   // ESC S: 0 none, 1 superscript, 2 subscript
    std::uint8_t country = 0;
    int lineSpacing = kUnitsPerInch / 6;
    int pageLength = 11 * kUnitsPerInch;
    int topMargin = 0;    // ESC ( c: where a page's first line is
    int bottomMargin = 0; // ESC N, ESC ( c: where a page's lines end (0: its length)
    int leftMargin = 0;
    int rightMargin = 0;    // 0: none set, lines never wrap
    int characterSpace = 0; // ESC SP: after each character
    int unit = 0;           // ESC ( U; 0: not set
    // -1: a stop every 8 cells; else the first tabCount of tabs, offsets
    // from the left margin in increasing order.
    std::int8_t tabCount = -1;
    std::int8_t verticalTabCount = 0; // of verticalTabs, from the top of form
    std::array<int, 32> tabs{};
    std::array<int, 16> verticalTabs{};

    // The cell of one character of the current pitch, condensed, without
    // expansion; and with it.
    int pitchWidth() const;
    int cellWidth() const;
    // Where the lines of the page end: the bottom margin, else its length.
    int printableEnd() const { return bottomMargin > 0 ? bottomMargin : pageLength; }
};

// One printed character in its cell.
struct PlacedCharacter {
    std::int64_t x = 0; // the cell's left edge
    int y = 0;          // the line's top
    int width = 0;      // the cell's width
    int height = 0;     // the glyph box's height (see above), from y down
    char16_t character = u' ';
    bool bold = false; // bold or double-strike
    bool italic = false;
    bool underline = false;
    GlyphSize size = GlyphSize::Normal;
};

// Dots printed at once (a bit image, a raster, a bar code): `rows` rows of
// `columns` dots; dot (r, c) is printed when bit 7 - c % 8 of
// bits[r * stride + c / 8] is set, as a dotWidth x dotHeight rectangle whose
// top left corner is at x + c * columnPitch, y + r * rowPitch.
struct PlacedDots {
    std::int64_t x = 0;
    int y = 0;
    int columns = 0;
    int rows = 0;
    int columnPitch = 0;
    int rowPitch = 0;
    int dotWidth = 0;
    int dotHeight = 0;
    std::size_t stride = 0;
    const std::uint8_t *bits = nullptr; // valid during placeDots() only

    bool dot(int row, int column) const {
        return (bits[std::size_t(row) * stride + std::size_t(column) / 8] >> (7 - column % 8)) & 1;
    }
};

// Receives what is printed on a page, in the order it is printed.
class CharacterSink {
public:
    virtual ~CharacterSink() = default;
    virtual void place(const PlacedCharacter &character) = 0;
    // Dots; a sink that draws only text ignores them.
    virtual void placeDots(const PlacedDots &) {}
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
    bool marked = false;     // a visible character (not a plain space) or a
                             // dot was placed
    std::int64_t right = 0;  // the right edge of the rightmost marked cell or dot
    int pageLength = 0;      // the page length this page was laid out with
};

class EscpInterpreter {
public:
    // `bytes` must outlive the interpreter.
    EscpInterpreter(std::string_view bytes, Charset charset, Pins pins = Pins::TwentyFour);

    // Lays out the page that starts at `start`, giving each printed character
    // (spaces too) and each block of dots to `sink` when there is one.
    PageEnd layOutPage(const PageStart &start, CharacterSink *sink) const;

    std::size_t size() const { return m_bytes.size(); }

private:
    std::string_view m_bytes;
    Charset m_charset;
    Pins m_pins;
};

} // namespace quorin::pages
