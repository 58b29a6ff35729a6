// ReportDocument: a report laid out as the pages a page printer prints.
//
// The suite writes its reports for Epson-compatible 9/24-pin dot-matrix
// printers (RenderOptions::pins says which) (8-bit text with ESC/P control codes). A page printer
// cannot take those bytes, so the report is read here as such a printer reads it and drawn as
// pages: each character in the cell of its pitch, in a monospaced font, text as real text. The same
// pages go to a PDF (pdfexport.h) and to the screen (the report viewer), painted by the same code.
//
//   pages::ReportDocument document(bytes, {pages::Charset::Cp850, "A4"});
//   for (int i = 0; i < document.pageCount(); ++i)
//       document.paintPage(painter, i);   // painter in points, page at 0,0
//
// The bytes must outlive the document (it keeps a view, never a copy) and
// a page is laid out again each time it is painted: one pass at construction
// keeps only where each page starts (escpinterpreter.h), so memory grows by
// a few hundred bytes a page and the report is never held twice.
//
// The pages: the media's size (RenderOptions::media), the printer's paper
// corner a quarter inch in from the page's, a quarter inch kept free on every
// side. A page whose widest line (its rightmost printed cell) or whose page
// length (11 inches by default) does not fit in what is left is drawn
// smaller, both ways alike, until both fit; lines are never wrapped. A report
// with nothing printed is one blank page; a page break with nothing after it
// (a final FF) starts no page.
#pragma once

#include "platform/pages/charset.h"
#include "platform/pages/escpinterpreter.h"

#include <QPointF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QPainter;

namespace quorin::pages {
class CharacterSink;
}

namespace quorin::pages {

// Charset and charsetByName() are declared in charset.h.

struct RenderOptions {
    Charset charset = Charset::Windows1252;
    // The page size: a PWG media name as CUPS reports it ("iso_a4_210x297mm",
    // "na_letter_8.5x11in") or a common one ("A4", "Letter", "Legal");
    // an unknown name is A4.
    std::string media = "A4";
    // The printer the report was written for: its units (escpinterpreter.h).
    Pins pins = Pins::TwentyFour;
};

// The printer model of a name: "9" or "24"; nothing for any other.
std::optional<Pins> pinsByName(std::string_view name);

class ReportDocument {
public:
    ReportDocument(std::string_view bytes, const RenderOptions &options);
    // The same, telling `readUpTo` after each page of the first pass the
    // offset below which no later page reads: a caller that holds the bytes
    // in a file mapping may let those pages of it go (they are read again
    // from the file when painted).
    ReportDocument(std::string_view bytes, const RenderOptions &options,
                   const std::function<void(std::size_t)> &readUpTo);
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    int pageCount() const;
    // The page size in points (1/72 inch).
    QSizeF pageSize() const;
    // Paints page `index` (0-based) with the painter's coordinates in points,
    // the page's top left corner at 0,0. Needs a QGuiApplication (the fonts,
    // pagepainter.h); laying the pages out and counting them does not.
    void paintPage(QPainter &painter, int index) const;

    // Gives the characters of page `index` to `sink`, in printer units from
    // the printer's paper corner (escpinterpreter.h), which lies at
    // paperOrigin() on the page and is drawn pageScale() times its size.
    // What paintPage() paints; the PDF writer draws the same. No
    // QGuiApplication needed.
    void layOutPage(int index, CharacterSink &sink) const;
    // The printer's paper corner on every page, in points from its top left.
    static QPointF paperOrigin();

    // The offset of the first report byte that page `index` reads.
    std::size_t pageOffset(int index) const;
    // The scale at which page `index` is drawn: 1, or less when its widest
    // line or its length does not fit.
    double pageScale(int index) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::pages
