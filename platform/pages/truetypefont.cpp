/*
 * Reads a TrueType file's big-endian tables straight from the caller's bytes. The constructor
 * finds tables through the file's directory, copies the metrics and picks one cmap subtable, whose
 * offset and format glyphIndex() then uses for each lookup. Reads go through u16(), which throws
 * when they would pass the end of the bytes.
 */
#include "truetypefont.h"

#include "platform/rtl/exceptions.h"

#include <cstring>

namespace quorin::pages {

namespace {

// Two's complement: 0xFFFF gives -1 and 0x8000 gives -32768.
int signed16(std::uint16_t v) {
    return v >= 0x8000 ? int(v) - 0x10000 : int(v);
}

} // namespace

std::uint16_t TrueTypeFont::u16(std::size_t at) const {
    if (at + 2 > m_bytes.size())
        throw EFOpenError("Cannot open file " + m_name);
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data() + at);
    return std::uint16_t((p[0] << 8) | p[1]);
}

std::uint32_t TrueTypeFont::u32(std::size_t at) const {
    return (std::uint32_t(u16(at)) << 16) | u16(at + 2);
}

// The offset of table `tag`, checked to hold at least `minimum` bytes.
std::size_t TrueTypeFont::table(const char *tag, std::size_t minimum) const {
    const int count = u16(4);
    for (int i = 0; i < count; ++i) {
        const std::size_t record = 12 + std::size_t(i) * 16;
        if (record + 16 <= m_bytes.size() && std::memcmp(m_bytes.data() + record, tag, 4) == 0) {
            const std::size_t offset = u32(record + 8), length = u32(record + 12);
            // A matching table that is too short or runs past the file ends the search, so it
            // throws just as a missing one does.
            if (length < minimum || offset + length > m_bytes.size())
                break;
            return offset;
        }
    }
    throw EFOpenError("Cannot open file " + m_name);
}

TrueTypeFont::TrueTypeFont(std::string_view bytes, const std::string &name)
    : m_bytes(bytes), m_name(name) {
    const std::size_t head = table("head", 54);
    m_unitsPerEm = u16(head + 18);
    m_xMin = signed16(u16(head + 36));
    m_yMin = signed16(u16(head + 38));
    m_xMax = signed16(u16(head + 40));
    m_yMax = signed16(u16(head + 42));
    const std::size_t hhea = table("hhea", 36);
    m_ascent = signed16(u16(hhea + 4));
    m_descent = signed16(u16(hhea + 6));
    m_advance = u16(table("hmtx", 4));
    const std::size_t post = table("post", 32);
    // The angle is signed 16.16 fixed point: 0xFFF50000 gives -11 degrees.
    m_italicAngle = double(std::int32_t(u32(post + 4))) / 65536.0;
    m_underlinePosition = signed16(u16(post + 8));
    m_underlineThickness = signed16(u16(post + 10));
    m_capHeight = m_ascent;
    const std::size_t os2 = table("OS/2", 2);
    // The capital height exists from version 2 of this table on; before that the ascent set above
    // stands in.
    if (u16(os2) >= 2)
        m_capHeight = signed16(u16(os2 + 88));

    // The Unicode subtable: (3, 10) or (0, 4) in format 12 first, else
    // (3, 1) or (0, 3) in format 4.
    const std::size_t cmap = table("cmap", 4);
    const int subtables = u16(cmap + 2);
    // The format is the outer loop so that 12 wins over 4 wherever their records stand; within a
    // format the first Unicode record is taken.
    for (int want : {12, 4}) {
        for (int i = 0; i < subtables && m_cmapFormat == 0; ++i) {
            const std::size_t record = cmap + 4 + std::size_t(i) * 8;
            const int platform = u16(record), encoding = u16(record + 2);
            const std::size_t at = cmap + u32(record + 4);
            const bool unicode =
                platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
            if (unicode && u16(at) == want) {
                m_cmap = at;
                m_cmapFormat = want;
            }
        }
    }
    if (m_cmapFormat == 0)
        throw EFOpenError("Cannot open file " + m_name);
}

std::uint16_t TrueTypeFont::glyphIndex(char32_t c) const {
    if (m_cmapFormat == 12) {
        // Groups of (first, last, first glyph), sorted by first.
        const std::uint32_t groups = u32(m_cmap + 12);
        std::uint32_t low = 0, high = groups;
        while (low < high) {
            const std::uint32_t mid = (low + high) / 2;
            const std::size_t g = m_cmap + 16 + std::size_t(mid) * 12;
            if (c < u32(g))
                high = mid;
            else if (c > u32(g + 4))
                low = mid + 1;
            else
                return std::uint16_t(u32(g + 8) + (c - u32(g)));
        }
        return 0;
    }
    // Format 4: segments (end codes, start codes, deltas, range offsets),
    // sorted by end code, the last ending at 0xFFFF.
    if (c > 0xFFFF)
        return 0;
    const std::size_t segments = u16(m_cmap + 6) / 2;
    // The 2 skips the padding word between the end codes and the start codes.
    const std::size_t ends = m_cmap + 14, starts = ends + segments * 2 + 2;
    const std::size_t deltas = starts + segments * 2, offsets = deltas + segments * 2;
    std::size_t low = 0, high = segments;
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (u16(ends + mid * 2) < c)
            low = mid + 1;
        else
            high = mid;
    }
    // The search finds the first segment ending at or after c; c may still lie in the gap before
    // its start.
    if (low == segments || c < u16(starts + low * 2))
        return 0;
    const std::uint16_t delta = u16(deltas + low * 2);
    const std::uint16_t rangeOffset = u16(offsets + low * 2);
    // The sum wraps modulo 65536, which is how a delta lowers a code: 0x41 + 0xFFE3 gives 36.
    if (rangeOffset == 0)
        return std::uint16_t(c + delta);
    // The range offset counts bytes from its own entry in the offsets array, hence that entry's
    // position in the sum; each character past the segment's start adds 2.
    const std::size_t at = offsets + low * 2 + rangeOffset + (c - u16(starts + low * 2)) * 2;
    const std::uint16_t glyph = u16(at);
    // Zero means no glyph and must skip the delta, which would turn it into some other glyph.
    return glyph == 0 ? 0 : std::uint16_t(glyph + delta);
}

} // namespace quorin::pages
