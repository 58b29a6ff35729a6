// TipoImprPrompt: the print options dialog foTipoImpr as the spool job asks
// it for a destination (app/core/destinationprompt.h).
//
//   hideOptionGroups()   GroupBox1, GroupBox2 and GroupBox3 hidden, in order
//   ask()                MostraTipoImpr()
//   confirmed()          the dialog's last showing ended with OK
//   chosenDisplayText()  ComboBox1's selected entry
//   chosenDevice()       ComboBox2's text
//   windowId()           the dialog's native window
//   tellNothingOpens()   the application's error box with the reason
#pragma once

#include "app/core/destinationprompt.h"

namespace quorin {

class TfoTipoImpr;

class TipoImprPrompt : public DestinationPrompt {
public:
    explicit TipoImprPrompt(TfoTipoImpr &dialog) : m_dialog(dialog) {}

    void hideOptionGroups() override;
    void ask() override;
    bool confirmed() const override;
    std::string chosenDisplayText() const override;
    std::string chosenDevice() const override;
    std::uint64_t windowId() const override;
    void tellNothingOpens(const std::string &text) override;

private:
    TfoTipoImpr &m_dialog;
};

} // namespace quorin
