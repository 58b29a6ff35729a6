/*
 * Runs the job from lookup to closing the form, handing the file name found to either the copy or
 * the viewer. The chosen device is kept in the shared ConfGeral.
 */
#include "spooljob.h"

#include "app/core/copiaspool.h"
#include "app/core/spoollookup.h"
#include "app/core/visualizaspool.h"
#include "shared/confgeral.h"
#include "shared/confimpressao.h"

#include <optional>
#include <string>

namespace quorin {

void runSpoolJob(JobForm &form, DestinationPrompt &prompt) {
    const std::optional<std::string> file = LocalizaSpool(form);
    form.moveOutOfSight();
    if (file) {
        prompt.hideOptionGroups();
        ConfGeral.PortaImpressora = "LPT1";
        prompt.ask();
        if (!prompt.confirmed()) { // closed without OK: nothing is sent anywhere
            form.closeMainForm();
            return;
        }
        ConfGeral.PortaImpressora = prompt.chosenDevice();
        if (ConfGeral.PortaImpressora.empty())
            ConfGeral.PortaImpressora = "LPT1";
        if (prompt.chosenDisplayText() != Visualizar)
            CopiaSpool(ConfGeral.PortaImpressora, *file);
        else if (const auto why = VisualizaSpool(prompt.windowId(), *file))
            prompt.tellNothingOpens(*why);
    }
    form.closeMainForm();
}

} // namespace quorin
