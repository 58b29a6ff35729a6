// writePdf: a report's pages (reportdocument.h) as one PDF document, written
// with Qt's PDF writer: text as real text, the font embedded.
//
//   pages::writePdf(bytes, {pages::Charset::Windows1252, "Letter"}, file);
//
// Throws EInOutError when `out` cannot be written.
#pragma once

#include "reportdocument.h"

#include <functional>

class QIODevice;

namespace quorin::pages {

void writePdf(std::string_view bytes, const RenderOptions &options, QIODevice &out);

// The same for a document already laid out, telling `pageDone` after each
// page is written. `out` must be open for writing.
void writePdf(const ReportDocument &document, QIODevice &out,
              const std::function<void(int)> &pageDone = {});

} // namespace quorin::pages
