/*
 * Keeps a tree of ownership: the constructor enters a component in its owner's list, and the
 * destructor deletes the children, then leaves that list.
 */
#include "platform/db/component.h"

#include "platform/rtl/asciicase.h"

#include <algorithm>

namespace quorin {

TComponent::TComponent(TComponent *owner) : m_owner(owner) {
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent() {
    while (!m_components.empty()) {
        TComponent *last = m_components.back();
        m_components.pop_back();
        // Cleared so that the child's destructor does not touch this list, which it has already
        // left.
        last->m_owner = nullptr;
        delete last;
    }
    if (m_owner)
        std::erase(m_owner->m_components, this);
}

TComponent *TComponent::FindComponent(std::string_view name) const {
    const auto it = std::find_if(m_components.begin(), m_components.end(), [&](TComponent *c) {
        return equalsIgnoringAsciiCase(c->m_name, name);
    });
    return it == m_components.end() ? nullptr : *it;
}

} // namespace quorin
