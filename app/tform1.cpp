#include "tform1.h"

#include "app/core/copiaspool.h"
#include "app/core/visualizaspool.h"
#include "app/localizaspool.h"
#include "dialogs/ufotipoimpr.h"
#include "platform/widgets/application.h"
#include "shared/confgeral.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace quorin {

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle(QString());
    move(146, 136);
    resize(544, 375);
}

void TForm1::FormShow() {
    const std::optional<std::string> file = LocalizaSpool(this);
    move(-2000, y());
    if (file) {
        foTipoImpr->GroupBox1->setVisible(false);
        foTipoImpr->GroupBox2->setVisible(false);
        foTipoImpr->GroupBox3->setVisible(false);
        ConfGeral.PortaImpressora = "LPT1";
        MostraTipoImpr();
        ConfGeral.PortaImpressora = foTipoImpr->ComboBox2->Text();
        if (ConfGeral.PortaImpressora.empty())
            ConfGeral.PortaImpressora = "LPT1";
        if (foTipoImpr->ComboBox1->Text() != "VISUALIZAR")
            CopiaSpool(ConfGeral.PortaImpressora, *file);
        else
            VisualizaSpool(foTipoImpr->winId(), *file);
    }
    Close();
}

void TForm1::Show() {
    try {
        FormShow();
    } catch (const std::exception &e) {
        Application::showException(e);
    }
    if (!m_closing)
        QWidget::show();
}

void TForm1::Close() {
    m_closing = true;
    if (isVisible())
        QWidget::close();
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent *event) {
    // The main form has no close query: closing it always ends the program.
    event->accept();
    if (!m_closing) {
        m_closing = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                                  Qt::QueuedConnection);
    }
}

} // namespace quorin
