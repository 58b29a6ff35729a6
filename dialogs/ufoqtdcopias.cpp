#include "dialogs/ufoqtdcopias.h"

#include "platform/widgets/dialogkeys.h"
#include "platform/widgets/formdesign.h"
#include "platform/widgets/frameextents.h"
#include "platform/widgets/spinedit.h"
#include "shared/confgeral.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

namespace quorin {

TfoQtdCopias *foQtdCopias = nullptr;

namespace {

constexpr double DesignDpi = 120.0;

double screenScale() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? dpi / DesignDpi : 96.0 / DesignDpi;
}

// The design's font is a narrow one; a wider face at the same character
// height is narrowed until the caption fits the designed width, so that the
// label neither clips nor runs under the spin edit.
void fitToWidth(QFont &font, const QString &text, int width) {
    const int natural = QFontMetrics(font).horizontalAdvance(text);
    if (natural <= width || natural <= 0)
        return;
    int stretch = std::max(50, width * 100 / natural);
    font.setStretch(stretch);
    while (stretch > 50 && QFontMetrics(font).horizontalAdvance(text) > width)
        font.setStretch(--stretch);
}

} // namespace

TfoQtdCopias::TfoQtdCopias(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      m_scale(screenScale()) {
    setObjectName("foQtdCopias");
    setWindowTitle(QStringLiteral("Quantidade de Copias"));
    // Outer size; the frame, once the window manager tells it, is taken out
    // of the client area when the dialog is first shown.
    resize(scaled(337), scaled(157));

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);

    QFont formFont = font();
    formFont.setPixelSize(scaled(13));
    formFont.setBold(false);
    setFont(formFont);

    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    spnQtdCopias = new TSpinEdit(this);
    spnQtdCopias->setObjectName("spnQtdCopias");
    Button1 = new QPushButton(this);
    Button1->setObjectName("Button1");
    applyDesign(*this, Design, m_scale);

    QFont labelFont = formFont;
    labelFont.setPixelSize(scaled(17));
    Label1->setFont(labelFont); // narrowed to fit when the dialog is first shown

    QFont spinFont = formFont;
    spinFont.setBold(true);
    spnQtdCopias->setFont(spinFont);
    spnQtdCopias->setMinValue(1);
    spnQtdCopias->setMaxValue(99);
    spnQtdCopias->setIncrement(1);
    spnQtdCopias->setValue(1);

    Button1->setAutoDefault(false);
    Button1->setDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TfoQtdCopias::Button1Click);

    spnQtdCopias->setFocus(Qt::OtherFocusReason);
}

// Left, top, width, height in pixels at 120 dpi; tab order.
const ControlDesign TfoQtdCopias::Design[3] = {
    {"Label1", nullptr, 32, 35, 163, 20, ControlDesign::NoTab, true, "Quantidade de Copias"},
    {"spnQtdCopias", nullptr, 216, 32, 73, 26, 0, true, nullptr},
    {"Button1", nullptr, 120, 79, 75, 25, 1, true, "OK"},
};

int TfoQtdCopias::scaled(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * m_scale));
}

int TfoQtdCopias::exec() {
    m_modal = true;
    const int result = QDialog::exec();
    m_modal = false;
    return result;
}

// Every way of closing other than "OK" gives the cancel result.
void TfoQtdCopias::reject() {
    done(mrCancel);
}

void TfoQtdCopias::Button1Click() {
    ConfGeral.QtdCopias = spnQtdCopias->Value();
    setModalResult(mrOk);
}

void TfoQtdCopias::setModalResult(int result) {
    if (m_modal)
        done(result);
    else
        setResult(result);
}

void TfoQtdCopias::keyPressEvent(QKeyEvent *event) {
    if (!takeDialogKey(*this, event))
        QDialog::keyPressEvent(event);
}

void TfoQtdCopias::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        if (!m_captionFitted) {
            QFont labelFont = Label1->font();
            fitToWidth(labelFont, Label1->text(), Label1->width());
            Label1->setFont(labelFont);
            m_captionFitted = true;
        }
        // Centred on the screen at its designed outer size, frame included,
        // from the first showing on.
        if (!m_frameKnown) {
            m_frame = frameExtentsBeforeShowing(*this);
            m_frameKnown = true;
        }
        const QSize outer(scaled(337), scaled(157));
        const QRect area = screen() ? screen()->geometry() : QRect(QPoint(0, 0), outer);
        placeOuter(*this,
                   QRect(QPoint(area.x() + (area.width() - outer.width()) / 2,
                                area.y() + (area.height() - outer.height()) / 2),
                         outer),
                   m_frame);
        spnQtdCopias->setFocus(Qt::OtherFocusReason);
        spnQtdCopias->SelectAll();
    }
    QDialog::showEvent(event);
}

} // namespace quorin
