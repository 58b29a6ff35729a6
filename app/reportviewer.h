// ReportViewer: the window of `quorin --view REPORT`, the report as a page
// printer prints it (PageView), the way the desktop shows it when a report
// is opened (the package's desktop entry for text/x-quorin-report).
//
// Titled "REPORT — page N of M" (the report's file name, the page at the top
// of the view). Keys:
//   Page Down, Page Up   the next, the previous page (its top at the top)
//   Home, End            the first, the last page
//   Ctrl+G               go to a page by its number
//   Ctrl++ (Ctrl+=)      zoom in, a step of 1.25; Ctrl and the wheel too
//   Ctrl+-               zoom out
//   Ctrl+0               fit width: a page as wide as the window, kept so
//                        while the window is resized; the zoom it opens with
//   Ctrl+F               find: the find bar (Enter the next match, Escape
//                        closes the bar)
//   F3, Shift+F3         the next, the previous match (case ignored), the
//                        search going on past the last page at the first
//   Ctrl+C               copies the selected text (a drag with the mouse, or
//                        the match found)
//   Ctrl+S               "Save as PDF…": the same pages written as a PDF
//                        (platform/pages/pdfexport.h) to a file the user names
//   Ctrl+P               "Print…": the print options dialog and the copies
//                        dialog, then the report printed as the program's
//                        job prints it (reportprinter.h)
//   F11                  full screen, and back
//   Ctrl+W, Ctrl+Q, Escape   close the window
// The menus hold every command; View has the character set of the bytes
// 0x80-0xFF (Windows-1252, PC 437, PC 850, PC 860), which starts as
// viewersettings.h says and is remembered for the user when chosen. The
// window opens at the size it had when last closed. The status bar tells the
// page and the zoom.
//
// The report is read once, whole, when the window opens (never written); a
// report that cannot be read is an EInOutError. A PDF that cannot be written
// (EFOpenError "Cannot create file …", or EInOutError from the writer), or
// a print that fails, is shown in the error box and the window stays.
#pragma once

#include "platform/pages/reportdocument.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;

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
    void print();
    void goToPage();
    // Shows the report in another character set and remembers the choice.
    void setCharset(pages::Charset charset);
    pages::Charset charset() const { return m_options.charset; }
    // The next (or previous) match of `text` after (before) the selection,
    // or from the page at the top; false when there is none.
    bool find(const QString &text, bool forward);
    // Writes the pages as a PDF to `path`; throws EFOpenError, EInOutError.
    void writePdfTo(const QString &path) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateStatus();
    void findFromBar(bool forward);
    void escape();

    std::string m_path;
    std::string m_name;
    std::string m_bytes;
    pages::RenderOptions m_options;
    std::unique_ptr<pages::ReportDocument> m_document;
    PageView *m_view = nullptr;
    QLabel *m_status = nullptr;
    QToolBar *m_findBar = nullptr;
    QLineEdit *m_findText = nullptr;
    QList<QAction *> m_charsetActions;
};

} // namespace quorin
