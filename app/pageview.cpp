/*
 * Scrolls, zooms, selects in and paints a column of page sheets. The exact position is m_top, in
 * 64-bit pixels; the vertical bar holds only a coarser copy of it. Changes of zoom or document go
 * through updateScrollBars, which sets the bar's step m_unit and clamps m_top, and then showPage;
 * scrolling by the user comes back through scrollContentsBy. The mouse handlers turn points into
 * text positions in m_selection, which paintEvent tints and selectedText reads.
 */
#include "pageview.h"

#include "app/screenpagepainter.h"
#include "platform/pages/reportdocument.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quorin {

namespace {
// The most steps the vertical scroll bar is given.
constexpr qint64 MaxSteps = qint64(1) << 30;
} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent) {
    // Under fit width, a bar that came and went would change the viewport's width and with it the
    // zoom.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void PageView::setDocument(const pages::ReportDocument *document) {
    // Taken while m_document is still the old one, because currentPage depends on its page size.
    const int page = m_document ? currentPage() : 0;
    m_document = document;
    m_selection = PageText();
    m_anchor = m_cursor = 0;
    if (m_fitWidth)
        m_zoom = zoomToFit(viewport()->width());
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

double PageView::zoomToFit(int width) const {
    const double points = m_document ? m_document->pageSize().width() : 0;
    // At 619 pixels a sheet 595 points wide gets (619 - 24) / 595 = 1.0; with no document the zoom
    // is 1.0 as well.
    return points > 0 ? std::clamp((width - 2 * Gap) / points, MinZoom, MaxZoom) : 1.0;
}

QSize PageView::sheetSize() const {
    const QSizeF points = m_document ? m_document->pageSize() : QSizeF(595, 842);
    return {static_cast<int>(std::lround(points.width() * m_zoom)),
            static_cast<int>(std::lround(points.height() * m_zoom))};
}

qint64 PageView::sheetTop(int index) const {
    return Gap + qint64(index) * (sheetSize().height() + Gap);
}

qint64 PageView::contentHeight() const {
    const int pages = m_document ? std::max(1, m_document->pageCount()) : 1;
    return qint64(pages) * (sheetSize().height() + Gap) + Gap;
}

// Taking off half a gap makes a page begin in the middle of the gap above its sheet: with sheets
// 842 pixels high, page 1 begins at 860 and its sheet at 866. showPage scrolls to that same
// middle, so currentPage then returns the page shown, unless the column's end stops the scroll
// short.
int PageView::pageAt(qint64 y) const {
    const qint64 pitch = sheetSize().height() + Gap;
    const int last = m_document ? std::max(0, m_document->pageCount() - 1) : 0;
    return pitch > 0 ? int(std::clamp<qint64>((y - Gap / 2) / pitch, 0, last)) : 0;
}

int PageView::currentPage() const {
    return pageAt(m_top);
}

int PageView::sheetLeft() const {
    const int free = viewport()->width() - sheetSize().width();
    // When free is exactly two gaps both branches give Gap, so the sheet does not jump between
    // centring and scrolling.
    return free > 2 * Gap ? free / 2 : Gap - horizontalScrollBar()->value();
}

void PageView::updateScrollBars() {
    // Setting the bar calls scrollContentsBy, which without this flag would replace m_top with the
    // bar's rounded value.
    m_settingBars = true;
    const qint64 height = contentHeight();
    const qint64 room = std::max<qint64>(0, height - viewport()->height());
    // Rounded up, so the range stays within MaxSteps: a room of 2^30 + 1 pixels gives 2 pixels a
    // step.
    m_unit = std::max<qint64>(1, (room + MaxSteps - 1) / MaxSteps);
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(0, int((room + m_unit - 1) / m_unit));
    bar->setPageStep(int(std::max<qint64>(1, viewport()->height() / m_unit)));
    bar->setSingleStep(int(std::max<qint64>(1, 40 / m_unit)));
    m_top = std::clamp<qint64>(m_top, 0, room);
    bar->setValue(int(m_top / m_unit));
    const int width = sheetSize().width() + 2 * Gap;
    QScrollBar *across = horizontalScrollBar();
    across->setRange(0, std::max(0, width - viewport()->width()));
    across->setPageStep(viewport()->width());
    across->setSingleStep(20);
    m_settingBars = false;
}

void PageView::setTop(qint64 top) {
    m_top = top;
    updateScrollBars();
    viewport()->update();
    emit viewChanged();
}

void PageView::showPage(int index) {
    const int last = m_document ? std::max(0, m_document->pageCount() - 1) : 0;
    setTop(sheetTop(std::clamp(index, 0, last)) - Gap / 2);
}

void PageView::applyZoom(double zoom) {
    // The page at the top stays at the top.
    const int page = currentPage();
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    updateScrollBars();
    showPage(page);
}

void PageView::setZoom(double zoom) {
    m_fitWidth = false;
    applyZoom(zoom);
}

void PageView::fitWidth() {
    m_fitWidth = true;
    applyZoom(zoomToFit(viewport()->width()));
}

void PageView::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    if (m_fitWidth)
        applyZoom(zoomToFit(viewport()->width()));
    else
        updateScrollBars();
}

// The whole viewport is repainted rather than shifted, and dx is not needed because sheetLeft
// reads the horizontal bar itself.
void PageView::scrollContentsBy(int dx, int dy) {
    (void)dx;
    if (!m_settingBars && dy != 0) {
        const qint64 room = std::max<qint64>(0, contentHeight() - viewport()->height());
        // The range is rounded up to whole steps, so the last step can pass the end; the minimum
        // holds m_top at room.
        m_top = std::min(room, qint64(verticalScrollBar()->value()) * m_unit);
        emit viewChanged();
    }
    viewport()->update();
}

