// TComponent: a named part with an owner.
//
// An owner destroys the components it owns when it is destroyed, the last
// created first; a component destroyed on its own leaves its owner's list.
// Names are looked up without regard to letter case (FindComponent), as the
// suite's code reaches components by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorin {

class TComponent {
public:
    explicit TComponent(TComponent *owner = nullptr);
    virtual ~TComponent();
    TComponent(const TComponent &) = delete;
    TComponent &operator=(const TComponent &) = delete;

    const std::string &Name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }
    TComponent *Owner() const { return m_owner; }

    int ComponentCount() const { return static_cast<int>(m_components.size()); }
    TComponent *Components(int index) const { return m_components.at(index); }
    // The owned component of that name, or nullptr.
    TComponent *FindComponent(std::string_view name) const;

private:
    std::string m_name;
    TComponent *m_owner = nullptr;
    std::vector<TComponent *> m_components;
};

} // namespace quorin
