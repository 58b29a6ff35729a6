#include "textrun.h"

namespace quorin::pages {

std::string fontDirectory() {
    return "/usr/share/fonts/truetype/dejavu";
}

std::size_t faceIndex(bool bold, bool italic) {
    return std::size_t((bold ? 2 : 0) + (italic ? 1 : 0));
}

void RunBuilder::place(const PlacedCharacter &c) {
    const bool continues = !m_run.text.empty() && c.x == m_next && c.y == m_run.y &&
                           c.width == m_run.width && c.bold == m_run.bold &&
                           c.italic == m_run.italic && c.underline == m_run.underline;
    if (!continues) {
        flush();
        m_run.x = c.x;
        m_run.y = c.y;
        m_run.width = c.width;
        m_run.bold = c.bold;
        m_run.italic = c.italic;
        m_run.underline = c.underline;
    }
    m_run.text.push_back(c.character);
    m_next = c.x + c.width;
}

void RunBuilder::finish() {
    flush();
}

void RunBuilder::flush() {
    while (!m_run.underline && !m_run.text.empty() && m_run.text.back() == u' ')
        m_run.text.pop_back();
    if (!m_run.text.empty())
        drawRun(m_run);
    m_run.text.clear();
}

} // namespace quorin::pages
