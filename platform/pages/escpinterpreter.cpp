#include "escpinterpreter.h"

#include <algorithm>

namespace quorin::pages {

namespace {

constexpr unsigned char BS = 0x08, HT = 0x09, LF = 0x0A, VT = 0x0B, FF = 0x0C, CR = 0x0D, SO = 0x0E,
                        SI = 0x0F, DC2 = 0x12, DC4 = 0x14, ESC = 0x1B, DEL = 0x7F;

constexpr std::size_t kCut = std::string_view::npos;

// The parameter bytes of the ESC commands whose count is fixed; every
// command not named here and not in escapeLength() has none.
//   1: ESC SP (spacing), ! - / (channel) 3 + A I J N (skip perforation)
//      Q R S (super/subscript) U (direction) W a (justify) i j k l m p q r
//      s t w x, ESC EM (sheet feeder)
//   2: ESC $ ? (reassign graphics) \ c (spacing unit) e f (skip)
//   3: ESC : (copy ROM) X (pitch and point)
int fixedParameters(int command) {
    switch (command) {
    case ' ':
    case '!':
    case '%':
    case '+':
    case '-':
    case '/':
    case '3':
    case 'A':
    case 'I':
    case 'J':
    case 'N':
    case 'Q':
    case 'R':
    case 'S':
    case 'U':
    case 'W':
    case 'a':
    case 'i':
    case 'j':
    case 'k':
    case 'l':
    case 'm':
    case 'p':
    case 'q':
    case 'r':
    case 's':
    case 't':
    case 'w':
    case 'x':
    case 0x19:
        return 1;
    case '$':
    case '?':
    case '\\':
    case 'c':
    case 'e':
    case 'f':
        return 2;
    case ':':
    case 'X':
        return 3;
    default:
        return 0;
    }
}

// Bytes per column of ESC * m graphics: 8-dot modes 1, 24-dot 3, 48-dot 6.
long bytesPerColumn(int mode) {
    switch (mode) {
    case 32:
    case 33:
    case 38:
    case 39:
    case 40:
        return 3;
    case 64:
    case 65:
    case 70:
    case 71:
    case 72:
    case 73:
        return 6;
    default:
        return 1;
    }
}

// The length of the ESC sequence at `at` (ESC, command and parameters), or
// kCut when the report ends inside it. Besides fixedParameters():
//   ESC C n [m]            m only when n is NUL
//   ESC ( c nL nH data     nL + 256 nH bytes of data (every ESC ( command)
//   ESC * m nL nH data     nL + 256 nH columns of bytesPerColumn(m)
//   ESC K/L/Y/Z nL nH data nL + 256 nH bytes
//   ESC ^ m nL nH data     nL + 256 nH columns of 2 bytes
//   ESC B ..., ESC D ...   up to and with a NUL
//   ESC b n ...            n, then up to and with a NUL
//   ESC & NUL n m ...      characters n to m, each a0 a1 a2 and a1 columns
//                          of 3 bytes
//   ESC . c v h m nL nH    raster graphics: with c = 0, m rows of
//                          (nL + 256 nH + 7) / 8 bytes; with c = 1 those
//                          bytes run-length coded; any other c, no data
std::size_t escapeLength(std::string_view bytes, std::size_t at) {
    const std::size_t n = bytes.size();
    const auto byte = [&](std::size_t k) -> long {
        return k < n ? static_cast<unsigned char>(bytes[k]) : -1;
    };
    const auto word = [&](std::size_t k) -> long {
        const long lo = byte(k), hi = byte(k + 1);
        return lo < 0 || hi < 0 ? -1 : lo + 256 * hi;
    };
    const auto upTo = [&](std::size_t end) { return end <= n ? end - at : kCut; };
    const auto throughNul = [&](std::size_t from) {
        const std::size_t nul = from < n ? bytes.find('\0', from) : kCut;
        return nul == kCut ? kCut : nul + 1 - at;
    };
    const long command = byte(at + 1);
    if (command < 0)
        return kCut;
    const std::size_t p = at + 2;
    switch (command) {
    case 'C': {
        const long first = byte(p);
        return first < 0 ? kCut : upTo(p + (first == 0 ? 2 : 1));
    }
    case '(': {
        const long length = word(p + 1);
        return length < 0 ? kCut : upTo(p + 3 + std::size_t(length));
    }
    case '*': {
        const long mode = byte(p), columns = word(p + 1);
        return mode < 0 || columns < 0 ? kCut
                                       : upTo(p + 3 + std::size_t(columns * bytesPerColumn(mode)));
    }
    case 'K':
    case 'L':
    case 'Y':
    case 'Z': {
        const long columns = word(p);
        return columns < 0 ? kCut : upTo(p + 2 + std::size_t(columns));
    }
    case '^': {
        const long columns = word(p + 1);
        return byte(p) < 0 || columns < 0 ? kCut : upTo(p + 3 + 2 * std::size_t(columns));
    }
    case 'B':
    case 'D':
        return throughNul(p);
    case 'b':
        return throughNul(p + 1);
    case '&': {
        const long first = byte(p + 1), last = byte(p + 2);
        if (byte(p) < 0 || first < 0 || last < 0)
            return kCut;
        std::size_t k = p + 3;
        for (long c = first; c <= last; ++c) {
            const long columns = byte(k + 1);
            if (byte(k) < 0 || columns < 0 || byte(k + 2) < 0)
                return kCut;
            k += 3 + 3 * std::size_t(columns);
        }
        return upTo(k);
    }
    case '.': {
        const long coding = byte(p), rows = byte(p + 3), columns = word(p + 4);
        if (coding < 0 || byte(p + 1) < 0 || byte(p + 2) < 0 || rows < 0 || columns < 0)
            return kCut;
        const std::size_t data = std::size_t(rows) * ((std::size_t(columns) + 7) / 8);
        std::size_t k = p + 6;
        if (coding == 0)
            return upTo(k + data);
        if (coding == 1) {
            // A counter below 128 is followed by counter + 1 bytes as they
            // are; above, by one byte repeated 257 - counter times.
            for (std::size_t got = 0; got < data;) {
                const long counter = byte(k);
                if (counter < 0)
                    return kCut;
                if (counter < 128) {
                    got += std::size_t(counter) + 1;
                    k += std::size_t(counter) + 2;
                } else {
                    got += 257 - std::size_t(counter);
                    k += 2;
                }
            }
            return upTo(k);
        }
        return upTo(k);
    }
    default:
        return upTo(p + std::size_t(fixedParameters(int(command))));
    }
}

bool isOn(unsigned char n) {
    return n == 1 || n == '1';
}
bool isOff(unsigned char n) {
    return n == 0 || n == '0';
}

} // namespace

int PrinterState::pitchWidth() const {
    if (condensed && pitch == 10)
        return 210; // 17.14 cpi
    if (condensed && pitch == 12)
        return 180; // 20 cpi
    return kUnitsPerInch / pitch;
}

int PrinterState::cellWidth() const {
    return pitchWidth() * (expanded || expandedLine ? 2 : 1);
}

EscpInterpreter::EscpInterpreter(std::string_view bytes, Charset charset)
    : m_bytes(bytes), m_charset(charset) {}

PageEnd EscpInterpreter::layOutPage(const PageStart &start, CharacterSink *sink) const {
    PrinterState s = start.state;
    PageEnd end;
    end.pageLength = s.pageLength;
    const std::string_view b = m_bytes;
    const std::size_t n = b.size();
    std::size_t i = start.offset;

    // The page ends here; the next one starts at `next`, at its top.
    const auto pageBreak = [&](std::size_t next) {
        s.x = s.leftMargin;
        s.y = 0;
        s.expandedLine = false;
        end.next = {next, s};
        return end;
    };
    // Moves down; true when that passes the page length.
    const auto feed = [&](int amount) {
        s.y += amount;
        return s.y >= s.pageLength;
    };

    while (i < n) {
        const auto c = static_cast<unsigned char>(b[i]);
        if (c >= 0x20 && c != DEL) {
            char16_t character;
            bool italicCell = false;
            if (c < 0x80) {
                character = internationalCharacter(s.country, c);
            } else if (!s.italicTable) {
                character = upperCharacter(m_charset, c);
            } else if (c >= 0xA0 && c != 0xFF) {
                character = internationalCharacter(s.country, static_cast<unsigned char>(c - 0x80));
                italicCell = true;
            } else {
                ++i; // a control code in the italic table
                continue;
            }
            const int width = s.cellWidth();
            if (s.rightMargin > 0 && s.x + width > s.rightMargin && s.x > s.leftMargin) {
                s.x = s.leftMargin;
                if (feed(s.lineSpacing))
                    return pageBreak(i);
            }
            const bool blank = (character == u' ' || character == u'\u00A0') && !s.underline;
            if (!blank) {
                end.marked = true;
                end.right = std::max(end.right, s.x + width);
            }
            if (sink) {
                PlacedCharacter placed;
                placed.x = s.x;
                placed.y = s.y;
                placed.width = width;
                placed.character = character;
                placed.bold = s.bold || s.doubleStrike;
                placed.italic = s.italic || italicCell;
                placed.underline = s.underline;
                sink->place(placed);
            }
            s.x += width;
            ++i;
            continue;
        }
        switch (c) {
        case BS:
            s.x = std::max<std::int64_t>(s.leftMargin, s.x - s.cellWidth());
            break;
        case HT: {
            const std::int64_t from = s.x - s.leftMargin;
            std::int64_t to = -1;
            if (s.tabCount < 0) {
                const std::int64_t step = 8 * std::int64_t(s.cellWidth());
                to = from < 0 ? 0 : (from / step + 1) * step;
            } else {
                for (int t = 0; t < s.tabCount; ++t) {
                    if (s.tabs[std::size_t(t)] > from) {
                        to = s.tabs[std::size_t(t)];
                        break;
                    }
                }
            }
            if (to >= 0 && s.leftMargin + to <= kCarriageWidth)
                s.x = s.leftMargin + to;
            break;
        }
        case LF:
        case VT:
            s.x = s.leftMargin;
            s.expandedLine = false;
            if (feed(s.lineSpacing))
                return pageBreak(i + 1);
            break;
        case FF:
            return pageBreak(i + 1);
        case CR:
            s.x = s.leftMargin;
            break;
        case SO:
            s.expandedLine = true;
            break;
        case SI:
            s.condensed = true;
            break;
        case DC2:
            s.condensed = false;
            break;
        case DC4:
            s.expandedLine = false;
            break;
        case ESC: {
            const std::size_t length = escapeLength(b, i);
            if (length == kCut) {
                i = n;
                continue;
            }
            const int command = static_cast<unsigned char>(b[i + 1]);
            const auto param = [&](std::size_t k) {
                return static_cast<unsigned char>(b[i + 2 + k]);
            };
            switch (command) {
            case '@': {
                PrinterState fresh;
                fresh.x = s.x;
                fresh.y = s.y;
                s = fresh;
                break;
            }
            case 'P':
                s.pitch = 10;
                break;
            case 'M':
                s.pitch = 12;
                break;
            case 'g':
                s.pitch = 15;
                break;
            case SI:
                s.condensed = true;
                break;
            case SO:
                s.expandedLine = true;
                break;
            case '!': {
                const unsigned char m = param(0);
                s.pitch = (m & 0x01) ? 12 : 10;
                s.condensed = m & 0x04;
                s.bold = m & 0x08;
                s.doubleStrike = m & 0x10;
                s.expanded = m & 0x20;
                s.italic = m & 0x40;
                s.underline = m & 0x80;
                break;
            }
            case 'W':
                if (isOn(param(0))) {
                    s.expanded = true;
                } else if (isOff(param(0))) {
                    s.expanded = false;
                    s.expandedLine = false;
                }
                break;
            case 'E':
                s.bold = true;
                break;
            case 'F':
                s.bold = false;
                break;
            case 'G':
                s.doubleStrike = true;
                break;
            case 'H':
                s.doubleStrike = false;
                break;
            case '-':
                if (isOn(param(0)) || param(0) == 2 || param(0) == '2')
                    s.underline = true;
                else if (isOff(param(0)))
                    s.underline = false;
                break;
            case '4':
                s.italic = true;
                break;
            case '5':
                s.italic = false;
                break;
            case '0':
                s.lineSpacing = kUnitsPerInch / 8;
                break;
            case '1':
                s.lineSpacing = 7 * kUnitsPerInch / 72;
                break;
            case '2':
                s.lineSpacing = kUnitsPerInch / 6;
                break;
            case '3':
                s.lineSpacing = param(0) * (kUnitsPerInch / 180);
                break;
            case '+':
                s.lineSpacing = param(0) * (kUnitsPerInch / 360);
                break;
            case 'A':
                s.lineSpacing = param(0) * (kUnitsPerInch / 60);
                break;
            case 'J':
                if (feed(param(0) * (kUnitsPerInch / 180)))
                    return pageBreak(i + length);
                break;
            case 'C': {
                // At most 22 inches, as the printer takes.
                const int length22 = 22 * kUnitsPerInch;
                if (param(0) == 0) {
                    if (param(1) >= 1 && param(1) <= 22)
                        s.pageLength = param(1) * kUnitsPerInch;
                } else if (param(0) <= 127) {
                    const int lines = param(0) * s.lineSpacing;
                    if (lines > 0 && lines <= length22)
                        s.pageLength = lines;
                }
                break;
            }
            case 'l': {
                const int margin = param(0) * s.pitchWidth();
                if (margin < kCarriageWidth && (s.rightMargin == 0 || margin < s.rightMargin)) {
                    s.leftMargin = margin;
                    s.x = std::max<std::int64_t>(s.x, margin);
                }
                break;
            }
            case 'Q': {
                const int margin = param(0) * s.pitchWidth();
                if (margin > s.leftMargin && margin <= kCarriageWidth)
                    s.rightMargin = margin;
                break;
            }
            case 'D': {
                int count = 0;
                for (std::size_t k = i + 2; b[k] != '\0'; ++k) {
                    const int stop = static_cast<unsigned char>(b[k]) * s.cellWidth();
                    if (count < int(s.tabs.size()) && (count == 0 || stop > s.tabs[count - 1]))
                        s.tabs[std::size_t(count++)] = stop;
                }
                s.tabCount = static_cast<std::int8_t>(count);
                break;
            }
            case '$': {
                const std::int64_t to =
                    s.leftMargin + (param(0) + 256 * param(1)) * std::int64_t(kUnitsPerInch / 60);
                if (to <= kCarriageWidth)
                    s.x = to;
                break;
            }
            case '\\': {
                const auto steps = static_cast<std::int16_t>(param(0) | (param(1) << 8));
                const std::int64_t to = s.x + steps * std::int64_t(kUnitsPerInch / 180);
                if (to >= s.leftMargin && to <= kCarriageWidth)
                    s.x = to;
                break;
            }
            case 't':
                s.italicTable = isOff(param(0));
                break;
            case 'R':
                if (param(0) <= 13 || param(0) == 64)
                    s.country = param(0);
                break;
            default:
                break; // skipped with its parameters
            }
            i += length;
            continue;
        }
        default:
            break; // other control bytes are ignored
        }
        ++i;
    }
    end.endOfInput = true;
    end.next = {n, s};
    return end;
}

} // namespace quorin::pages
