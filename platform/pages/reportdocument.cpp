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

    EscpInterpreter interpreter;
    std::vector<PageInfo> pages;
    QSizeF size;
};

ReportDocument::ReportDocument(std::string_view bytes, const RenderOptions &options)
    : ReportDocument(bytes, options, {}) {}

ReportDocument::ReportDocument(std::string_view bytes, const RenderOptions &options,
                               const std::function<void(std::size_t)> &readUpTo)
    : d(std::make_unique<Private>(bytes, options.charset, options.pins)) {
    const MediaSize media = mediaSize(options.media).value_or(*mediaSize("A4"));
    d->size = QSizeF(media.width, media.height);

    PageStart start;
    for (;;) {
        const PageEnd end = d->interpreter.layOutPage(start, nullptr);
        // The input's last page counts only when something is on it (or when
        // it is the only one).
        if (!end.endOfInput || end.marked || d->pages.empty())
            d->pages.push_back({start, end.right, end.pageLength});
        if (end.endOfInput)
            break;
        start = end.next;
        if (readUpTo)
            readUpTo(start.offset);
    }
    d->pages.shrink_to_fit();
}

ReportDocument::~ReportDocument() = default;

int ReportDocument::pageCount() const {
    return int(d->pages.size());
}

QSizeF ReportDocument::pageSize() const {
    return d->size;
}

std::size_t ReportDocument::pageOffset(int index) const {
    return d->pages.at(std::size_t(index)).start.offset;
}

double ReportDocument::pageScale(int index) const {
    const PageInfo &page = d->pages.at(std::size_t(index));
    const double width = double(page.right) * kPointsPerUnit;
    const double height = page.pageLength * kPointsPerUnit;
    double scale = 1.0;
    if (width > d->size.width() - 2 * kMargin)
        scale = std::min(scale, (d->size.width() - 2 * kMargin) / width);
    if (height > d->size.height() - 2 * kMargin)
        scale = std::min(scale, (d->size.height() - 2 * kMargin) / height);
    return scale;
}

QPointF ReportDocument::paperOrigin() {
    return {kMargin, kMargin};
}

void ReportDocument::layOutPage(int index, CharacterSink &sink) const {
    d->interpreter.layOutPage(d->pages.at(std::size_t(index)).start, &sink);
}

void ReportDocument::paintPage(QPainter &painter, int index) const {
    const double scale = pageScale(index);
    painter.save();
    painter.translate(kMargin, kMargin);
    painter.scale(scale, scale);
    {
        PagePainter pagePainter(painter);
        layOutPage(index, pagePainter);
    }
    painter.restore();
}

} // namespace quorin::pages
