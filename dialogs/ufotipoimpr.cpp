#include "dialogs/ufotipoimpr.h"

#include "dialogs/listadestinos.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/dialogkeys.h"
#include "platform/widgets/eventhandler.h"
#include "platform/widgets/formdesign.h"
#include "platform/widgets/frameextents.h"
#include "platform/widgets/listbox.h"
#include "platform/widgets/maskedit.h"
#include "platform/widgets/printdialog.h"
#include "platform/widgets/radiobutton.h"
#include "shared/confgeral.h"
#include "shared/confimpressao.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace quorin {

TfoTipoImpr *foTipoImpr = nullptr;

namespace {

constexpr double DesignDpi = 96.0;
constexpr int DesignLeft = 219;
constexpr int DesignTop = 163;
constexpr int DesignWidth = 375;
constexpr int DesignHeight = 266;

double screenScale() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : DesignDpi;
    return dpi > 0 ? dpi / DesignDpi : 1.0;
}

bool isCode(const TextRef &text, char code) {
    return text.view() == std::string_view(&code, 1);
}

} // namespace

TfoTipoImpr::TfoTipoImpr(QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint),
      m_scale(screenScale()) {
    setObjectName("foTipoImpr");
    setWindowTitle(QString::fromUtf8("Tipo de Impressão"));
    setSizeGripEnabled(false);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);

    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setStyleHint(QFont::SansSerif);
    formFont.setPixelSize(scaled(10));
    setFont(formFont);

    // The controls in the order the form creates them; the design table
    // gives each its parent, place, visibility, caption and tab order.
    Label2 = make<QLabel>("Label2");
    ListBox1 = make<TListBox>("ListBox1");
    GroupBox1 = make<QGroupBox>("GroupBox1");
    rbCompacta = make<TRadioButton>("rbCompacta");
    rbNormal = make<TRadioButton>("rbNormal");
    Button1 = make<QPushButton>("Button1");
    GroupBox2 = make<QGroupBox>("GroupBox2");
    Label1 = make<QLabel>("Label1");
    rbGrafico = make<TRadioButton>("rbGrafico");
    rbTexto = make<TRadioButton>("rbTexto");
    MaskEdit1 = make<TMaskEdit>("MaskEdit1");
    ComboBox1 = make<TComboBox>("ComboBox1");
    ComboBox2 = make<TComboBox>("ComboBox2");
    GroupBox3 = make<QGroupBox>("GroupBox3");
    rbRetrato = make<TRadioButton>("rbRetrato");
    rbPaisagem = make<TRadioButton>("rbPaisagem");
    applyDesign(*this, Design, m_scale);
    Button1->setAutoDefault(false);
    Button1->setDefault(false);

    // Labels size themselves to their caption, as designed labels do: the
    // fall-back font may be wider than the design's.
    for (QLabel *label : {Label1, Label2})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->setObjectName("PrintDialog1");

    rbGrafico->OnClick = [this] { rbGraficoClick(); };
    rbTexto->OnClick = [this] { rbTextoClick(); };
    rbRetrato->OnClick = [this] { rbRetratoClick(); };
    rbPaisagem->OnClick = [this] { rbPaisagemClick(); };
    ComboBox1->OnChange = [this] { ComboBox1Change(); };
    ComboBox1->OnEnter = [this] { ComboBox1Enter(); };
    connect(Button1, &QPushButton::clicked, this,
            [this] { runUserHandler([this] { Button1Click(); }); });

    move(DesignLeft, DesignTop);
    resize(scaled(DesignWidth), scaled(DesignHeight));
}

