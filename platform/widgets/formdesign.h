// A form's design as one table: every control's name, parent, place and size
// in design pixels, tab order, visibility and caption. The form builds itself
// from the table (applyDesign), and the same table tells what the built form
// must look like (the tests read it too).
//
//   const ControlDesign design[] = {
//       {"Label2", nullptr, 10, 158, 51, 13, NoTab, true, "Impressora"},
//       {"rbCompacta", "GroupBox1", 20, 12, 92, 14, 0, true, "Compactada"},
//       ...
//   };
//   applyDesign(*this, design, scale);
//
// applyDesign finds each control among the form's children by its object
// name, puts it under its parent (the form when `parent` is null), at the
// designed geometry scaled by `scale` (rounded), shows or hides it, sets the
// caption of a label or button, and chains the focus in the designed tab
// order: the form's own controls by their tab order, and in place of a
// container (a control some other row names as parent) its children by
// theirs. Controls with NoTab take no place in the chain.
//
// designedTabChain(design) is that chain as names: the controls Tab visits,
// containers replaced by their children.
#pragma once

#include <span>
#include <string>
#include <vector>

class QWidget;

namespace quorin {

struct ControlDesign {
    static constexpr int NoTab = -1;

    const char *name;
    const char *parent; // nullptr: the form itself
    int left, top, width, height;
    int tabOrder; // within the parent; NoTab for none
    bool visible;
    const char *caption; // UTF-8; nullptr for none
};

void applyDesign(QWidget &form, std::span<const ControlDesign> design, double scale);
std::vector<std::string> designedTabChain(std::span<const ControlDesign> design);

} // namespace quorin
