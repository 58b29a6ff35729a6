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
    void clear() noexcept { release(); }

    // How many TextRefs of the process hold a text right now.
    static std::size_t liveCount() noexcept;

private:
    struct Rep {
        std::size_t size;
        char data[1];
    };
    void assign(std::string_view text);

    Rep *m_rep = nullptr;
};

inline bool operator==(const TextRef &a, std::string_view b) noexcept {
    return a.view() == b;
}
inline bool operator==(const TextRef &a, const TextRef &b) noexcept {
    return a.view() == b.view();
}

// TextTable: a fixed table of N TextRefs that is all zero bytes until an
// entry is assigned. Releasing it at exit walks the entries only when some
// TextRef of the process still holds a text; otherwise every entry is known to
// be empty and the table's pages are left untouched.
template <std::size_t N>
class TextTable {
public:
    constexpr TextTable() noexcept : m_entries{} {}
    TextTable(const TextTable &) = delete;
    TextTable &operator=(const TextTable &) = delete;
    ~TextTable() {
        if (TextRef::liveCount() != 0)
            for (TextRef &entry : m_entries)
                entry.release();
    }

    static constexpr std::size_t size() noexcept { return N; }
    TextRef &operator[](std::size_t i) noexcept { return m_entries[i]; }
    const TextRef &operator[](std::size_t i) const noexcept { return m_entries[i]; }
    TextRef *begin() noexcept { return m_entries; }
    TextRef *end() noexcept { return m_entries + N; }
    const TextRef *begin() const noexcept { return m_entries; }
    const TextRef *end() const noexcept { return m_entries + N; }

private:
    union {
        TextRef m_entries[N];
    };
};

} // namespace quorin
