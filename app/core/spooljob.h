// The spool job: what the hidden main form does, once, when it is first
// shown. It needs no window of its own: it works through the main form
// (jobform.h) and the print options dialog (destinationprompt.h).
//
//   1. LocalizaSpool (spoollookup.h): the last Tmp*.IMP file of the spool
//      directory, or none; the process's current directory is the spool
//      directory afterwards;
//   2. the form moves out of sight (after the lookup, so a failed lookup
//      leaves it at its designed place);
//   3. no spool file: go to 9;
//   4. the dialog loses its three option groups;
//   5. PortaImpressora := "LPT1";
//   6. the user picks a destination in the dialog; a dialog closed by the
//      window system instead of OK chooses nothing: go to 9, nothing is
//      written or opened;
//   7. PortaImpressora := the chosen device name, "LPT1" when it is empty;
//   8. the chosen display text is "VISUALIZAR" (exactly, letter case
//      significant): VisualizaSpool; otherwise CopiaSpool to PortaImpressora;
//   9. the main form closes, which ends the program.
// A failure (EInOutError and the like) stops the job where it came and
// leaves this function; the form is then not closed, and the caller shows
// the error.
#pragma once

#include "app/core/destinationprompt.h"
#include "app/core/jobform.h"

namespace quorin {

void runSpoolJob(JobForm &form, DestinationPrompt &prompt);

} // namespace quorin
