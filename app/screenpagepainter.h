// ScreenPagePainter: the page painter (platform/pages/pagepainter.h) as the
// report viewer draws pages, with each underline where the PDF writer puts
// it: the font's own underline (its position below the baseline and its
// thickness, from the face's file) under every cell of the run, so that an
// underline stays under its own line on the screen as on paper.
//
//   ScreenPagePainter painter(qpainter);   // points, the paper corner at 0,0
//   document.layOutPage(index, painter);
#pragma once

#include "platform/pages/pagepainter.h"

namespace quorin {

class ScreenPagePainter : public pages::PagePainter {
public:
    // Throws EFOpenError when a font file cannot be read.
    explicit ScreenPagePainter(QPainter &painter);
    ~ScreenPagePainter() override;

protected:
    void drawRun(const pages::TextRun &run) override;

private:
    QPainter &m_painter;
};

} // namespace quorin
