// PageText: the text of one page of a report as the viewer finds, selects
// and copies it, each character with the place it is drawn at.
//
// The page's characters (ReportDocument::layOutPage) are read line by line,
// top to bottom, and left to right within a line; a line ends with "\n" in
// text(). Where a line jumps ahead (a tab, a move to a column) the cells it
// passes are spaces, so copied columns stay columns; a character printed
// over another in the same cell replaces it unless it is a space.
//
// Places are in points from the page's top left corner (as paintPage()
// draws it), the cell of each character of text(); a line's "\n" has the
// empty cell just right of the line's last character.
#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

namespace quorin::pages {
class ReportDocument;
}

namespace quorin {

class PageText {
public:
    PageText() = default;
    PageText(const pages::ReportDocument &document, int page);

    int page() const { return m_page; }
    const QString &text() const { return m_text; }
    // The cell of character `index` of text().
    QRectF cell(int index) const { return m_cells.at(index); }
    // The text position (0..text().size()) nearest to `point` in reading
    // order: before the character under it or nearest to it on its line;
    // above the first line 0, below the last the end.
    int positionAt(QPointF point) const;
    // The cells of text() from `start` to `end` (not included), one
    // rectangle per line.
    QList<QRectF> cells(int start, int end) const;

private:
    int m_page = -1;
    QString m_text;
    QList<QRectF> m_cells;
};

} // namespace quorin
