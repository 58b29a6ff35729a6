// The report viewer's parts without its window: the text of a page as it is
// found, selected and copied (PageText), the column of sheets of a report far
// taller than a widget can be (PageView), and underlines on the screen where
// the PDF puts them (ScreenPagePainter), compared as pictures.
#include "app/pagetext.h"
#include "app/pageview.h"
#include "app/screenpagepainter.h"
#include "platform/pages/pdfexport.h"
#include "platform/pages/reportdocument.h"
#include "tests/pages/pdftools.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace quorin;

TEST(PageText, LinesColumnsAndOverprints) {
    const struct {
        const char *what;
        std::string bytes;
        QString text;
    } cases[] = {
        {"lines", "AB\r\nCD\r\n", "AB\nCD\n"},
        {"a tab keeps the column", "A\tB\r\n", "A       B\n"},
        {"spaces over letters keep them", "AB\r  X\r\n", "ABX\n"},
        {"a letter over a letter replaces it", "AB\r_\r\n", "_B\n"},
        {"the report's character set", "S\xC7O\r\n", u"SÃO\n"_qs},
        {"a page of nothing", "", ""},
    };
    for (const auto &c : cases) {
        const pages::ReportDocument document(c.bytes, {pages::Charset::Cp850, "A4"});
        const PageText text(document, 0);
        EXPECT_EQ(text.text(), c.text) << c.what;
    }
}

TEST(PageText, PositionsFollowTheCells) {
    const std::string bytes = "ABCD\r\nEFGH\r\n";
    const pages::ReportDocument document(bytes, {});
    const PageText text(document, 0);
    ASSERT_EQ(text.text(), "ABCD\nEFGH\n");
    // Each character's cell: one after the other, the second line below.
    EXPECT_NEAR(text.cell(1).left(), text.cell(0).right(), 1e-9);
    EXPECT_GT(text.cell(5).top(), text.cell(0).top());
    const struct {
        QPointF point;
        int position;
    } cases[] = {
        {text.cell(6).center() - QPointF(text.cell(6).width() / 4, 0), 6}, // left half of F
        {text.cell(6).center() + QPointF(text.cell(6).width() / 4, 0), 7}, // right half of F
        {text.cell(0).topLeft() - QPointF(5, 5), 0},                       // above the text
        {QPointF(1000, text.cell(5).center().y()), 9},                     // right of line 2
        {QPointF(0, 800), 10}, // below the text: the end
    };
    for (const auto &c : cases)
        EXPECT_EQ(text.positionAt(c.point), c.position) << c.point.x() << "," << c.point.y();
    const QList<QRectF> cells = text.cells(2, 7);
    ASSERT_EQ(cells.size(), 2); // "CD" and "EF", one rectangle a line
    EXPECT_EQ(cells[0], text.cell(2).united(text.cell(3)));
    EXPECT_EQ(cells[1], text.cell(5).united(text.cell(6)));
}

// A report taller than the scroll bar's whole range at the largest zoom:
// every page, the last included, is reachable by page and by scroll bar.
TEST(PageView, TheLastPageOfAHugeReportIsReachableAtTheLargestZoom) {
    const int pages = 400000;
    std::string bytes;
    for (int i = 0; i < pages; ++i)
        bytes += i + 1 < pages ? "x\f" : "x";
    const pages::ReportDocument document(bytes, {});
    ASSERT_EQ(document.pageCount(), pages);
    PageView view;
    view.resize(600, 500);
    view.setDocument(&document);
    view.setZoom(PageView::MaxZoom);
    EXPECT_GT(view.contentHeight(), qint64(INT_MAX)) << "not taller than a scroll bar's range";
    view.showPage(pages - 1);
    EXPECT_EQ(view.currentPage(), pages - 1);
    view.showPage(123456);
    EXPECT_EQ(view.currentPage(), 123456);
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(view.currentPage(), pages - 1);
    EXPECT_EQ(view.top() + view.viewport()->height(), view.contentHeight());
    bar->setValue(0);
    EXPECT_EQ(view.currentPage(), 0);
}

namespace {

// The first row from the top of `image` at which the pixels from x0 to x1
// are nearly all dark (a rule, not letters); -1 when there is none.
int firstRule(const QImage &image, int x0, int x1, int fromRow) {
    for (int y = fromRow; y < image.height(); ++y) {
        int dark = 0;
        for (int x = x0; x < x1; ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        if (dark >= (x1 - x0) * 9 / 10)
            return y;
    }
    return -1;
}

} // namespace

TEST(ScreenPagePainter, UnderlinesLieWhereThePdfPutsThem) {
    const std::string bytes = "\x1b@\x1b-1UNDERLINED\x1b-0\r\n_ _ _ _ _\r\nnext line\r\n";
    const pages::RenderOptions options;
    const pages::ReportDocument document(bytes, options);
    const int dpi = 288; // 4 pixels a point
    const double zoom = dpi / 72.0;

    QImage screen((document.pageSize() * zoom).toSize(), QImage::Format_RGB32);
    screen.fill(Qt::white);
    {
        QPainter painter(&screen);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        painter.scale(zoom, zoom);
        painter.translate(document.paperOrigin());
        const double scale = document.pageScale(0);
        painter.scale(scale, scale);
        ScreenPagePainter pagePainter(painter);
        document.layOutPage(0, pagePainter);
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        QFile file(dir.filePath("page.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        pages::writePdf(bytes, options, file);
    }
    pagetest::run("pdftoppm -r " + std::to_string(dpi) + " -f 1 -l 1 -singlefile -png '" +
                  dir.filePath("page.pdf").toStdString() + "' '" +
                  dir.filePath("pdf").toStdString() + "'");
    const QImage pdf(dir.filePath("pdf.png"));
    ASSERT_FALSE(pdf.isNull());
    // pdftoppm rounds the page's size its own way.
    ASSERT_NEAR(pdf.width(), screen.width(), 1);
    ASSERT_NEAR(pdf.height(), screen.height(), 1);

    // The underline under the ten cells of the first line.
    const PageText text(document, 0);
    const int x0 = int(text.cell(0).left() * zoom) + 2;
    const int x1 = int(text.cell(9).right() * zoom) - 2;
    const int lineTop = int(text.cell(0).top() * zoom);
    const int nextTop = int(text.cell(11).top() * zoom); // the second line
    const int onScreen = firstRule(screen, x0, x1, lineTop);
    const int onPaper = firstRule(pdf, x0, x1, lineTop);
    ASSERT_GE(onPaper, lineTop);
    EXPECT_NEAR(onScreen, onPaper, 2) << "the screen's underline is not where the PDF's is";
    EXPECT_LT(onScreen, nextTop) << "the underline runs into the next line";
}