// Left, top, width, height in pixels at 96 dpi; tab order within the parent.
const ControlDesign TfoTipoImpr::Design[16] = {
    {"Label2", nullptr, 10, 158, 51, 13, ControlDesign::NoTab, true, "Impressora"},
    {"ListBox1", nullptr, 78, 156, 79, 18, 6, false, nullptr},
    {"GroupBox1", nullptr, 10, 71, 196, 31, 1, true, nullptr},
    {"rbCompacta", "GroupBox1", 20, 12, 92, 14, 0, true, "Compactada"},
    {"rbNormal", "GroupBox1", 121, 12, 69, 14, 1, true, "Normal"},
    {"Button1", nullptr, 217, 118, 61, 20, 5, true, "OK"},
    {"GroupBox2", nullptr, 10, 7, 268, 56, 0, true, nullptr},
    {"Label1", "GroupBox2", 138, 13, 84, 13, ControlDesign::NoTab, true, "Linhas por pagina"},
    {"rbGrafico", "GroupBox2", 20, 15, 92, 13, 0, true, "Grafico"},
    {"rbTexto", "GroupBox2", 20, 36, 92, 14, 1, true, "Texto"},
    {"MaskEdit1", "GroupBox2", 134, 28, 98, 24, 2, true, nullptr},
    {"ComboBox1", nullptr, 78, 154, 200, 21, 4, true, nullptr},
    {"ComboBox2", nullptr, 217, 79, 61, 21, 2, false, nullptr},
    {"GroupBox3", nullptr, 10, 110, 196, 31, 3, false, nullptr},
    {"rbRetrato", "GroupBox3", 20, 13, 92, 14, 0, true, "Retrato"},
    {"rbPaisagem", "GroupBox3", 121, 13, 71, 14, 1, true, "Paisagem"},
};

template <typename Control>
Control *TfoTipoImpr::make(const char *name) {
    auto *control = new Control(this);
    control->setObjectName(name);
    return control;
}

int TfoTipoImpr::scaled(int designPixels) const {
    return static_cast<int>(std::lround(designPixels * m_scale));
}

void TfoTipoImpr::FormShow() {
    // 1. The earlier selection, in 8 bits.
    const auto earlier = static_cast<std::int8_t>(ComboBox1->ItemIndex());

    // 2. Phase 1: the printer list file.
    ListaDestinos lista(*ComboBox1, *ComboBox2, *ListBox1);
    lista.Phase1();

    // 3. Compression.
    if (isCode(ConfImpressao.CodCompressao, SI))
        rbCompacta->setChecked(true);
    if (isCode(ConfImpressao.CodCompressao, DC2))
        rbNormal->setChecked(true);

    // 4. and 5. Mode.
    if (ConfImpressao.ModoImpressao == 'T')
        rbTexto->setChecked(true);
    if (ConfImpressao.ModoImpressao == 'G') {
        rbGrafico->setChecked(true);
        GroupBox3->setVisible(true);
    }

    // 6. Orientation, while the group is set visible.
    if (!GroupBox3->isHidden())
        checkOrientation();

    // 7. Lines per page.
    if (ConfImpressao.LinhasPagina == 0)
        ConfImpressao.LinhasPagina = 66;
    char lines[16];
    std::snprintf(lines, sizeof lines, "%3.3d", static_cast<int>(ConfImpressao.LinhasPagina));
    MaskEdit1->setText(lines);

    // 8. Phases 2 and 3.
    if (!lista.FromFile())
        lista.Phase2();
    lista.Phase3();

    // 9. Selection.
    if (earlier != -1) {
        ComboBox1->setItemIndex(earlier);
        ComboBox2->setItemIndex(earlier);
    } else {
        ComboBox1->setItemIndex(ComboBox1->Count() - 1);
        ComboBox2->setItemIndex(ComboBox2->Count() - 1);
    }

    // 10. The earlier destination.
    if (!ConfGeral.NomeImpressora.empty() && ConfGeral.NomeImpressora == ComboBox1->Text())
        ComboBox2->setItemIndex(ComboBox1->ItemIndex());
}

