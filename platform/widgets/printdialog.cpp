#include "platform/widgets/printdialog.h"

#include "platform/widgets/printersource.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace quorin {

namespace {
TPrintDialog::ExecuteHandler &executeHandler() {
    static TPrintDialog::ExecuteHandler handler;
    return handler;
}
} // namespace

TPrintDialog::TPrintDialog(QWidget *owner) : QObject(owner), m_owner(owner) {}

bool TPrintDialog::Execute() {
    PrinterSource::current().PrinterIndex();
    if (executeHandler())
        return executeHandler()();
    QPrinter printer;
    QPrintDialog dialog(&printer, m_owner);
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

void TPrintDialog::setExecuteHandlerForTests(ExecuteHandler handler) {
    executeHandler() = std::move(handler);
}

} // namespace quorin
