// The hidden main form. It has no content: its show handler runs the whole
// job once, when the program first shows it.
//
//   1. LocalizaSpool: the last Tmp*.IMP file of the spool directory, or none
//      (the process's current directory is the spool directory afterwards);
//   2. the form moves out of sight (left -2000);
//   3. no spool file: go to 9;
//   4. the print options dialog loses its three option groups;
//   5. PortaImpressora := "LPT1";
//   6. MostraTipoImpr: the user picks a destination;
//   7. PortaImpressora := the dialog's device list text, "LPT1" when empty;
//   8. "VISUALIZAR" chosen: VisualizaSpool, else CopiaSpool to PortaImpressora;
//   9. the form closes, which ends the program.
//
// Show() stands for the platform's showing of the form: it runs FormShow and,
// when an exception stops the job, shows it in the error box. The form is then
// put on the screen at its current bounds (its designed place when the lookup
// failed, out of sight after step 2) and the program keeps running until the
// form is closed. A job that reached step 9 never maps the window.
#pragma once

#include <QWidget>

namespace quorin {

class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);

    void FormShow();
    void Show();
    void Close();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_closing = false;
};

extern TForm1 *Form1;

} // namespace quorin
