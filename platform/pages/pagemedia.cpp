/*
 * Resolves a media name in one of two ways, chosen by whether it contains an underscore. With one,
 * the dimensions are parsed out of the part after the last underscore; without one, the text
 * before the first dot is looked up in a table. Both ways pass through upright(), which converts
 * to points, sorts the sides and checks the range, and then through asFed(), the one step that may
 * leave a page wider than long. A failure at any step gives nullopt.
 */
#include "pagemedia.h"

#include "platform/rtl/asciicase.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

namespace quorin::pages {

namespace {

constexpr double kPointsPerInch = 72.0;
constexpr double kPointsPerMm = 72.0 / 25.4;

struct NamedSize {
    std::string_view name;
    double width;
    double height;
    bool inches;
};

// The order of the two sides has no effect, as upright() sorts them: ledger comes out like
// tabloid, 792 by 1224 points. Names must stay lower case to match the lowered input.
constexpr std::array<NamedSize, 14> kCommonSizes = {{
    {"a3", 297, 420, false},
    {"a4", 210, 297, false},
    {"a5", 148, 210, false},
    {"a6", 105, 148, false},
    {"b4", 250, 353, false},
    {"b5", 176, 250, false},
    {"letter", 8.5, 11, true},
    {"legal", 8.5, 14, true},
    {"executive", 7.25, 10.5, true},
    {"tabloid", 11, 17, true},
    {"ledger", 17, 11, true},
    {"fanfoldus", 14.875, 11, true},
    {"fanfoldgerman", 8.5, 12, true},
    {"fanfoldgermanlegal", 8.5, 13, true},
}};

std::optional<double> number(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text, so "8x11x2in" fails on its height "11x2".
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<MediaSize> upright(double width, double height, bool inches) {
    const double unit = inches ? kPointsPerInch : kPointsPerMm;
    MediaSize size{std::min(width, height) * unit, std::max(width, height) * unit};
    // The sides are sorted by now, so these two tests bound both of them to 72 to 7200 points.
    if (size.width < kPointsPerInch || size.height > 100 * kPointsPerInch)
        return std::nullopt;
    return size;
}

// "210x297mm", "8.5x11in".
std::optional<MediaSize> pwgSize(std::string_view dimensions) {
    bool inches;
    if (dimensions.ends_with("mm"))
        inches = false;
    else if (dimensions.ends_with("in"))
        inches = true;
    else
        return std::nullopt;
    dimensions.remove_suffix(2);
    const std::size_t x = dimensions.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    const auto width = number(dimensions.substr(0, x));
    const auto height = number(dimensions.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return upright(*width, *height, inches);
}

// US fan-fold paper, fed wider than long.
std::optional<MediaSize> asFed(std::optional<MediaSize> size, bool usFanFold) {
    // Must follow upright(), which would undo the swap: 11 x 14.875 in arrives as 792 by 1071 and
    // leaves as 1071 by 792.
    if (size && usFanFold)
        std::swap(size->width, size->height);
    return size;
}

} // namespace

std::optional<MediaSize> mediaSize(std::string_view name) {
    const std::size_t underscore = name.rfind('_');
    if (underscore != std::string_view::npos) {
        // class_name_size: the class and name are lower case letters, digits,
        // "-" and "."; the size alone tells.
        if (name.find('_') == underscore)
            return std::nullopt;
        const bool usFanFold = name.substr(0, underscore) == "na_fanfold-us";
        return asFed(pwgSize(name.substr(underscore + 1)), usFanFold);
    }
    // Without a dot, find() gives npos and substr() keeps the whole name.
    const std::string common = lowerAscii(name.substr(0, name.find('.')));
    for (const NamedSize &size : kCommonSizes)
        if (size.name == common)
            return asFed(upright(size.width, size.height, size.inches), common == "fanfoldus");
    return std::nullopt;
}

} // namespace quorin::pages
