#include "textref.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace quorin {

namespace {
std::size_t g_live = 0;
}

std::size_t TextRef::liveCount() noexcept {
    return g_live;
}

void TextRef::assign(std::string_view text) {
    Rep *rep = nullptr;
    if (!text.empty()) {
        rep = static_cast<Rep *>(std::malloc(offsetof(Rep, data) + text.size() + 1));
        if (!rep)
            throw std::bad_alloc();
        rep->size = text.size();
        std::memcpy(rep->data, text.data(), text.size());
        rep->data[text.size()] = '\0';
    }
    release();
    m_rep = rep;
    if (rep)
        ++g_live;
}

void TextRef::release() noexcept {
    // An empty entry is left untouched, so releasing a table of them at exit
    // reads its zero pages but never writes (and so never allocates) them.
    if (m_rep) {
        std::free(m_rep);
        m_rep = nullptr;
        --g_live;
    }
}

} // namespace quorin
