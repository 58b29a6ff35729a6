// The hidden main form. It has no content: when the program first shows it,
// its show handler FormShow runs the spool job (app/core/spooljob.h) once,
// through the form's own steps (JobForm: the file list, moving out of sight,
// closing) and the print options dialog (app/tipoimprprompt.h).
//
// showMainForm() is the program's showing of the form: it runs FormShow and,
// when an exception stops the job, shows it in the error box. The form is then
// put on the screen at its current bounds (its designed place when the lookup
// failed, out of sight after the lookup) and the program keeps running until
// the form is closed. A job that reached its end never maps the window.
// Closing the form, by the job or by the window system, always ends the
// program.
#pragma once

#include "app/core/jobform.h"

#include <QWidget>

namespace quorin {

class TFileListBox;

class TForm1 : public QWidget, public JobForm {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    void FormShow();
    void showMainForm();

    // JobForm
    void showFileList() override;
    void removeFileList() override;
    void moveOutOfSight() override;
    void closeMainForm() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void quitOnce();

    TFileListBox *m_fileList = nullptr;
    bool m_closing = false;
};

extern TForm1 *Form1;

} // namespace quorin
