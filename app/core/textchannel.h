// The buffered text channels of the raw copy: a reader over the spool file
// and a writer to the device.
//
// Reading (TextReader)
//   The file is cut into lines:
//   - a CR ends a line; one LF right after it belongs to that line end;
//   - any other LF is an ordinary byte of the line;
//   - Ctrl-Z (26) ends the file wherever it stands: eof() is true when the
//     next byte is a Ctrl-Z or nothing more can be read, and readLine()
//     never passes one, so nothing after it is ever taken;
//   - every other byte, NUL included, is content; a line may be of any
//     length, and the last one needs no line end.
//   The file is read in blocks of ReadBlockSize bytes. A line is handed out
//   as a view into the block it lies in; only a line that spans blocks is
//   gathered into one string (memory follows the longest such line, never
//   the file). A file cut short by another program while it is read fails
//   with EInOutError 100 (platform/fs/inputfile.h).
//
// Writing (TextWriter)
//   writeLine() puts the line and CR LF into the buffer, passing the buffer
//   on whenever it is full. The buffer and what happens at the end of a line
//   depend on the target's kind:
//   - character device (a port, a terminal): a 128-byte buffer, and the
//     buffered bytes are handed to the system at the end of every line, so
//     each finished line reaches the device before the next is read;
//   - regular file, pipe, socket, print job: blocks of BlockSize bytes, and
//     the rest when the channel is closed. The bytes are the same; only
//     their grouping differs. A failure part-way leaves a file holding a
//     prefix of the output.
//   After a failed write the buffered bytes are dropped (they were the
//   failing block); close() writes what is buffered and closes the target.
#pragma once

#include "platform/fs/inputfile.h"
#include "platform/rtl/outputtarget.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace quorin {

class TextReader {
public:
    static constexpr std::size_t ReadBlockSize = 1 << 20;

    explicit TextReader(fs::InputFile file);

    // End test: the next byte is a Ctrl-Z or nothing more can be read.
    bool eof();
    // The next line, without its line end; the line end is passed. The view
    // is valid until the next call of readLine() or eof().
    std::string_view readLine();
    // The longest run of whole lines from here on, in the block read
    // already, whose raw copy is their bytes themselves: each ended by CR LF,
    // none a single LF, no Ctrl-Z among them. The run is passed; it may be
    // empty (the next line then needs readLine()). The view is valid until
    // the next call of readVerbatim(), readLine() or eof().
    std::string_view readVerbatim();
    // Closes the file; throws EInOutError when the system reports a failure.
    void close();

private:
    bool fill(); // false at the end of the file

    fs::InputFile m_file;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    std::size_t m_ctrlZ = 0; // the block's first Ctrl-Z, or m_end
    std::string m_line;      // a line that spans blocks
};

class TextWriter {
public:
    static constexpr std::size_t LineBufferSize = 128; // character devices
    static constexpr std::size_t BlockSize = 65536;    // everything else

    explicit TextWriter(std::unique_ptr<OutputTarget> target);
    ~TextWriter();
    TextWriter(const TextWriter &) = delete;
    TextWriter &operator=(const TextWriter &) = delete;

    // The line's bytes, then CR LF.
    void writeLine(std::string_view line);
    // Bytes that are whole lines with their line ends already (as
    // TextReader::readVerbatim() gives them). Grouped as writeLine() would
    // group them; whole blocks go to the target straight from `lines`.
    // Not for a character device, which takes each line on its own.
    void writeLines(std::string_view lines);
    bool eachLine() const noexcept { return m_eachLine; }
    // Writes what is buffered and closes the target.
    void close();
    // After a failure: writes what is buffered and closes, reporting nothing
    // (a print job is cancelled).
    void abandon() noexcept;

private:
    void put(std::string_view bytes);
    void flush();

    std::unique_ptr<OutputTarget> m_target;
    const bool m_eachLine;
    const std::size_t m_capacity;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_used = 0;
    bool m_closed = false;
};

} // namespace quorin
