/*
 * Runs a modal print dialog through a replaceable runner. Execute asks for the default printer
 * first, so a failure there comes before any dialog.
 */
#include "platform/widgets/printdialog.h"

#include "platform/cups/printer.h"
#include "platform/rtl/scopedoverride.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

namespace quorin {

bool PrintDialogRunner::run(QWidget *owner) {
    QPrinter printer;
    // The dialog uses the printer declared above it, which is therefore destroyed after it.
    QPrintDialog dialog(&printer, owner);
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    return dialog.exec() == QDialog::Accepted;
}

TPrintDialog::TPrintDialog(QWidget *owner) : QObject(owner), m_owner(owner) {}

bool TPrintDialog::Execute() {
    TPrinter::instance().PrinterIndex();
    static PrintDialogRunner real;
    return ScopedOverride<PrintDialogRunner>::inUse(real).run(m_owner);
}

} // namespace quorin
