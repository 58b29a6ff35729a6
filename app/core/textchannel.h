// The buffered text channels of the raw copy: a reader over the spool file
// and a writer to the device, each with a 128-byte buffer.
//
// Reading (TextReader)
//   The file is read 128 bytes at a time and cut into lines:
//   - a CR ends a line; one LF right after it belongs to that line end;
//   - any other LF is an ordinary byte of the line;
//   - Ctrl-Z (26) ends the file wherever it stands: eof() is true when the
//     next byte is a Ctrl-Z or nothing more can be read, and readLine()
//     never passes one, so nothing after it is ever read;
//   - every other byte, NUL included, is content; a line may be of any
//     length, and the last one needs no line end.
//   A line is held whole (memory follows the longest line, never the file).
//
// Writing (TextWriter)
//   writeLine() puts the line and CR LF into the 128-byte buffer, passing the
//   buffer on whenever it is full. What happens at the end of a line depends
//   on the target's kind:
//   - character device (a port, a terminal): the buffered bytes are handed
//     to the system at once, so each finished line reaches the device
//     before the next is read;
//   - regular file, pipe, socket, print job: 128-byte blocks, and the rest
//     when the channel is closed.
//   After a failed write the buffered bytes are dropped (they were the
//   failing block); close() writes what is buffered and closes the target.
//
// Opening a device or file (openDeviceFile)
//   Write-only, O_NOCTTY, close-on-exec. `create` gives create-always: a
//   missing file is created with mode 0666 less the umask, an existing one
//   is emptied; without it the object must exist (a device is just opened).
//   Then fstat tells the kind: a character device, a regular file, a FIFO
//   or a socket are taken; anything else (a block device: writing a report
//   onto a disk is refused) and a failing fstat are "kind unknown": the
//   object is closed again and the open fails with EInOutError 105.
//   Open failures map through EInOutError::codeFromErrno; a missing file
//   when creating means a folder on the way is missing (3, "Invalid
//   filename").
//
// SIGPIPE
//   A FIFO or socket whose reader has gone makes write() fail with EPIPE and
//   raise SIGPIPE, whose default action would end the program. While such a
//   target is open SIGPIPE is blocked in the calling thread; the write then
//   fails with EPIPE, reported as EInOutError 109 ("I/O error 109", the pipe
//   has been ended), and a SIGPIPE left pending by it is taken back before
//   the mask is restored. The process-wide disposition is not touched.
//
// Errors are EInOutError with codes from inouterror.h: EINTR is retried, a
// short write is continued, a write that takes nothing is "Disk full" (101).
//
// System calls go through ChannelOs, so tests can make any of them fail
// (EIO, ENOSPC, EACCES) without a broken disk; the spool file's shared open
// itself goes through the file layer's os() (platform/fs/os.h).
#pragma once

#include "platform/fs/sharedfile.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <signal.h>
#include <string>
#include <string_view>

namespace quorin {

class ChannelOs {
public:
    virtual ~ChannelOs() = default;
    virtual int open(const char *path, int flags, mode_t mode);
    virtual ssize_t read(int fd, void *buffer, std::size_t size);
    virtual ssize_t write(int fd, const void *buffer, std::size_t size);
    virtual int close(int fd);
    virtual int fstat(int fd, struct stat *st);

    // The one in use: the real one unless a test has put another in front.
    static ChannelOs &current();
    // Puts `replacement` in front (nullptr: the real one); returns the
    // previous replacement.
    static ChannelOs *set(ChannelOs *replacement);
};

class ScopedChannelOs {
public:
    explicit ScopedChannelOs(ChannelOs &replacement) : m_previous(ChannelOs::set(&replacement)) {}
    ~ScopedChannelOs() { ChannelOs::set(m_previous); }
    ScopedChannelOs(const ScopedChannelOs &) = delete;
    ScopedChannelOs &operator=(const ScopedChannelOs &) = delete;

private:
    ChannelOs *m_previous;
};

constexpr std::size_t TextBufferSize = 128;

// Where a writer's bytes go.
class OutputTarget {
public:
    virtual ~OutputTarget() = default;
    // Takes all of `bytes` or throws EInOutError.
    virtual void write(std::string_view bytes) = 0;
    // Ends the output; throws EInOutError. Called once.
    virtual void close() = 0;
    // Ends the output after a failure elsewhere; reports nothing.
    virtual void abandon() noexcept = 0;
    // True for a character device: each finished line is passed on at once.
    virtual bool flushEachLine() const = 0;
};

// An open file, FIFO, socket or character device.
class FileTarget : public OutputTarget {
public:
    ~FileTarget() override;
    void write(std::string_view bytes) override;
    void close() override;
    void abandon() noexcept override;
    bool flushEachLine() const override { return m_characterDevice; }

private:
    friend std::unique_ptr<OutputTarget> openDeviceFile(const std::string &, bool);
    FileTarget(int fd, bool characterDevice, bool mayBreak);
    void release() noexcept;

    int m_fd;
    bool m_characterDevice;
    bool m_pipeMasked = false; // SIGPIPE blocked by us
    bool m_pipeWasPending = false;
    bool m_gotPipe = false;
    sigset_t m_oldMask{};
};

// Opens `linuxPath` as described above; throws EInOutError.
std::unique_ptr<OutputTarget> openDeviceFile(const std::string &linuxPath, bool create);

class TextReader {
public:
    explicit TextReader(fs::UniqueFd fd) : m_fd(std::move(fd)) {}

    // End test: the next byte is a Ctrl-Z or nothing more can be read.
    bool eof();
    // The next line, without its line end; the line end is passed.
    void readLine(std::string &line);
    // Closes the file; throws EInOutError when the system reports a failure.
    void close();

private:
    bool fill(); // false at the end of the file

    fs::UniqueFd m_fd;
    char m_buffer[TextBufferSize];
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
};

class TextWriter {
public:
    explicit TextWriter(std::unique_ptr<OutputTarget> target) : m_target(std::move(target)) {}
    ~TextWriter();

    // The line's bytes, then CR LF.
    void writeLine(std::string_view line);
    // Writes what is buffered and closes the target.
    void close();
    // After a failure: writes what is buffered and closes, reporting nothing.
    void abandon() noexcept;

private:
    void put(std::string_view bytes);
    void flush();

    std::unique_ptr<OutputTarget> m_target;
    char m_buffer[TextBufferSize];
    std::size_t m_used = 0;
    bool m_closed = false;
};

} // namespace quorin
