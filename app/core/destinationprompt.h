// DestinationPrompt: the print options dialog as the spool job sees it
// (spooljob.h): it is asked once for a destination, then read back.
#pragma once

#include <cstdint>
#include <string>

namespace quorin {

class DestinationPrompt {
public:
    virtual ~DestinationPrompt() = default;

    // Hides the compression, mode and orientation groups, in this order, so
    // the user sees only the destination list and OK.
    virtual void hideOptionGroups() = 0;
    // Shows the dialog modally; returns when it has closed.
    virtual void ask() = 0;
    // The dialog was closed with OK. A close by the window system (a close
    // box, Alt+F4) chooses nothing: the lists then still hold the entries
    // the dialog preselected, which nobody picked.
    virtual bool confirmed() const = 0;
    // The display text of the chosen entry ("VISUALIZAR" for viewing), empty
    // when nothing is chosen.
    virtual std::string chosenDisplayText() const = 0;
    // The device name of the chosen pair, empty when there is none (viewing,
    // or nothing chosen).
    virtual std::string chosenDevice() const = 0;
    // The dialog's window, the viewer's owner.
    virtual std::uint64_t windowId() const = 0;
    // Says that nothing can open the report for viewing (`text`, the reason),
    // in a box, as the desktop's shell would; returns when it is dismissed.
    virtual void tellNothingOpens(const std::string &text) = 0;
};

} // namespace quorin
