// Page sizes by the names CUPS reports and the common ones.
#include "platform/pages/pagemedia.h"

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

} // namespace
