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
// The sheets: the media's size (RenderOptions::media), upright but for the
// fan-fold media, which come as they are fed (FanFoldUS 14 7/8 inches wide,
// pagemedia.h). The whole report is drawn at one scale, so its columns stay
// in place from sheet to sheet: 100 % when its widest line (its rightmost
// printed cell, from the paper's left edge) fits the sheet's width and its
// longest form (the page length, 11 inches by default) the sheet's height,
// so that what was written for pre-printed forms lines up with them; else
// smaller, both ways alike, until what did not fit fits within a quarter
// inch of the sheet's edges. Lines are never wrapped. When the media turned
// a quarter turn draws the report larger, the sheets are turned. The
// printer's paper corner lies a quarter inch in from the sheet's corner, or
// nearer on a side that the report fills (centred on it; at the edge for a
// form exactly the sheet's length).
//
// A printer that declares edges it cannot print on (RenderOptions::
// unprintable) gets all ink inside its printable part: the report stays at
// 100 % when its widest line and its longest form (with the accents above its
// first line) fit between those edges, placed as above but never nearer an
// edge than the printer's margin; else it is drawn smaller, just enough to
// fit between them. A sheet turned a quarter turn keeps the widest of the
// printer's margins on every side.
//
// Short forms (labels, slips: a page length set by ESC C no longer than half
// the sheet) are printed one under another on a sheet, as many as fit,
// each a form length below the one before, as they come off a continuous
// form; a longer form starts a sheet of its own. RenderOptions::formsPerSheet
// limits how many share a sheet (1: each form on a sheet of its own, the
// queue's quorin-forms-per-sheet=1 or --forms-per-sheet 1).
//
// A report with nothing printed is one blank page; a page break with nothing
// after it (a final FF) starts no page.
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
    // At most how many short forms share a sheet; 0: as many as fit.
    int formsPerSheet = 0;
    // The edges of the sheet that the printer cannot print on, in points, as
    // its queue declares them (IPP media-*-margin-supported); all 0 when it
    // declares none.
    struct Margins {
        double left = 0, top = 0, right = 0, bottom = 0;
        bool any() const { return left > 0 || top > 0 || right > 0 || bottom > 0; }
    };
    Margins unprintable = {};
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

    // The sheets.
    int pageCount() const;
    // The sheet's size in points (1/72 inch), turned when the report is
    // drawn across it.
    QSizeF pageSize() const;
    // Paints page `index` (0-based) with the painter's coordinates in points,
    // the page's top left corner at 0,0. Needs a QGuiApplication (the fonts,
    // pagepainter.h); laying the pages out and counting them does not.
    void paintPage(QPainter &painter, int index) const;

    // Gives the characters of sheet `index` to `sink`, in printer units from
    // the printer's paper corner (escpinterpreter.h), which lies at
    // paperOrigin() on the page and is drawn pageScale() times its size; the
    // forms that share the sheet one under another.
    // What paintPage() paints; the PDF writer draws the same. No
    // QGuiApplication needed.
    void layOutPage(int index, CharacterSink &sink) const;
    // The printer's paper corner on every sheet, in points from its top
    // left.
    QPointF paperOrigin() const;

    // The offset of the first report byte that sheet `index` reads.
    std::size_t pageOffset(int index) const;
    // The scale at which every sheet is drawn: 1, or less when the report's
    // widest line or longest form does not fit.
    double pageScale(int index) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quorin::pages
