// PdfDocumentWriter: report pages written straight as PDF 1.4, page by page,
// to a QIODevice: the runs of each page (textrun.h) as text, in the same
// places, fonts and sizes as the painter draws them on the screen.
//
//   PdfDocumentWriter writer(out, {595, 842});
//   CharacterSink &page = writer.beginPage({18, 18}, 1.0);
//   interpreter.layOutPage(start, &page);
//   writer.endPage();
//   writer.finish();
//
// The file: one Flate-compressed content stream per page, each run one text
// object ("BT /Fk size Tf hscale Tz x y Td <glyphs> Tj ET"): the face at
// the run's em (glyphPoints(), textrun.h) times the page's scale, squeezed
// or stretched (Tz) so that
// every glyph's advance is the run's cell; an underline is a filled
// rectangle at the font's underline; the dots of bit images are filled
// rectangles (forEachDotRectangle(), textrun.h). Objects are numbered as they are
// written and only their offsets are kept, so memory stays flat in the
// number of pages. At the end: the faces that the pages used, each a Type0
// font (Identity-H, glyph ids as codes) over a CIDFontType2 with the
// TrueType file embedded cut down to the glyphs the document drew
// (fontsubset.h; named "ABCDEF+Face" as subsets are) and a ToUnicode map
// of the glyphs used, so the text can be selected and read back; then the
// page tree, the catalog, the cross-reference table and the trailer.
//
// Throws EInOutError when `out` cannot be written (the code from the
// system's error), EFOpenError when a font file cannot be read. Needs no
// QGuiApplication.
#pragma once

#include "platform/pages/escpinterpreter.h"

#include <QPointF>
#include <QSizeF>

#include <memory>

class QIODevice;

namespace quorin::pages {

class PdfDocumentWriter {
public:
    // Writes the file's header; every page has `pageSize` (points, rounded
    // to whole points).
    PdfDocumentWriter(QIODevice &out, QSizeF pageSize);
    ~PdfDocumentWriter();
    PdfDocumentWriter(const PdfDocumentWriter &) = delete;
    PdfDocumentWriter &operator=(const PdfDocumentWriter &) = delete;

    // Starts a page whose printer units are drawn at `origin` (points from
    // the page's top left corner), `scale` times their size; its characters
    // go to the sink returned, valid until endPage().
    CharacterSink &beginPage(QPointF origin, double scale);
    void endPage();
    // Writes the fonts, the page tree and the trailer.
    void finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::pages
