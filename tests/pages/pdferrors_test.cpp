#include "platform/pages/pdfexport.h"
#include "platform/rtl/inouterror.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <string>

using namespace quorin;
using pages::writePdf;

namespace {

// The failure of writing a PDF, with what an administrator reads of it.
struct Failure {
    int code = 0;
    int systemError = 0;
    std::string detail;
};

Failure failureOf(QIODevice &out) {
    try {
        writePdf("report\r\n", {}, out);
    } catch (const EInOutError &e) {
        return {e.errorCode(), e.systemError(), e.detail()};
    }
    return {};
}

} // namespace

// Every failure carries the errno of the system call that failed, read right
// at it, and names the file where the program opened it.
TEST(PdfErrors, FailuresCarryTheFailingCallsErrno) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        const std::string path = dir.filePath("no/such/folder/x.pdf").toStdString();
        QFile nowhere(QString::fromStdString(path));
        const Failure f = failureOf(nowhere);
        EXPECT_EQ(f.code, 2);
        EXPECT_EQ(f.systemError, ENOENT);
        EXPECT_NE(f.detail.find("open for writing " + path), std::string::npos) << f.detail;
    }
    {
        QFile full(QStringLiteral("/dev/full"));
        ASSERT_TRUE(full.open(QIODevice::WriteOnly));
        const Failure f = failureOf(full);
        EXPECT_EQ(f.code, 101);
        EXPECT_EQ(f.systemError, ENOSPC);
    }
    {
        // Not opened here, and opened so as to fail: the writes themselves.
        QFile full(QStringLiteral("/dev/full"));
        const Failure f = failureOf(full);
        EXPECT_EQ(f.code, 101);
        EXPECT_EQ(f.systemError, ENOSPC);
    }
    {
        QFile readOnly(dir.filePath("r.pdf"));
        ASSERT_TRUE(readOnly.open(QIODevice::WriteOnly));
        readOnly.close();
        ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
        const Failure f = failureOf(readOnly);
        EXPECT_EQ(f.systemError, EBADF);
    }
    {
        // A device without a descriptor: its own text as the cause.
        QBuffer closedForWriting;
        ASSERT_TRUE(closedForWriting.open(QIODevice::ReadOnly));
        EXPECT_EQ(failureOf(closedForWriting).systemError, EBADF);
    }
}

// A file written after the program wrote a PDF into it goes on after the PDF.
TEST(PdfErrors, TheFilesPositionFollowsThePdf) {
    QTemporaryDir dir;
    QFile file(dir.filePath("a.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("head\n"), 5);
    writePdf("report\r\n", {}, file);
    const qint64 size = file.pos();
    ASSERT_EQ(file.write("tail\n"), 5);
    file.close();
    QFile back(dir.filePath("a.pdf"));
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    const QByteArray bytes = back.readAll();
    EXPECT_EQ(bytes.size(), size + 5);
    EXPECT_TRUE(bytes.startsWith("head\n%PDF-"));
    EXPECT_TRUE(bytes.endsWith("%%EOF\ntail\n")) << bytes.right(20).toStdString();
}
