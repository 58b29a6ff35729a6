/*
 * Passes the spool job's calls to a dialog held by reference, which must outlive this object. The
 * getters store nothing: they read the dialog at the moment of the call, so their answers belong
 * to its latest showing through ask().
 */
#include "tipoimprprompt.h"

#include "platform/widgets/application.h"

#include "dialogs/ufotipoimpr.h"

namespace quorin {

void TipoImprPrompt::hideOptionGroups() {
    m_dialog.GroupBox1->setVisible(false);
    m_dialog.GroupBox2->setVisible(false);
    m_dialog.GroupBox3->setVisible(false);
}

void TipoImprPrompt::ask() {
    MostraTipoImpr();
}

bool TipoImprPrompt::confirmed() const {
    return m_dialog.ClosedWithOk();
}

std::string TipoImprPrompt::chosenDisplayText() const {
    return m_dialog.ComboBox1->Text();
}

std::string TipoImprPrompt::chosenDevice() const {
    return m_dialog.ComboBox2->Text();
}

std::uint64_t TipoImprPrompt::windowId() const {
    return m_dialog.winId();
}

void TipoImprPrompt::tellNothingOpens(const std::string &text) {
    Application::showErrorBox(text);
}

} // namespace quorin
