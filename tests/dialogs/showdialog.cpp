// Shows the copies dialog once in a real window, for the X11 test and the
// screenshot: runs it modally, then prints the modal result, the stored count
// and the dialog's geometry and its controls' (in client coordinates):
//
//   result=1 QtdCopias=99 text=99
//   window=377,321,270,126 Label1=26,28,130,16 spnQtdCopias=173,26,58,21 Button1=96,63,60,20
#include "dialogs/ufoqtdcopias.h"

#include "platform/widgets/spinedit.h"
#include "shared/confgeral.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace {

QByteArray rect(const QRect &r) {
    return QByteArray::number(r.x()) + ',' + QByteArray::number(r.y()) + ',' +
           QByteArray::number(r.width()) + ',' + QByteArray::number(r.height());
}

} // namespace

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    auto dialog = std::make_unique<quorin::TfoQtdCopias>();
    quorin::foQtdCopias = dialog.get();
    QRect window;
    QObject::connect(dialog.get(), &QDialog::finished, [&] { window = dialog->frameGeometry(); });
    const int result = dialog->exec();
    std::printf("result=%d QtdCopias=%d text=%s\n", result, quorin::ConfGeral.QtdCopias,
                dialog->spnQtdCopias->Text().c_str());
    std::printf("window=%s Label1=%s spnQtdCopias=%s Button1=%s\n", rect(window).constData(),
                rect(dialog->Label1->geometry()).constData(),
                rect(dialog->spnQtdCopias->geometry()).constData(),
                rect(dialog->Button1->geometry()).constData());
    quorin::foQtdCopias = nullptr;
    return 0;
}
