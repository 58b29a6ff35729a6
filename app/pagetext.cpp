/*
 * Turns a page's placed characters into one string and a list of rectangles that match index for
 * index. The constructor collects the characters from the layout, sorts them into reading order
 * and fills both together; positionAt then maps a point to an index, and cells maps an index range
 * back to rectangles. Anything added to m_text needs its entry in m_cells.
 */
#include "pagetext.h"

#include "platform/pages/reportdocument.h"
#include "platform/pages/textrun.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorin {

namespace {

struct Collector : pages::CharacterSink {
    std::vector<pages::PlacedCharacter> characters;
    void place(const pages::PlacedCharacter &character) override {
        characters.push_back(character);
    }
};

} // namespace

PageText::PageText(const pages::ReportDocument &document, int page) : m_page(page) {
    Collector collector;
    document.layOutPage(page, collector);
    std::vector<pages::PlacedCharacter> &all = collector.characters;
    // Stable, so characters at the same place keep their layout order and the later visible one
    // wins below.
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    const QPointF origin = document.paperOrigin();
    const double scale = document.pageScale(page) * pages::kPointsPerUnit;
    auto cellOf = [&](std::int64_t x, int y, int width, int height) {
        return QRectF(origin.x() + scale * double(x), origin.y() + scale * y, scale * width,
                      scale * height);
    };
    std::size_t i = 0;
    while (i < all.size()) {
        const int y = all[i].y;
        const std::int64_t lineStart = all[i].x;
        std::int64_t next = lineStart; // where the line's next cell starts
        for (; i < all.size() && all[i].y == y; ++i) {
            const pages::PlacedCharacter &c = all[i];
            if (c.x < next && c.x >= lineStart && next > lineStart) {
                // Printed over the cell before: the visible character wins.
                if (c.character != u' ')
                    m_text.back() = QChar(c.character);
                // Neither next nor m_cells changes, so the cell keeps the first character's
                // rectangle.
                continue;
            }
            // A width of 0 would never move next on. Only whole cells are filled: with next at 10,
            // width 10 and c.x at 35, spaces go in at 10 and 20.
            if (c.width > 0) {
                while (c.x - next >= c.width) {
                    m_text += u' ';
                    m_cells.append(cellOf(next, y, c.width, c.height));
                    next += c.width;
                }
            }
            m_text += QChar(c.character);
            m_cells.append(cellOf(c.x, y, c.width, c.height));
            next = c.x + c.width;
        }
        m_text += u'\n';
        m_cells.append(cellOf(next, y, 0, all[i - 1].height));
    }
}

int PageText::positionAt(QPointF point) const {
    if (m_text.isEmpty())
        return 0;
    // The line: the last one whose top is above the point.
    int lineStart = 0;
    for (int i = 0; i < m_text.size(); ++i) {
        if (m_cells[i].top() > point.y())
            break;
        if (i == 0 || m_text[i - 1] == u'\n')
            lineStart = i;
    }
    if (point.y() < m_cells.first().top())
        return 0;
    if (point.y() >= m_cells.last().bottom())
        return int(m_text.size());
    // The left half of a cell gives the position before its character, the right half the one
    // after; the newline stops the scan at the line's end.
    for (int i = lineStart; i < m_text.size(); ++i) {
        if (point.x() < m_cells[i].center().x() || m_text[i] == u'\n')
            return i;
    }
    return int(m_text.size());
}

QList<QRectF> PageText::cells(int start, int end) const {
    QList<QRectF> rects;
    // Both ends are clamped, so a range beyond the text is cut and a reversed one gives an empty
    // list.
    start = std::clamp(start, 0, int(m_text.size()));
    end = std::clamp(end, 0, int(m_text.size()));
    for (int i = start; i < end; ++i) {
        if (m_text[i] == u'\n')
            continue;
        if (!rects.isEmpty() && i > start && m_text[i - 1] != u'\n' &&
            std::abs(rects.last().top() - m_cells[i].top()) < 1e-6)
            rects.last() = rects.last().united(m_cells[i]);
        else
            rects.append(m_cells[i]);
    }
    return rects;
}

} // namespace quorin
