#include "tform1.h"

#include "app/core/spooljob.h"
#include "app/filelistbox.h"
#include "app/tipoimprprompt.h"
#include "dialogs/ufotipoimpr.h"
#include "platform/widgets/application.h"
#include "platform/widgets/frameextents.h"

#include <QCloseEvent>
#include <QCoreApplication>

namespace quorin {

TForm1 *Form1 = nullptr;

TForm1::TForm1(QWidget *parent) : QWidget(parent) {
    setObjectName("Form1");
    setWindowTitle(QString());
    move(DesignLeft, DesignTop);
    resize(DesignWidth, DesignHeight);
}

void TForm1::FormShow() {
    TipoImprPrompt prompt(*foTipoImpr);
    runSpoolJob(*this, prompt);
}

void TForm1::showMainForm() {
    try {
        FormShow();
    } catch (const std::exception &e) {
        Application::showException(e);
    }
    if (m_closing)
        return;
    // Its designed outer size, frame included, where the job left it.
    placeOuter(*this, QRect(pos(), QSize(DesignWidth, DesignHeight)),
               frameExtentsBeforeShowing(*this));
    if (m_outOfSight)
        showMinimizedFirst(*this); // a window manager keeps part of a normal window in sight
    else
        show();
}

void TForm1::showFileList() {
    m_fileList = new TFileListBox(this);
    m_fileList->setObjectName("FL1");
}

void TForm1::removeFileList() {
    delete std::exchange(m_fileList, nullptr);
}

void TForm1::moveOutOfSight() {
    move(OutOfSightLeft, y());
    m_outOfSight = true;
}

void TForm1::closeMainForm() {
    m_closing = true;
    if (isVisible())
        close();
    quitOnce();
}

void TForm1::closeEvent(QCloseEvent *event) {
    // The main form has no close query: closing it always ends the program.
    event->accept();
    if (!m_closing) {
        m_closing = true;
        quitOnce();
    }
}

void TForm1::closeByWindowSystem() {
    close();
    if (!m_closing) { // the close went nowhere: the program ends all the same
        m_closing = true;
        hide();
        quitOnce();
    }
}

void TForm1::quitOnce() {
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

} // namespace quorin
