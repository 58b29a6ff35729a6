// writePdf: a report's pages (reportdocument.h) as one PDF document, written
// with Qt's PDF writer: text as real text, the font embedded.
//
//   pages::writePdf(bytes, {pages::Charset::Windows1252, "Letter"}, file);
//
// `out` is written from where it stands when it is open for writing; a
// device not open yet is opened (truncated) and closed again afterwards.
// Throws EInOutError when `out` cannot be opened or written (the code from
// the system's error: 101 for a full disk). Needs a QGuiApplication (the
// fonts).
#pragma once

#include "reportdocument.h"

#include <functional>

class QIODevice;

namespace quorin::pages {

void writePdf(std::string_view bytes, const RenderOptions &options, QIODevice &out);

// The same for a document already laid out, telling `pageDone` after each
// page is written.
void writePdf(const ReportDocument &document, QIODevice &out,
              const std::function<void(int)> &pageDone = {});

} // namespace quorin::pages
