#include "textchannel.h"

#include <cstring>
#include <utility>

namespace quorin {

namespace {
constexpr char CR = '\r';
constexpr char CtrlZ = '\x1a';
} // namespace

// ---- reading ---------------------------------------------------------------

TextReader::TextReader(fs::InputFile file)
    : m_file(std::move(file)), m_buffer(new char[ReadBlockSize]) {}

bool TextReader::fill() {
    m_pos = 0;
    m_end = m_file.read(m_buffer.get(), ReadBlockSize);
    return m_end > 0;
}

bool TextReader::eof() {
    if (m_pos == m_end && !fill())
        return true;
    return m_buffer[m_pos] == CtrlZ;
}

void TextReader::readLine(std::string &line) {
    line.clear();
    for (;;) {
        if (m_pos == m_end && !fill())
            return;
        const char *start = m_buffer.get() + m_pos;
        const char *stop = m_buffer.get() + m_end;
        // The line ends at the first CR or Ctrl-Z, whichever comes first.
        const char *p =
            static_cast<const char *>(std::memchr(start, CR, std::size_t(stop - start)));
        if (!p)
            p = stop;
        if (const void *z = std::memchr(start, CtrlZ, std::size_t(p - start)))
            p = static_cast<const char *>(z);
        line.append(start, p);
        m_pos = static_cast<std::size_t>(p - m_buffer.get());
        if (p == stop)
            continue;
        if (*p == CtrlZ)
            return;
        ++m_pos; // the CR
        if (m_pos == m_end && !fill())
            return;
        if (m_buffer[m_pos] == '\n')
            ++m_pos;
        return;
    }
}

void TextReader::close() {
    m_file.close();
}

// ---- writing ---------------------------------------------------------------

TextWriter::TextWriter(std::unique_ptr<OutputTarget> target)
    : m_target(std::move(target)), m_eachLine(m_target->characterDevice()),
      m_capacity(m_eachLine ? LineBufferSize : BlockSize), m_buffer(new char[m_capacity]) {}

TextWriter::~TextWriter() {
    abandon();
}

void TextWriter::flush() {
    if (m_used == 0)
        return;
    const std::size_t used = std::exchange(m_used, 0);
    m_target->write(std::string_view(m_buffer.get(), used));
}

void TextWriter::put(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = m_capacity - m_used;
        const std::size_t take = bytes.size() < room ? bytes.size() : room;
        std::memcpy(m_buffer.get() + m_used, bytes.data(), take);
        m_used += take;
        bytes.remove_prefix(take);
        if (m_used == m_capacity)
            flush();
    }
}

void TextWriter::writeLine(std::string_view line) {
    put(line);
    put("\r\n");
    if (m_eachLine)
        flush();
}

void TextWriter::close() {
    if (m_closed)
        return;
    m_closed = true;
    try {
        flush();
    } catch (...) {
        m_target->abandon();
        throw;
    }
    m_target->close();
}

void TextWriter::abandon() noexcept {
    if (m_closed)
        return;
    m_closed = true;
    try {
        flush();
    } catch (...) {
        // Reported already, or not at all: the copy has failed anyway.
    }
    m_target->abandon();
}

} // namespace quorin
