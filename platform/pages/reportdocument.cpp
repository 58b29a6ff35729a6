#include "reportdocument.h"

#include "platform/pages/escpinterpreter.h"
#include "platform/pages/pagemedia.h"
#include "platform/pages/pagepainter.h"
#include "platform/pages/textrun.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace quorin::pages {

namespace {

constexpr double kMargin = 18.0; // points: a quarter inch

struct PageInfo {
    PageStart start;
    std::int64_t right = 0;
    int pageLength = 0;
};

// A form on a sheet: which, and how far below the sheet's paper corner.
struct Placement {
    std::size_t form = 0;
    int y = 0; // printer units
};

// How far ink may reach above a line's top, in points: glyphs are sized so
// that their ink, accents included, stays within their box, which starts at
// the line's top; this is the hair that frame characters, drawn to join the
// line above, may stand out.
constexpr double kInkAbove = 1.0;

// The edges of one side of the sheet that the printer cannot print on.
struct Edges {
    double lo = 0, hi = 0;
    bool any() const { return lo > 0 || hi > 0; }
};

// The scale at which `content` points go on a side of `sheet` points: 1 when
// they fit the sheet, else what fits between its margins. With edges the
// printer cannot print on, 1 when they fit between those, else what does.
double fit(double content, double sheet, Edges edges) {
    if (!edges.any())
        return content <= sheet ? 1.0 : (sheet - 2 * kMargin) / content;
    const double room = sheet - edges.lo - edges.hi;
    return content <= room ? 1.0 : room / content;
}

// Where `content` points, drawn, start on a side of `sheet` points: a
// margin in when they fit between the margins, else centred (at the edge
// for what fills the side); never on an edge the printer cannot print on.
double offset(double content, double sheet, Edges edges) {
    const double usual =
        content <= sheet - 2 * kMargin ? kMargin : std::max(0.0, (sheet - content) / 2);
    if (!edges.any())
        return usual;
    return std::max(edges.lo, std::min(usual, sheet - edges.hi - content));
}

} // namespace

std::optional<Pins> pinsByName(std::string_view name) {
    if (name == "9")
        return Pins::Nine;
    if (name == "24")
        return Pins::TwentyFour;
    return std::nullopt;
}

struct ReportDocument::Private {
    Private(std::string_view bytes, Charset charset, Pins pins)
        : interpreter(bytes, charset, pins) {}

    // The sheets of the forms in one orientation, `sheet` points: whether a
    // form is short enough to share a sheet, the scale and the sheets.
    struct Layout {
        QSizeF sheet;
        double scale = 1;
        std::vector<Placement> placements; // in form order
        std::vector<std::size_t> sheets;   // each sheet's first placement
    };
    Layout layOut(QSizeF sheet, int formsPerSheet) const;
    // The printer's edges across and along a sheet of this width (turned
    // when the media's width is not it).
    Edges across(const Layout &l) const;
    Edges along(const Layout &l) const;
    // The ink above the first line's top, points, when the edges count.
    double inkAbove() const { return unprintable.any() ? kInkAbove : 0.0; }

    EscpInterpreter interpreter;
    RenderOptions::Margins unprintable;
    QSizeF media;                // as it comes, upright
    std::vector<PageInfo> pages; // the forms
    Layout layout;
    QPointF origin;
};

ReportDocument::Private::Layout ReportDocument::Private::layOut(QSizeF sheet,
                                                                int formsPerSheet) const {
    Layout l;
    l.sheet = sheet;
    // A form no longer than half the sheet shares it with the next ones.
    const auto isShort = [&](const PageInfo &page) {
        return formsPerSheet != 1 && page.pageLength * kPointsPerUnit <= sheet.height() / 2;
    };
    std::int64_t widest = 0;
    int longest = 0;
    for (const PageInfo &page : pages) {
        widest = std::max(widest, page.right);
        if (!isShort(page))
            longest = std::max(longest, page.pageLength);
    }
    const Edges wide = across(l), high = along(l);
    l.scale = std::min(fit(double(widest) * kPointsPerUnit, sheet.width(), wide),
                       fit(longest * kPointsPerUnit + inkAbove(), sheet.height(), high));
    const double room = high.any() ? (sheet.height() - high.lo - high.hi) / l.scale - inkAbove()
                                   : (sheet.height() - 2 * kMargin) / l.scale;
    const double roomUnits = room / kPointsPerUnit;
    int used = 0, count = 0;
    bool stacking = false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const bool shortForm = isShort(pages[i]);
        const bool joins = shortForm && stacking && used + pages[i].pageLength <= roomUnits &&
                           (formsPerSheet <= 0 || count < formsPerSheet);
        if (!joins) {
            l.sheets.push_back(l.placements.size());
            used = count = 0;
        }
        l.placements.push_back({i, used});
        used += pages[i].pageLength;
        ++count;
        stacking = shortForm;
    }
    return l;
}

ReportDocument::ReportDocument(std::string_view bytes, const RenderOptions &options)
    : ReportDocument(bytes, options, {}) {}

