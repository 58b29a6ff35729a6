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
    const void *z = std::memchr(m_buffer.get(), CtrlZ, m_end);
    m_ctrlZ = z ? std::size_t(static_cast<const char *>(z) - m_buffer.get()) : m_end;
    return m_end > 0;
}

bool TextReader::eof() {
    if (m_pos == m_end && !fill())
        return true;
    return m_pos == m_ctrlZ;
}

std::string_view TextReader::readLine() {
    bool gathering = false; // the line's start is in m_line
    for (;;) {
        if (m_pos == m_end && !fill())
            break;
        // The line ends at the first CR or Ctrl-Z, whichever comes first.
        const char *start = m_buffer.get() + m_pos;
        const char *limit = m_buffer.get() + m_ctrlZ;
        const char *p =
            static_cast<const char *>(std::memchr(start, CR, std::size_t(limit - start)));
        if (!p)
            p = limit;
        const std::string_view piece(start, std::size_t(p - start));
        m_pos = std::size_t(p - m_buffer.get());
        if (m_pos == m_end) {
            // The block ends inside the line: keep what there is of it.
            if (!gathering)
                m_line.assign(piece);
            else
                m_line.append(piece);
            gathering = true;
            continue;
        }
        if (m_pos == m_ctrlZ)
            return gathering ? std::string_view(m_line.append(piece)) : piece;
        ++m_pos; // the CR
        if (gathering)
            m_line.append(piece);
        // One LF right after the CR belongs to the line end. Reading on for
        // it may replace the block, so a line still in the block is kept.
        if (m_pos == m_end) {
            if (!gathering)
                m_line.assign(piece);
            gathering = true;
            if (!fill())
                break;
        }
        if (m_pos < m_ctrlZ && m_buffer[m_pos] == '\n')
            ++m_pos;
        return gathering ? std::string_view(m_line) : piece;
    }
    if (!gathering)
        m_line.clear();
    return m_line;
}

std::string_view TextReader::readVerbatim() {
    if (m_pos == m_end && !fill())
        return {};
    const char *const start = m_buffer.get() + m_pos;
    const char *const limit = m_buffer.get() + m_ctrlZ;
    const char *line = start;
    for (;;) {
        const auto *cr =
            static_cast<const char *>(std::memchr(line, CR, std::size_t(limit - line)));
        // The LF must be in this block, and a line of one LF is dropped:
        // such lines are left to readLine().
        if (!cr || limit - cr < 2 || cr[1] != '\n' || (cr - line == 1 && *line == '\n'))
            break;
        line = cr + 2;
    }
    m_pos = std::size_t(line - m_buffer.get());
    return {start, std::size_t(line - start)};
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
    if (line.size() + 2 <= m_capacity - m_used) {
        // The common case: line and line end fit in the buffer.
        char *to = m_buffer.get() + m_used;
        std::memcpy(to, line.data(), line.size());
        to[line.size()] = '\r';
        to[line.size() + 1] = '\n';
        m_used += line.size() + 2;
        if (m_used == m_capacity)
            flush();
    } else {
        put(line);
        put("\r\n");
    }
    if (m_eachLine)
        flush();
}

void TextWriter::writeLines(std::string_view lines) {
    if (m_used > 0) {
        const std::size_t room = m_capacity - m_used;
        if (lines.size() < room) {
            std::memcpy(m_buffer.get() + m_used, lines.data(), lines.size());
            m_used += lines.size();
            return;
        }
        std::memcpy(m_buffer.get() + m_used, lines.data(), room);
        m_used = m_capacity;
        lines.remove_prefix(room);
        flush();
    }
    // The buffer is empty: whole blocks need no copy.
    while (lines.size() >= m_capacity) {
        m_target->write(lines.substr(0, m_capacity));
        lines.remove_prefix(m_capacity);
    }
    std::memcpy(m_buffer.get(), lines.data(), lines.size());
    m_used = lines.size();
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
