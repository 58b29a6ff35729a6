// The print options dialog, "Tipo de Impressão" (foTipoImpr).
//
// The user picks a destination in ComboBox1 (pairs built by ListaDestinos,
// listadestinos.h) and, in three option groups, compression (GroupBox1),
// mode with lines per page (GroupBox2) and orientation (GroupBox3). OK
// (Button1Click) writes the choices into ConfImpressao and ConfGeral and
// closes the dialog; the caller then reads ComboBox1->Text() (the display
// text) and ComboBox2->Text() (its device name, empty for "VISUALIZAR").
//
// FormShow runs each time the dialog is shown by the program (showEvent,
// before the dialog is drawn), in this order:
//   1. S = ComboBox1's selected index as a signed 8-bit value (-1: none);
//   2. ListaDestinos phase 1 (the printer list file);
//   3. CodCompressao SI checks rbCompacta, DC2 checks rbNormal;
//   4. ModoImpressao 'T' checks rbTexto;
//   5. ModoImpressao 'G' checks rbGrafico, then shows GroupBox3;
//   6. while GroupBox3 is set visible: with an orientation checked, 'R'
//      checks rbRetrato and 'P' rbPaisagem; with none, rbRetrato;
//   7. LinhasPagina 0 becomes 66 (stored); the field shows it as "%3.3d";
//   8. ListaDestinos phase 2 (only without the file), then phase 3;
//   9. S != -1: index S in both lists; S == -1: the last entry of each;
//  10. a non-empty NomeImpressora equal to ComboBox1's text makes ComboBox2
//      follow ComboBox1's index.
// A check runs the button's handler (radiobutton.h), so step 5 opens the
// system print dialog before this dialog appears. A failure ends FormShow
// where it came; it is shown in the error box and the dialog is shown all
// the same, as far as FormShow got.
//
// Button1Click: CodCompressao (DC2 when rbNormal, else SI), ModoImpressao
// ('G' when rbGrafico, else 'T'), Orientacao ('P' when rbPaisagem, else 'R'),
// LinhasPagina (strToInt of the field: "'%s' is not a valid integer value"
// stops here, the dialog stays open), NomeImpressora (ComboBox1's text),
// ComboBox2 to ComboBox1's index, PortaImpressora (ComboBox2's text),
// DestinoImpressao ('V' for "VISUALIZAR", else 'I'); then closes, which ends
// a modal showing with 2 (mrCancel), a result nobody reads.
//
// Handlers: rbGraficoClick (shows GroupBox3, orientation as in step 6, field
// "066", disables ComboBox1, opens the print dialog), rbTextoClick (hides
// GroupBox3, enables ComboBox1, field "066"), rbRetratoClick ("066"),
// rbPaisagemClick ("058"), ComboBox1Change (the user picked "VISUALIZAR":
// checks rbTexto), ComboBox1Enter (rbGrafico checked: the print dialog).
//
// Window: caption "Tipo de Impressão"; outer frame at (219, 163), outer
// size 375 x 266; sizeable with minimise and maximise boxes and no close
// box; the controls at their design places (pixels at 96 dpi, scaled by the
// screen's logical dpi / 96), the labels widened to their caption; font
// "MS Sans Serif" of 10 pixels (a sans face where it is missing). There is no cancel and no default
// button: Escape does nothing, and Enter presses OK only when OK has the focus. Closing through the
// window system ends a modal showing with 2 and writes nothing; ClosedWithOk()
// tells the two ends of a showing apart (the caller prints only after OK). The focus stays where
// the user left it from one showing to the next.
#pragma once

#include "platform/widgets/combobox.h"
#include "platform/widgets/formdesign.h"
#include "platform/widgets/listbox.h"
#include "platform/widgets/maskedit.h"
#include "platform/widgets/printdialog.h"
#include "platform/widgets/radiobutton.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace quorin {

class TfoTipoImpr : public QDialog {
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    explicit TfoTipoImpr(QWidget *parent = nullptr);

    // The design: every control at 96 dpi (platform/widgets/formdesign.h).
    static const ControlDesign Design[16];

    // Design pixels (96 dpi) to this screen's pixels.
    int scaled(int designPixels) const;
    // This screen's logical dpi / the design's.
    double scale() const { return m_scale; }

    QGroupBox *GroupBox1;
    TRadioButton *rbCompacta;
    TRadioButton *rbNormal;
    QPushButton *Button1;
    QGroupBox *GroupBox2;
    TRadioButton *rbGrafico;
    TRadioButton *rbTexto;
    QLabel *Label1;
    TMaskEdit *MaskEdit1;
    QLabel *Label2;
    TComboBox *ComboBox1;
    TComboBox *ComboBox2;
    QGroupBox *GroupBox3;
    TRadioButton *rbRetrato;
    TRadioButton *rbPaisagem;
    TListBox *ListBox1;
    TPrintDialog *PrintDialog1;

    void FormShow();
    void Button1Click();
    void rbGraficoClick();
    void rbTextoClick();
    void ComboBox1Change();
    void ComboBox1Enter();
    void rbRetratoClick();
    void rbPaisagemClick();

    void reject() override;

    // The last showing ended with OK (false while showing, and after a close
    // by the window system).
    bool ClosedWithOk() const { return m_closedWithOk; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    template <typename Control>
    Control *make(const char *name);
    void checkOrientation();
    void closeForm();

    double m_scale = 1.0;
    bool m_placed = false;
    bool m_closedWithOk = false;
};

// The one instance, created hidden by the program entry.
extern TfoTipoImpr *foTipoImpr;

// Shows foTipoImpr modally and returns when it has closed (the result is not
// read). Throws EInvalidOperation "Cannot make a visible window modal" when
// the dialog is visible already.
void MostraTipoImpr();

} // namespace quorin
