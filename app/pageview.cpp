#include "pageview.h"

#include "platform/pages/reportdocument.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace quorin {

PageView::PageView(const pages::ReportDocument &document, QWidget *parent)
    : QWidget(parent), m_document(document) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    updateSize();
}

void PageView::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    updateSize();
    update();
}

double PageView::zoomToFit(int width) const {
    const double points = m_document.pageSize().width();
    return points > 0 ? std::clamp((width - 2 * Gap) / points, MinZoom, MaxZoom) : 1.0;
}

QSize PageView::sheetSize() const {
    const QSizeF points = m_document.pageSize();
    return {static_cast<int>(std::lround(points.width() * m_zoom)),
            static_cast<int>(std::lround(points.height() * m_zoom))};
}

int PageView::sheetTop(int index) const {
    return Gap + index * (sheetSize().height() + Gap);
}

int PageView::pageAt(int y) const {
    const int pitch = sheetSize().height() + Gap;
    const int last = std::max(0, m_document.pageCount() - 1);
    return pitch > 0 ? std::clamp((y - Gap / 2) / pitch, 0, last) : 0;
}

void PageView::updateSize() {
    const QSize sheet = sheetSize();
    const int pages = std::max(1, m_document.pageCount());
    setFixedSize(sheet.width() + 2 * Gap, pages * (sheet.height() + Gap) + Gap);
}

void PageView::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    const QRect exposed = event->rect();
    painter.fillRect(exposed, QColor(0x80, 0x80, 0x80));
    const QSize sheet = sheetSize();
    const int first = pageAt(exposed.top());
    const int last = std::min(m_document.pageCount() - 1, pageAt(exposed.bottom()) + 1);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    for (int index = first; index <= last; ++index) {
        const QRect area(Gap, sheetTop(index), sheet.width(), sheet.height());
        if (!area.intersects(exposed))
            continue;
        painter.fillRect(area, Qt::white);
        painter.save();
        painter.setClipRect(area);
        painter.translate(area.topLeft());
        painter.scale(m_zoom, m_zoom);
        m_document.paintPage(painter, index);
        painter.restore();
    }
}

} // namespace quorin
