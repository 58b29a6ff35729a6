#include "pdfexport.h"

#include "platform/pages/pdfdocumentwriter.h"
#include "platform/rtl/inouterror.h"

#include <QFileDevice>

#include <cerrno>

namespace quorin::pages {

namespace {

[[noreturn]] void throwWriteError() {
    throw EInOutError::fromErrno(errno ? errno : EIO);
}

} // namespace

void writePdf(std::string_view bytes, const RenderOptions &options, QIODevice &out) {
    const ReportDocument document(bytes, options);
    writePdf(document, out);
}

void writePdf(const ReportDocument &document, QIODevice &out,
              const std::function<void(int)> &pageDone) {
    errno = 0;
    const bool openedHere = !out.isOpen();
    if (openedHere && !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throwWriteError();
    if (!out.isWritable()) {
        errno = EBADF;
        throwWriteError();
    }
    {
        PdfDocumentWriter writer(out, document.pageSize());
        for (int i = 0; i < document.pageCount(); ++i) {
            CharacterSink &page = writer.beginPage(document.paperOrigin(), document.pageScale(i));
            document.layOutPage(i, page);
            writer.endPage();
            if (pageDone)
                pageDone(i);
        }
        writer.finish();
    }
    errno = 0;
    if (auto *file = qobject_cast<QFileDevice *>(&out)) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            throwWriteError();
    }
    if (openedHere)
        out.close();
}

} // namespace quorin::pages
