// InputFile: a file opened for reading "allowing others to read but not to
// write it", as the spool file, the pointer file and the printer list are.
//
// Linux has no share modes: openShared() takes the shared sharing lock of
// sharinglock.h (ShareRead), so a writer holding its lock makes the open fail
// with EInOutError 32 ("I/O error 32", a sharing violation), and while the
// file is open such writers are kept out. The lock lasts exactly as long as
// the InputFile.
//
// Only a regular file (symbolic links followed) is a file to read. The name
// is opened without blocking, so a FIFO or a device never hangs the open:
//   the name is missing                   -> 2, or 3 when a folder on the
//                                            way is missing or is no folder
//   the name is a directory               -> 5
//   a FIFO, socket or device              -> 2 (no such file)
//   any other failure                     -> the errno table of inouterror.h
//
// Reading: read() gives up to `size` bytes, 0 at the end. A file that ends
// before the size it had when it was opened has been cut short by another
// program while we read it: EInOutError 100 ("Read beyond end of file"),
// never a silently short text. readAll() reads the rest of the file when it
// is no longer than `limit` bytes.
//
// Failures carry the operation and the Linux path (inouterror.h: "open for
// reading", "read", "close"). All calls go through os() (os.h).
#pragma once

#include "fileid.h"
#include "uniquefd.h"

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace quorin::fs {

class InputFile {
public:
    InputFile() = default;
    static InputFile openShared(const std::string &linuxPath);

    bool isOpen() const noexcept { return m_fd.valid(); }
    int fd() const noexcept { return m_fd.get(); }
    // The file's identity, for telling whether another name is the same file.
    FileId id() const noexcept { return m_id; }

    // Up to `size` bytes; 0 at the end of the file. Throws EInOutError.
    std::size_t read(char *buffer, std::size_t size);
    // The rest of the file, or nullopt when it holds more than `limit` bytes
    // (reading then stops soon after the limit). Throws EInOutError.
    std::optional<std::string> readAll(std::size_t limit);
    // Closes the file; throws EInOutError when the system reports a failure.
    void close();

private:
    static InputFile openSharedAt(const std::string &linuxPath); // openShared without the context
    UniqueFd m_fd;
    FileId m_id;
    off_t m_sizeAtOpen = 0;
    off_t m_position = 0;
    std::string m_path; // for the failures' detail (inouterror.h)
};

} // namespace quorin::fs
