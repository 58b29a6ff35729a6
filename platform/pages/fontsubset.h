// subsetFont: a TrueType font cut down to the glyphs a document draws, with
// HarfBuzz's subsetter, for embedding in a PDF.
//
//   std::string file = subsetFont(bytes, {36, 68, 72}, U"ADe", "DejaVuSansMono.ttf");
//
// The glyphs keep their numbers (glyph ids are the codes of the PDF's text,
// written page by page before the fonts): the others become empty, which the
// compressed file barely notices. Glyph 0 (the missing glyph) keeps its
// outline; the characters given keep their entries in the font's cmap. The
// layout tables (GSUB, GPOS, GDEF, kern) and the hinting instructions are
// dropped: a PDF reader places each glyph where the text says and draws it
// at any size. Throws EFOpenError ("Cannot subset font NAME") when the
// subsetter refuses the font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::pages {

std::string subsetFont(std::string_view font, const std::vector<std::uint16_t> &glyphs,
                       std::u32string_view characters, const std::string &name);

} // namespace quorin::pages
