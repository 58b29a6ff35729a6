#include "pdfexport.h"

#include "platform/pages/pdfdocumentwriter.h"
#include "platform/rtl/inouterror.h"
#include "platform/rtl/retryoneintr.h"

#include <QFile>
#include <QFileDevice>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quorin::pages {

namespace {

// A failure Qt reports without an errno: EIO, with Qt's text.
[[noreturn]] void throwDeviceError(const QIODevice &out) {
    EInOutError e = EInOutError::fromErrno(EIO);
    e.because(out.errorString().toStdString());
    throw e;
}

// Opens a device not open yet. A file is opened here, so that a failure
// carries the errno of open(2) itself.
void openForWriting(QIODevice &out) {
    auto *file = qobject_cast<QFile *>(&out);
    if (!file) {
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throwDeviceError(out);
        return;
    }
    const QByteArray name = QFile::encodeName(file->fileName());
    const int fd = retryOnEintr(
        [&] { return ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); });
    if (fd < 0) {
        EInOutError e = EInOutError::fromErrno(errno);
        e.about("open for writing", name.toStdString());
        throw e;
    }
    if (!file->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throwDeviceError(out);
    }
}

} // namespace

void writePdf(std::string_view bytes, const RenderOptions &options, QIODevice &out) {
    const ReportDocument document(bytes, options);
    writePdf(document, out);
}

void writePdf(const ReportDocument &document, QIODevice &out,
              const std::function<void(int)> &pageDone) {
    const bool openedHere = !out.isOpen();
    if (openedHere)
        openForWriting(out);
    if (!out.isWritable())
        throw EInOutError::fromErrno(EBADF);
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
    // The writer wrote a file's descriptor itself (its failures carry their
    // errno); what Qt may still hold is Qt's to report.
    if (auto *file = qobject_cast<QFileDevice *>(&out)) {
        if (!file->flush() || file->error() != QFileDevice::NoError)
            throwDeviceError(out);
    }
    if (openedHere)
        out.close();
}

} // namespace quorin::pages
