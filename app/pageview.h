// PageView: a report's pages one below the other, as a page printer prints
// them, painted by the page renderer (platform/pages/reportdocument.h) with
// the same code that writes the PDF.
//
// Each page is a white sheet on a grey desk, `Gap` pixels between sheets and
// around them, the sheet's points drawn at zoom() pixels per point. Only the
// sheets the paint event exposes are laid out and painted, so a long report
// costs no more to show than a short one. The widget is as large as all its
// sheets together; a scroll area shows a part of it.
#pragma once

#include <QWidget>

namespace quorin::pages {
class ReportDocument;
}

namespace quorin {

class PageView : public QWidget {
public:
    static constexpr int Gap = 12;
    static constexpr double MinZoom = 0.1;
    static constexpr double MaxZoom = 8.0;

    PageView(const pages::ReportDocument &document, QWidget *parent = nullptr);

    double zoom() const { return m_zoom; }
    // Sets the zoom, kept within MinZoom..MaxZoom, and resizes the widget.
    void setZoom(double zoom);
    // The zoom at which a sheet and its gaps fill `width` pixels.
    double zoomToFit(int width) const;

    QSize sheetSize() const; // one sheet in pixels at the current zoom
    int sheetTop(int index) const;
    // The page whose sheet (or the gap above it) holds `y`.
    int pageAt(int y) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateSize();

    const pages::ReportDocument &m_document;
    double m_zoom = 1.0;
};

} // namespace quorin
