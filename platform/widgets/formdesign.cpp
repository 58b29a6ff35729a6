/*
 * Builds a form in two passes over one table: first each row places its control, then the tab
 * chain is computed from the same rows and applied pair by pair. Parent links between rows are
 * plain names, and the chain is collected by walking them down from the form.
 */
#include "formdesign.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorin {

namespace {

bool sameName(const char *a, const char *b) {
    // Two nulls match, which is how the form's own rows are found when the parent is null.
    return (a == nullptr && b == nullptr) || (a && b && std::strcmp(a, b) == 0);
}

bool isContainer(std::span<const ControlDesign> design, const char *name) {
    return std::any_of(design.begin(), design.end(),
                       [&](const ControlDesign &row) { return sameName(row.parent, name); });
}

// The rows under `parent` that take part in the chain, in tab order.
std::vector<const ControlDesign *> tabbed(std::span<const ControlDesign> design,
                                          const char *parent) {
    std::vector<const ControlDesign *> rows;
    for (const ControlDesign &row : design)
        if (sameName(row.parent, parent) && row.tabOrder != ControlDesign::NoTab)
            rows.push_back(&row);
    // Stable, so rows with equal tab orders keep their table order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto *a, const auto *b) { return a->tabOrder < b->tabOrder; });
    return rows;
}

// A container's tab order only decides where its children go in the chain. A container marked
// NoTab drops out together with its children.
void collectChain(std::span<const ControlDesign> design, const char *parent,
                  std::vector<std::string> &chain) {
    for (const ControlDesign *row : tabbed(design, parent)) {
        if (isContainer(design, row->name))
            collectChain(design, row->name, chain);
        else
            chain.emplace_back(row->name);
    }
}

} // namespace

std::vector<std::string> designedTabChain(std::span<const ControlDesign> design) {
    std::vector<std::string> chain;
    collectChain(design, nullptr, chain);
    return chain;
}

void applyDesign(QWidget &form, std::span<const ControlDesign> design, double scale) {
    // Rounds to nearest, halves away from zero: 13 at scale 1.5 is 19.5 and gives 20.
    const auto scaled = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
    const auto find = [&form](const char *name) -> QWidget * {
        if (!name)
            return &form;
        // Searches at any depth, so a control already moved under a container is still found.
        auto *widget = form.findChild<QWidget *>(QString::fromUtf8(name));
        Q_ASSERT_X(widget, "applyDesign", name);
        return widget;
    };
    for (const ControlDesign &row : design) {
        QWidget *widget = find(row.name);
        QWidget *parent = find(row.parent);
        // Must come before the geometry, which is relative to the parent, and before setVisible,
        // because setParent hides the widget.
        if (widget->parentWidget() != parent)
            widget->setParent(parent);
        widget->setGeometry(scaled(row.left), scaled(row.top), scaled(row.width),
                            scaled(row.height));
        widget->setVisible(row.visible);
        if (row.caption) {
            const QString caption = QString::fromUtf8(row.caption);
            if (auto *label = qobject_cast<QLabel *>(widget))
                label->setText(caption);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                button->setText(caption);
        }
    }
    const std::vector<std::string> chain = designedTabChain(design);
    // Runs after every control has its final parent, as setTabOrder needs both in the same window.
    // A chain A, B, C links A to B, then B to C; fewer than two names link nothing.
    for (std::size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(find(chain[i - 1].c_str()), find(chain[i].c_str()));
}

} // namespace quorin
