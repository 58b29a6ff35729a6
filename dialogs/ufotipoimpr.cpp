#include "dialogs/ufotipoimpr.h"

#include "dialogs/listadestinos.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/strtoint.h"
#include "platform/widgets/combobox.h"
#include "platform/widgets/eventhandler.h"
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

    const auto place = [this](QWidget *w, const char *name, int left, int top, int width,
                              int height) {
        w->setObjectName(name);
        w->setGeometry(scaled(left), scaled(top), scaled(width), scaled(height));
    };

    // The controls in the order the form creates them.
    Label2 = new QLabel(QStringLiteral("Impressora"), this);
    place(Label2, "Label2", 10, 158, 51, 13);

    ListBox1 = new TListBox(this);
    place(ListBox1, "ListBox1", 78, 156, 79, 18);
    ListBox1->setVisible(false);

    GroupBox1 = new QGroupBox(this);
    place(GroupBox1, "GroupBox1", 10, 71, 196, 31);
    rbCompacta = new TRadioButton(QStringLiteral("Compactada"), GroupBox1);
    place(rbCompacta, "rbCompacta", 20, 12, 92, 14);
    rbNormal = new TRadioButton(QStringLiteral("Normal"), GroupBox1);
    place(rbNormal, "rbNormal", 121, 12, 69, 14);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    place(Button1, "Button1", 217, 118, 61, 20);
    Button1->setAutoDefault(false);
    Button1->setDefault(false);

    GroupBox2 = new QGroupBox(this);
    place(GroupBox2, "GroupBox2", 10, 7, 268, 56);
    Label1 = new QLabel(QStringLiteral("Linhas por pagina"), GroupBox2);
    place(Label1, "Label1", 138, 13, 84, 13);
    rbGrafico = new TRadioButton(QStringLiteral("Grafico"), GroupBox2);
    place(rbGrafico, "rbGrafico", 20, 15, 92, 13);
    rbTexto = new TRadioButton(QStringLiteral("Texto"), GroupBox2);
    place(rbTexto, "rbTexto", 20, 36, 92, 14);
    MaskEdit1 = new TMaskEdit(GroupBox2);
    place(MaskEdit1, "MaskEdit1", 134, 28, 98, 24);

    ComboBox1 = new TComboBox(this);
    place(ComboBox1, "ComboBox1", 78, 154, 200, 21);
    ComboBox2 = new TComboBox(this);
    place(ComboBox2, "ComboBox2", 217, 79, 61, 21);
    ComboBox2->setVisible(false);

    GroupBox3 = new QGroupBox(this);
    place(GroupBox3, "GroupBox3", 10, 110, 196, 31);
    GroupBox3->setVisible(false);
    rbRetrato = new TRadioButton(QStringLiteral("Retrato"), GroupBox3);
    place(rbRetrato, "rbRetrato", 20, 13, 92, 14);
    rbPaisagem = new TRadioButton(QStringLiteral("Paisagem"), GroupBox3);
    place(rbPaisagem, "rbPaisagem", 121, 13, 71, 14);

    // Labels size themselves to their caption, as designed labels do: the
    // fall-back font may be wider than the design's.
    for (QLabel *label : {Label1, Label2})
        label->resize(std::max(label->width(), label->sizeHint().width()), label->height());

    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->setObjectName("PrintDialog1");

    // Tab order: GroupBox2 (rbGrafico, rbTexto, MaskEdit1), GroupBox1
    // (rbCompacta, rbNormal), ComboBox2, GroupBox3 (rbRetrato, rbPaisagem),
    // ComboBox1, Button1, ListBox1.
    const QWidget *chain[] = {rbGrafico, rbTexto,    MaskEdit1, rbCompacta, rbNormal, ComboBox2,
                              rbRetrato, rbPaisagem, ComboBox1, Button1,    ListBox1};
    for (std::size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(const_cast<QWidget *>(chain[i - 1]), const_cast<QWidget *>(chain[i]));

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
    // No cancel button and no default button: Escape does nothing, and Enter
    // presses only a focused OK.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (focusWidget() == Button1 && Button1->isEnabled())
            Button1->click();
        event->accept();
        return;
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TfoTipoImpr::showEvent(QShowEvent *event) {
    if (!event->spontaneous()) {
        // The design's outer size: once the window manager tells the frame,
        // it is taken out of the client area.
        const QSize frame = frameGeometry().size() - geometry().size();
        if (!m_frameFitted && (frame.width() > 0 || frame.height() > 0)) {
            resize(scaled(DesignWidth) - frame.width(), scaled(DesignHeight) - frame.height());
            m_frameFitted = true;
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
