#include "pdfexport.h"

#include "platform/rtl/inouterror.h"

#include <QFileDevice>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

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
        QPdfWriter writer(&out);
        writer.setCreator(QStringLiteral("Quorin"));
        writer.setResolution(72);
        writer.setPageSize(QPageSize(document.pageSize(), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter;
        if (!painter.begin(&writer))
            throwWriteError();
        for (int i = 0; i < document.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            document.paintPage(painter, i);
            if (pageDone)
                pageDone(i);
        }
        if (!painter.end())
            throwWriteError();
    }
    if (auto *file = qobject_cast<QFileDevice *>(&out)) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            throwWriteError();
    }
    if (openedHere)
        out.close();
}

} // namespace quorin::pages
