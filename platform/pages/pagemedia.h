// Page sizes by media name, in points (1/72 inch), portrait.
//
// Names as CUPS reports a queue's media: PWG self-describing names, whose
// last part gives the size ("iso_a4_210x297mm", "na_letter_8.5x11in",
// "na_fanfold-us_11x14.875in", "custom_w_8x12in"); and the common names,
// ASCII case ignored, optionally followed by a "." suffix ("A4.Borderless"):
//   A3 A4 A5 A6 B4 B5 (ISO), Letter, Legal, Executive, Tabloid, Ledger,
//   FanFoldUS (14.875 x 11 in), FanFoldGerman (8.5 x 12 in),
//   FanFoldGermanLegal (8.5 x 13 in)
// A size is given width by height, upright (portrait), but for US fan-fold
// paper (FanFoldUS, na_fanfold-us_11x14.875in), which is given as it is fed
// through the printer, 14 7/8 inches wide and 11 long. Whether the report is
// drawn across the sheet is the layout's choice (reportdocument.h).
#pragma once

#include <optional>
#include <string_view>

namespace quorin::pages {

struct MediaSize {
    double width = 0; // points
    double height = 0;
};

// The size of a media name; nullopt for a name neither list knows or a
// size outside 1 x 1 to 100 x 100 inches.
std::optional<MediaSize> mediaSize(std::string_view name);

} // namespace quorin::pages
