// TPrintDialog: the system print dialog component (PrintDialog1).
//
// Execute():
//   1. asks the printer object for its default printer
//      (PrinterSource::current().PrinterIndex()); with none it fails with
//      EPrinter "There is no default printer currently selected" (or the
//      system error) and shows nothing;
//   2. shows Qt's print dialog modally over the owner, on the system's
//      default printer, with the component's defaults: all pages, and no
//      print-to-file, page-range, current-page or selection choices;
//   3. returns true when the user confirmed it. The printer chosen there is
//      not kept: nothing the suite's dialogs write depends on it.
//
// Tests replace step 2 with setExecuteHandlerForTests(): the handler runs in
// place of the modal dialog (after step 1) and gives the result, so a test
// can count the calls and see when they came without a printer dialog.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace quorin {

class TPrintDialog : public QObject {
    Q_OBJECT

public:
    explicit TPrintDialog(QWidget *owner);

    bool Execute();

    using ExecuteHandler = std::function<bool()>;
    // nullptr: the real dialog again.
    static void setExecuteHandlerForTests(ExecuteHandler handler);

private:
    QWidget *m_owner;
};

} // namespace quorin
