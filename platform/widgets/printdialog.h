// TPrintDialog: the system print dialog component (PrintDialog1).
//
// Execute():
//   1. asks the printer object for its default printer
//      (TPrinter::instance().PrinterIndex()); with none it fails with
//      EPrinter "There is no default printer currently selected" (or the
//      system error) and shows nothing;
//   2. shows Qt's print dialog modally over the owner, on the system's
//      default printer, with the component's defaults: all pages, and no
//      print-to-file, page-range, current-page or selection choices;
//   3. returns true when the user confirmed it. The printer chosen there is
//      not kept: nothing the suite's dialogs write depends on it.
//
// Step 2 is a PrintDialogRunner; tests put their own in front with
// ScopedOverride<PrintDialogRunner> to count the showings and give the
// answer without a printer dialog.
#pragma once

#include <QObject>

class QWidget;

namespace quorin {

// The modal part of Execute(): the real one shows Qt's print dialog over
// `owner` and returns true when the user confirmed it.
class PrintDialogRunner {
public:
    virtual ~PrintDialogRunner() = default;
    virtual bool run(QWidget *owner);
};

class TPrintDialog : public QObject {
    Q_OBJECT

public:
    explicit TPrintDialog(QWidget *owner);

    bool Execute();

private:
    QWidget *m_owner;
};

} // namespace quorin