void PageView::wheelEvent(QWheelEvent *event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Small turns add up: three of 50 make one step and leave 30 for the next event.
    m_wheelAngle += event->angleDelta().y();
    const int steps = m_wheelAngle / 120;
    m_wheelAngle -= steps * 120;
    if (steps != 0)
        emit zoomStepRequested(steps);
    event->accept();
}

std::pair<int, QPointF> PageView::pagePoint(QPoint point) const {
    const qint64 y = m_top + point.y();
    const int page = pageAt(y);
    return {page, QPointF((point.x() - sheetLeft()) / m_zoom, double(y - sheetTop(page)) / m_zoom)};
}

void PageView::mousePressEvent(QMouseEvent *event) {
    if (!m_document || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const auto [page, point] = pagePoint(event->position().toPoint());
    if (m_selection.page() != page)
        m_selection = PageText(*m_document, page);
    // Equal ends are an empty selection, so a click without a drag tints nothing.
    m_anchor = m_cursor = m_selection.positionAt(point);
    viewport()->update();
}

void PageView::mouseMoveEvent(QMouseEvent *event) {
    if (!m_document || !(event->buttons() & Qt::LeftButton) || m_selection.page() < 0)
        return;
    const QPoint at = event->position().toPoint();
    const qint64 y = m_top + at.y();
    // Within the selection's page, whatever the pointer passes over.
    const qint64 top = sheetTop(m_selection.page());
    const double pageY =
        double(std::clamp<qint64>(y, top, top + sheetSize().height()) - top) / m_zoom;
    m_cursor = m_selection.positionAt(QPointF((at.x() - sheetLeft()) / m_zoom, pageY));
    viewport()->update();
}

void PageView::select(const PageText &text, int start, int end) {
    m_selection = text;
    m_anchor = start;
    m_cursor = end;
    // Into sight: the first cell's line, a third of the way down (its page's
    // top at most at the top), when it is not already shown.
    if (start < text.text().size()) {
        const QRectF cell = text.cell(start);
        const qint64 y = sheetTop(text.page()) + qint64(cell.top() * m_zoom);
        const qint64 bottom = y + qint64(cell.height() * m_zoom);
        if (y < m_top || bottom > m_top + viewport()->height())
            setTop(std::max(y - viewport()->height() / 3, sheetTop(text.page()) - Gap / 2));
        // The left edge as the horizontal bar counts it, with the sheet starting at Gap. For a
        // centred sheet the bar's range is 0 to 0, and setValue changes nothing.
        const int x = int(cell.left() * m_zoom) + Gap;
        QScrollBar *across = horizontalScrollBar();
        if (x < across->value() || x > across->value() + viewport()->width() - 2 * Gap)
            across->setValue(x - viewport()->width() / 3);
    }
    viewport()->update();
    emit viewChanged();
}

void PageView::clearSelection() {
    m_selection = PageText();
    m_anchor = m_cursor = 0;
    viewport()->update();
}

QString PageView::selectedText() const {
    if (m_selection.page() < 0)
        return {};
    const int start = std::min(m_anchor, m_cursor);
    const int end = std::max(m_anchor, m_cursor);
    return m_selection.text().mid(start, end - start);
}

void PageView::paintEvent(QPaintEvent *event) {
    QPainter painter(viewport());
    const QRect exposed = event->rect();
    painter.fillRect(exposed, QColor(0x80, 0x80, 0x80));
    if (!m_document)
        return;
    const QSize sheet = sheetSize();
    const int left = sheetLeft();
    const int first = pageAt(m_top + exposed.top());
    const int last = std::min(m_document->pageCount() - 1, pageAt(m_top + exposed.bottom()) + 1);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int index = first; index <= last; ++index) {
        const qint64 top = sheetTop(index) - m_top;
        if (top > exposed.bottom() || top + sheet.height() < exposed.top())
            continue;
        // After the check above, top lies within a sheet's height of the exposed area, so it fits
        // an int.
        const QRect area(left, int(top), sheet.width(), sheet.height());
        painter.fillRect(area, Qt::white);
        painter.save();
        painter.setClipRect(area.intersected(exposed));
        painter.translate(area.topLeft());
        painter.scale(m_zoom, m_zoom);
        // This inner state carries the paper origin and page scale for the layout only. The
        // selection's cells already include both, so they are drawn after the restore, with just
        // the zoom applied.
        painter.save();
        const QPointF origin = m_document->paperOrigin();
        painter.translate(origin);
        const double scale = m_document->pageScale(index);
        painter.scale(scale, scale);
        {
            ScreenPagePainter pagePainter(painter);
            m_document->layOutPage(index, pagePainter);
        }
        painter.restore();
        if (index == m_selection.page() && m_anchor != m_cursor) {
            const QColor tint = palette().color(QPalette::Highlight);
            // Multiplying tints the white paper and leaves black text black; the outer restore
            // ends this mode before the next sheet.
            painter.setCompositionMode(QPainter::CompositionMode_Multiply);
            for (const QRectF &cell :
                 m_selection.cells(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor)))
                painter.fillRect(cell, QColor(tint.red(), tint.green(), tint.blue(), 110));
        }
        painter.restore();
    }
}

} // namespace quorin
