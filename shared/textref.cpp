#include "textref.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace quorin {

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
}

void TextRef::release() noexcept {
    std::free(m_rep);
    m_rep = nullptr;
}

} // namespace quorin
