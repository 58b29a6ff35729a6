// The copies dialog, "Quantidade de Copias": asks for a number of copies from
// 1 to 99 and, when "OK" is pressed, stores it in ConfGeral.QtdCopias.
//
// The program entry creates the one instance, foQtdCopias, hidden at start and
// never shows it; a caller shows it modally and, on the result 1, finds the
// count in ConfGeral.QtdCopias.
//
// Flow of a modal run (exec()):
//   - the dialog opens centred on the screen with the focus in spnQtdCopias
//     and its whole text selected (the text survives from one showing to the
//     next);
//   - "OK" (Button1Click) reads spnQtdCopias's Value, stores it in
//     ConfGeral.QtdCopias and ends the run with 1. The focus has always left
//     the spin edit before the click is handled (a mouse press or Tab takes
//     it), so the spin edit has clamped the text to 1..99 by then;
//   - any other way of closing (the close box, Alt+F4, the window menu) ends
//     the run with 2 and leaves ConfGeral.QtdCopias as it was;
//   - there is no cancel button, so Escape does nothing; "OK" is not the
//     default button, so Enter presses it only when it has the focus (in the
//     spin edit, Enter beeps).
// Shown without exec(), "OK" stores the count and the dialog stays open.
//
// Layout: design values are pixels at 120 dpi (outer size 337 x 157, Label1
// 32,35,163,20, spnQtdCopias 216,32,73,26, Button1 120,79,75,25; character
// heights 13, 17 for Label1, 13 bold for the spin edit) and are scaled by the
// screen's logical dpi / 120 when the dialog is built. Label1's font is
// narrowed until its caption fits the designed width when the dialog is
// first shown (before its window is mapped): measuring a caption loads its
// font's glyphs, which the program's start need not wait for while the dialog
// stays hidden.
#pragma once

#include "platform/widgets/formdesign.h"

#include <QDialog>
#include <QMargins>

class QLabel;
class QPushButton;

namespace quorin {

class TSpinEdit;

class TfoQtdCopias : public QDialog {
    Q_OBJECT

public:
    enum ModalResult { mrOk = 1, mrCancel = 2 };

    explicit TfoQtdCopias(QWidget *parent = nullptr);

    // The design: every control at 120 dpi (platform/widgets/formdesign.h).
    static const ControlDesign Design[3];

    // Design pixels (120 dpi) to this screen's pixels.
    int scaled(int designPixels) const;
    // This screen's logical dpi / the design's.
    double scale() const { return m_scale; }

    int exec() override;
    void reject() override;

    QLabel *Label1;
    TSpinEdit *spnQtdCopias;
    QPushButton *Button1;

public slots:
    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setModalResult(int result);

    double m_scale = 1.0;
    bool m_modal = false;
    bool m_frameKnown = false;
    bool m_captionFitted = false;
    QMargins m_frame; // the window manager's frame
};

// The one instance, created by the program entry.
extern TfoQtdCopias *foQtdCopias;

} // namespace quorin
