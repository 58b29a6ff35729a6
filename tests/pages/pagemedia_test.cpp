// Page sizes by the names CUPS reports and the common ones.
#include "platform/pages/pagemedia.h"
#include "platform/pages/reportdocument.h"

#include <gtest/gtest.h>

using namespace quorin::pages;

namespace {

TEST(PageMedia, NamesGiveTheirSizeInPoints) {
    struct Case {
        const char *name;
        double width;
        double height;
    };
    for (const Case &c :
         {Case{"A4", 595.28, 841.89}, Case{"a4", 595.28, 841.89},
          Case{"A4.Borderless", 595.28, 841.89}, Case{"iso_a4_210x297mm", 595.28, 841.89},
          Case{"Letter", 612, 792}, Case{"na_letter_8.5x11in", 612, 792}, Case{"Legal", 612, 1008},
          Case{"na_legal_8.5x14in", 612, 1008}, Case{"A3", 841.89, 1190.55},
          Case{"A5", 419.53, 595.28}, Case{"Executive", 522, 756}, Case{"FanFoldUS", 1071, 792},
          Case{"na_fanfold-us_11x14.875in", 1071, 792}, Case{"Ledger", 792, 1224},
          Case{"custom_w_8x12in", 576, 864}, Case{"iso_a4_297x210mm", 595.28, 841.89}}) {
        SCOPED_TRACE(c.name);
        const auto size = mediaSize(c.name);
        ASSERT_TRUE(size);
        EXPECT_NEAR(size->width, c.width, 0.01);
        EXPECT_NEAR(size->height, c.height, 0.01);
    }
}

TEST(PageMedia, UnknownNamesAndSizesAreRefused) {
    for (const char *name :
         {"", "A7", "Foolscap", "iso_a4", "a4_210x297mm", "iso_a4_210x297", "iso_a4_210x297cm",
          "iso_x_x297mm", "iso_x_0x0mm", "iso_x_1x9000in", "iso_x_210x297mmm", "iso_x_-210x297mm"})
        EXPECT_EQ(mediaSize(name), std::nullopt) << name;
}

// Edges the printer declares it cannot print on: the report is drawn at
// 100 % wherever it fits between them (the accents above its first line
// counted), never nearer an edge than they are, and only as much smaller as
// it must be where it does not fit; without them the sheet's own rule holds.
TEST(PageMedia, DeclaredMarginsKeepTheReportInsideThem) {
    const RenderOptions::Margins none, quarterInch{18, 18, 18, 18}, narrow{5, 5, 5, 5};
    const double above = 1; // the hair of frame characters above the first line
    const double a4Width = 210 / 25.4 * 72;
    struct Case {
        const char *what;
        std::string report, media;
        RenderOptions::Margins margins;
        double scale, x, y;
    };
    const std::string eighty(80, 'X');
    const Case cases[] = {
        {"A4, no margins declared", "RELATORIO\r\n", "A4", none, 1, 18, 18},
        {"A4, a short line fits: 100 %, below the accents' room", "RELATORIO\r\n", "A4",
         quarterInch, 1, 18, 18 + above},
        {"Letter, no margins: the 11-inch form fills the sheet", "RELATORIO\r\n", "Letter", none, 1,
         18, 0},
        {"Letter, quarter-inch margins: just small enough", "RELATORIO\r\n", "Letter", quarterInch,
         756.0 / (792 + above), 18, 18 + above * 756.0 / (792 + above)},
        {"A4, 80 columns at 10 cpi (8 inches) between quarter-inch margins", eighty + "\r\n", "A4",
         quarterInch, (a4Width - 36) / 576, 18, 18 + above * (a4Width - 36) / 576},
        {"A4, 80 columns between 5-point margins: 100 %, centred", eighty + "\r\n", "A4", narrow, 1,
         (a4Width - 576) / 2, 18 + above},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RenderOptions options;
        options.media = c.media;
        options.unprintable = c.margins;
        const ReportDocument document(c.report, options);
        EXPECT_NEAR(document.pageScale(0), c.scale, 1e-6);
        EXPECT_NEAR(document.paperOrigin().x(), c.x, 1e-6);
        EXPECT_NEAR(document.paperOrigin().y(), c.y, 1e-6);
    }
}

} // namespace
