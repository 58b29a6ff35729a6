// ReportViewer: the window of `quorin --view REPORT`, the report as a page
// printer prints it (PageView), the way the desktop shows it when a report
// is opened (the package's desktop entry for text/x-quorin-report).
//
// Titled with the report's file name. Keys:
//   Page Down, Page Up   the next, the previous page (its top at the top)
//   Home, End            the first, the last page
//   Ctrl++ (Ctrl+=)      zoom in, a step of 1.25
//   Ctrl+-               zoom out
//   Ctrl+0               fit width: a page as wide as the window, kept so
//                        while the window is resized; the zoom it opens with
//   Ctrl+S               "Save as PDF…": the same pages written as a PDF
//                        (platform/pages/pdfexport.h) to a file the user names
//   Escape               closes the window
// The toolbar holds the same commands; the status bar tells the page and
// the zoom.
//
// The report is read once, whole, when the window opens (never written); a
// report that cannot be read is an EInOutError. A PDF that cannot be written
// (EFOpenError "Cannot create file …", or EInOutError from the writer) is
// shown in the error box and the window stays.
#pragma once

#include "platform/pages/reportdocument.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QLabel;
class QScrollArea;

namespace quorin {

class PageView;

class ReportViewer : public QMainWindow {
public:
    // Reads the report at `path` (a Linux path). Throws EInOutError.
    ReportViewer(const std::string &path, const pages::RenderOptions &options);
    ~ReportViewer() override;

    int currentPage() const;
    void showPage(int index);
    void zoomBy(double factor);
    void fitWidth();
    void saveAsPdf();
    // Writes the pages as a PDF to `path`; throws EFOpenError, EInOutError.
    void writePdfTo(const QString &path) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateStatus();
    void applyZoom(double zoom);

    std::string m_name;
    std::string m_bytes;
    pages::RenderOptions m_options;
    std::unique_ptr<pages::ReportDocument> m_document;
    QScrollArea *m_scroll = nullptr;
    PageView *m_view = nullptr;
    QLabel *m_status = nullptr;
    bool m_fitWidth = true;
};

} // namespace quorin
