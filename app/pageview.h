// PageView: a report's pages one below the other, as a page printer prints
// them, laid out by the page renderer (platform/pages/reportdocument.h) and
// drawn as the PDF draws them (screenpagepainter.h), in a scroll area of its
// own.
//
// Each page is a white sheet on a grey desk, `Gap` pixels between sheets and
// around them, the sheet's points drawn at zoom() pixels per point. Only the
// sheets in sight are laid out and painted, so a long report costs no more
// to show than a short one. Positions in the column of sheets are 64-bit
// and the scroll bar counts in steps of as many pixels as it takes to stay
// within its range, so every page of any report is reachable at any zoom
// (no widget as tall as all the sheets, which Qt would cut at 16,777,215
// pixels).
//
// The sheets are centred when the area is wider than they are. With fit
// width on (the start), the zoom follows the area's width.
//
// Text: a drag with the left button selects the text of one page in reading
// order (pagetext.h), shown as a tint over its cells; selectedText() is what
// a copy takes. Ctrl and the wheel ask for a zoom step (zoomStepRequested);
// the wheel alone scrolls.
#pragma once

#include "app/pagetext.h"

#include <QAbstractScrollArea>

namespace quorin::pages {
class ReportDocument;
}

namespace quorin {

class PageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int Gap = 12;
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 8.0;

    explicit PageView(QWidget *parent = nullptr);

    // The report shown; the page at the top and the zoom are kept (a
    // selection is dropped). Not owned; must outlive its showing.
    void setDocument(const pages::ReportDocument *document);
    const pages::ReportDocument *document() const { return m_document; }

    double zoom() const { return m_zoom; }
    // Sets the zoom, kept within MinZoom..MaxZoom, and ends fit width; the
    // page at the top stays at the top.
    void setZoom(double zoom);
    // Fit width on: the zoom at which a sheet and its gaps fill the area.
    void fitWidth();
    bool fittingWidth() const { return m_fitWidth; }
    // The zoom at which a sheet and its gaps fill `width` pixels.
    double zoomToFit(int width) const;

    QSize sheetSize() const; // one sheet in pixels at the current zoom
    qint64 sheetTop(int index) const;
    qint64 contentHeight() const;
    // The page whose sheet (or the gap above it) holds `y`.
    int pageAt(qint64 y) const;

    // The page at the top of the area.
    int currentPage() const;
    // Scrolls so that page `index` (kept within the report) is at the top.
    void showPage(int index);
    // The top of the area in the column of sheets.
    qint64 top() const { return m_top; }
    void setTop(qint64 top);

    // Selects text() from `start` to `end` of page `page` and scrolls it
    // into sight.
    void select(const PageText &text, int start, int end);
    void clearSelection();
    QString selectedText() const;
    // The selection's page and its end in that page's text; page -1 when
    // there is no selection.
    int selectionPage() const { return m_selection.page(); }
    int selectionStart() const { return std::min(m_anchor, m_cursor); }
    int selectionEnd() const { return std::max(m_anchor, m_cursor); }

signals:
    // The page at the top, the zoom or the report changed.
    void viewChanged();
    // Ctrl and the wheel: +1 a step in, -1 a step out.
    void zoomStepRequested(int steps);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void applyZoom(double zoom);
    void updateScrollBars();
    int sheetLeft() const;
    // The page under a point of the area and that point in its points.
    std::pair<int, QPointF> pagePoint(QPoint point) const;

    const pages::ReportDocument *m_document = nullptr;
    double m_zoom = 1.0;
    bool m_fitWidth = true;
    qint64 m_top = 0;
    qint64 m_unit = 1; // pixels per step of the vertical scroll bar
    bool m_settingBars = false;
    int m_wheelAngle = 0;
    PageText m_selection; // the text of the selection's page
    int m_anchor = 0;
    int m_cursor = 0;
};

} // namespace quorin
