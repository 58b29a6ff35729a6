// The hidden main form. It has no content: when the program first shows it,
// its show handler FormShow runs the spool job (app/core/spooljob.h) once,
// through the form's own steps (JobForm: the file list, moving out of sight,
// closing) and the print options dialog (app/tipoimprprompt.h).
//
// showMainForm() is the program's showing of the form: it runs FormShow and,
// when an exception stops the job, shows it in the error box. The form is then
// shown at its current bounds, its outer size the designed 544 x 375 frame
// included: at its designed place (146, 136) when the lookup failed; out of
// sight after the lookup, at left -2000 and minimised, so that a window
// manager (which keeps part of every normal window on the screen) shows
// nothing of it either, while the task bar keeps its entry and its Close.
// The program keeps running until the form is closed. A job that reached its
// end never maps the window.
//
// The form's own caption is empty; what a task bar shows for it is the
// application's title (main.cpp names the application so), as on the error
// box. Closing the form, by the job or by the window system, always ends the
// program: the window manager's close reaches the form even where Qt would
// drop it (platform/widgets/windowsystemclose.h).
#pragma once

#include "app/core/jobform.h"
#include "platform/widgets/windowsystemclose.h"

#include <QWidget>

namespace quorin {

class TFileListBox;

class TForm1 : public QWidget, public JobForm {
    Q_OBJECT

public:
    static constexpr int DesignLeft = 146, DesignTop = 136, DesignWidth = 544, DesignHeight = 375;
    static constexpr int OutOfSightLeft = -2000;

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
    void closeByWindowSystem();

    TFileListBox *m_fileList = nullptr;
    bool m_closing = false;
    bool m_outOfSight = false;
    WindowSystemClose m_windowSystemClose{*this, [this] { closeByWindowSystem(); }};
};

extern TForm1 *Form1;

} // namespace quorin
