// TextRef: a text of the suite's 8-bit strings held behind one pointer.
//
// An empty TextRef is a null pointer and owns nothing, so a large table of
// them is one zero-filled block: it is constant-initialised (no constructor
// runs at start) and its pages stay untouched until an entry is assigned.
// Assigning allocates; destruction releases.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorin {

class TextRef {
public:
    constexpr TextRef() noexcept = default;
    TextRef(std::string_view text) { assign(text); }
    TextRef(const TextRef &other) { assign(other.view()); }
    TextRef(TextRef &&other) noexcept : m_rep(other.m_rep) { other.m_rep = nullptr; }
    TextRef &operator=(const TextRef &other) {
        if (this != &other)
            assign(other.view());
        return *this;
    }
    TextRef &operator=(TextRef &&other) noexcept {
        if (this != &other) {
            release();
            m_rep = other.m_rep;
            other.m_rep = nullptr;
        }
        return *this;
    }
    TextRef &operator=(std::string_view text) {
        assign(text);
        return *this;
    }
    ~TextRef() { release(); }

    bool empty() const noexcept { return m_rep == nullptr; }
    bool isNull() const noexcept { return m_rep == nullptr; }
    std::size_t size() const noexcept { return m_rep ? m_rep->size : 0; }
    std::string_view view() const noexcept {
        return m_rep ? std::string_view(m_rep->data, m_rep->size) : std::string_view();
    }
    std::string str() const { return std::string(view()); }
    void release() noexcept;

private:
    struct Rep {
        std::size_t size;
        char data[1];
    };
    void assign(std::string_view text);

    Rep *m_rep = nullptr;
};

inline bool operator==(const TextRef &a, std::string_view b) noexcept { return a.view() == b; }

} // namespace quorin
