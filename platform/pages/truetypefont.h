// TrueTypeFont: what the PDF writer needs of a TrueType font file, read from
// its own tables: the glyph of each character (cmap), the advance of a
// monospaced face, the metrics of its font descriptor and its underline.
//
//   const TrueTypeFont font(bytes, "DejaVuSansMono.ttf");
//   std::uint16_t glyph = font.glyphIndex(U'é');
//
// The glyph of a character comes from the cmap subtable for Unicode: format
// 12 (segmented coverage, all planes) when the font has one, else format 4
// (segments of the Basic Multilingual Plane); 0, the font's missing glyph,
// for a character it does not cover. Metrics are in font units
// (unitsPerEm() to the em). Throws EFOpenError ("Cannot open file NAME")
// when a table it needs is missing or cut short.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin::pages {

class TrueTypeFont {
public:
    // `bytes` must outlive the font; `name` is told in errors.
    TrueTypeFont(std::string_view bytes, const std::string &name);

    std::uint16_t glyphIndex(char32_t character) const;

    int unitsPerEm() const { return m_unitsPerEm; }
    // The advance of the first horizontal metric: every glyph's in a
    // monospaced face.
    int advance() const { return m_advance; }
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; } // negative: below the baseline
    int capHeight() const { return m_capHeight; }
    int xMin() const { return m_xMin; }
    int yMin() const { return m_yMin; }
    int xMax() const { return m_xMax; }
    int yMax() const { return m_yMax; }
    double italicAngle() const { return m_italicAngle; }
    int underlinePosition() const { return m_underlinePosition; } // of the line's top
    int underlineThickness() const { return m_underlineThickness; }

private:
    std::uint16_t u16(std::size_t at) const;
    std::uint32_t u32(std::size_t at) const;
    std::size_t table(const char *tag, std::size_t minimum) const;

    std::string_view m_bytes;
    std::string m_name;
    std::size_t m_cmap = 0; // offset of the chosen subtable
    int m_cmapFormat = 0;
    int m_unitsPerEm = 1000;
    int m_advance = 0;
    int m_ascent = 0, m_descent = 0, m_capHeight = 0;
    int m_xMin = 0, m_yMin = 0, m_xMax = 0, m_yMax = 0;
    double m_italicAngle = 0;
    int m_underlinePosition = 0, m_underlineThickness = 0;
};

} // namespace quorin::pages