void TfoTipoImpr::checkOrientation() {
    if (rbRetrato->Checked() || rbPaisagem->Checked()) {
        if (ConfImpressao.Orientacao == 'R')
            rbRetrato->setChecked(true);
        if (ConfImpressao.Orientacao == 'P')
            rbPaisagem->setChecked(true);
    } else {
        rbRetrato->setChecked(true);
    }
}

void TfoTipoImpr::Button1Click() {
    ConfImpressao.CodCompressao = std::string_view(&SI, 1);
    if (rbNormal->Checked())
        ConfImpressao.CodCompressao = std::string_view(&DC2, 1);
    ConfImpressao.ModoImpressao = 'T';
    if (rbGrafico->Checked())
        ConfImpressao.ModoImpressao = 'G';
    ConfImpressao.Orientacao = 'P';
    if (!rbPaisagem->Checked())
        ConfImpressao.Orientacao = 'R';
    ConfImpressao.LinhasPagina = strToInt(MaskEdit1->Text());
    ConfGeral.NomeImpressora = ComboBox1->Text();
    ComboBox2->setItemIndex(ComboBox1->ItemIndex());
    ConfGeral.PortaImpressora = ComboBox2->Text();
    ConfImpressao.DestinoImpressao = 'I';
    if (ComboBox1->Text() == ListaDestinos::Preview)
        ConfImpressao.DestinoImpressao = 'V';
    m_closedWithOk = true;
    closeForm();
}

void TfoTipoImpr::rbGraficoClick() {
    GroupBox3->setVisible(true);
    checkOrientation();
    MaskEdit1->setText("066");
    ComboBox1->setEnabled(false);
    PrintDialog1->Execute();
}

void TfoTipoImpr::rbTextoClick() {
    GroupBox3->setVisible(false);
    ComboBox1->setEnabled(true);
    MaskEdit1->setText("066");
}

void TfoTipoImpr::ComboBox1Change() {
    if (ComboBox1->Text() == ListaDestinos::Preview)
        rbTexto->setChecked(true);
}

void TfoTipoImpr::ComboBox1Enter() {
    if (rbGrafico->Checked())
        PrintDialog1->Execute();
}

void TfoTipoImpr::rbRetratoClick() {
    MaskEdit1->setText("066");
}

void TfoTipoImpr::rbPaisagemClick() {
    MaskEdit1->setText("058");
}

// Closing ends a modal showing with mrCancel; shown without exec(), the
// dialog just hides.
void TfoTipoImpr::closeForm() {
    done(mrCancel);
}

// The window system's close (there is no close box, but Alt+F4 and the
// window menu of some desktops still close it): no setting is written.
void TfoTipoImpr::reject() {
    done(mrCancel);
}

void TfoTipoImpr::keyPressEvent(QKeyEvent *event) {
    // With no destination to choose (the list could not be built: a printer
    // list file that cannot be read, no default printer) OK can print
    // nothing chosen and may be refused for good: Escape then leaves the
    // dialog without writing a setting, the one way out on a screen without
    // a window manager. With destinations listed Escape does nothing.
    if (event->key() == Qt::Key_Escape && ComboBox1->count() == 0) {
        event->accept();
        done(mrCancel);
        return;
    }
    if (!takeDialogKey(*this, event))
        QDialog::keyPressEvent(event);
}

void TfoTipoImpr::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        m_closedWithOk = false;
        // At its designed place and outer size, frame included, from the
        // first showing on; afterwards where the user left it.
        if (!m_placed) {
            placeOuter(*this,
                       QRect(DesignLeft, DesignTop, scaled(DesignWidth), scaled(DesignHeight)),
                       frameExtentsBeforeShowing(*this));
            m_placed = true;
        }
        try {
            FormShow();
        } catch (const std::exception &e) {
            Application::showException(e);
        }
    }
    QDialog::showEvent(event);
}

void MostraTipoImpr() {
    if (foTipoImpr->isVisible())
        throw EInvalidOperation("Cannot make a visible window modal");
    foTipoImpr->exec();
}

} // namespace quorin