ReportDocument::ReportDocument(std::string_view bytes, const RenderOptions &options,
                               const std::function<void(std::size_t)> &readUpTo)
    : d(std::make_unique<Private>(bytes, options.charset, options.pins)) {
    const MediaSize media = mediaSize(options.media).value_or(*mediaSize("A4"));
    d->unprintable = options.unprintable;
    d->media = QSizeF(media.width, media.height);

    PageStart start;
    for (;;) {
        const PageEnd end = d->interpreter.layOutPage(start, nullptr);
        // The input's last page counts only when something is on it (or when
        // it is the only one).
        // The form's length: the one the page ends with (ESC C at a form's
        // top, as labels set it, sets that form's length).
        const int length = end.endOfInput ? end.pageLength : end.next.state.pageLength;
        if (!end.endOfInput || end.marked || d->pages.empty())
            d->pages.push_back({start, end.right, length});
        if (end.endOfInput)
            break;
        start = end.next;
        if (readUpTo)
            readUpTo(start.offset);
    }
    d->pages.shrink_to_fit();

    // The media as it comes, or turned when that draws the report larger.
    d->layout = d->layOut(QSizeF(media.width, media.height), options.formsPerSheet);
    if (d->layout.scale < 1) {
        Private::Layout turned =
            d->layOut(QSizeF(media.height, media.width), options.formsPerSheet);
        if (turned.scale > d->layout.scale)
            d->layout = std::move(turned);
    }
    std::int64_t widest = 0;
    int longest = 0;
    for (std::size_t i = 0; i < d->layout.sheets.size(); ++i) {
        const std::size_t first = d->layout.sheets[i];
        const std::size_t end =
            i + 1 < d->layout.sheets.size() ? d->layout.sheets[i + 1] : d->layout.placements.size();
        int length = 0;
        for (std::size_t k = first; k < end; ++k) {
            const PageInfo &page = d->pages[d->layout.placements[k].form];
            widest = std::max(widest, page.right);
            length = d->layout.placements[k].y + page.pageLength;
        }
        longest = std::max(longest, length);
    }
    const double scale = d->layout.scale * kPointsPerUnit;
    const double above = d->inkAbove() * d->layout.scale;
    d->origin = QPointF(
        offset(double(widest) * scale, d->layout.sheet.width(), d->across(d->layout)),
        offset(longest * scale + above, d->layout.sheet.height(), d->along(d->layout)) + above);
}

Edges ReportDocument::Private::across(const Layout &l) const {
    if (l.sheet.width() == media.width())
        return {unprintable.left, unprintable.right};
    const double widest =
        std::max({unprintable.left, unprintable.top, unprintable.right, unprintable.bottom});
    return {widest, widest};
}

Edges ReportDocument::Private::along(const Layout &l) const {
    if (l.sheet.width() == media.width())
        return {unprintable.top, unprintable.bottom};
    return across(l);
}

ReportDocument::~ReportDocument() = default;

int ReportDocument::pageCount() const {
    return int(d->layout.sheets.size());
}

QSizeF ReportDocument::pageSize() const {
    return d->layout.sheet;
}

std::size_t ReportDocument::pageOffset(int index) const {
    const std::size_t first = d->layout.sheets.at(std::size_t(index));
    return d->pages[d->layout.placements[first].form].start.offset;
}

double ReportDocument::pageScale(int) const {
    return d->layout.scale;
}

QPointF ReportDocument::paperOrigin() const {
    return d->origin;
}

namespace {

// Gives the characters and dots of a form to `sink`, `dy` lower on the sheet.
class LoweredSink : public CharacterSink {
public:
    LoweredSink(CharacterSink &sink, int dy) : m_sink(sink), m_dy(dy) {}
    void place(const PlacedCharacter &character) override {
        PlacedCharacter lowered = character;
        lowered.y += m_dy;
        m_sink.place(lowered);
    }
    void placeDots(const PlacedDots &dots) override {
        PlacedDots lowered = dots;
        lowered.y += m_dy;
        m_sink.placeDots(lowered);
    }

private:
    CharacterSink &m_sink;
    int m_dy;
};

} // namespace

void ReportDocument::layOutPage(int index, CharacterSink &sink) const {
    const std::size_t first = d->layout.sheets.at(std::size_t(index));
    const std::size_t end = std::size_t(index) + 1 < d->layout.sheets.size()
                                ? d->layout.sheets[std::size_t(index) + 1]
                                : d->layout.placements.size();
    for (std::size_t k = first; k < end; ++k) {
        const Placement &placement = d->layout.placements[k];
        const PageStart &start = d->pages[placement.form].start;
        if (placement.y == 0) {
            d->interpreter.layOutPage(start, &sink);
        } else {
            LoweredSink lowered(sink, placement.y);
            d->interpreter.layOutPage(start, &lowered);
        }
    }
}

void ReportDocument::paintPage(QPainter &painter, int index) const {
    const double scale = pageScale(index);
    painter.save();
    painter.translate(d->origin);
    painter.scale(scale, scale);
    {
        PagePainter pagePainter(painter);
        layOutPage(index, pagePainter);
    }
    painter.restore();
}

} // namespace quorin::pages
