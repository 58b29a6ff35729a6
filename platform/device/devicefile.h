// DeviceFile: a device or file opened for writing by a raw output channel:
// a printer port, a serial port, a terminal, a FIFO, or a regular file.
//
// DeviceFile::open(linuxPath, options)
//   Opens write-only, without a controlling terminal, close-on-exec and
//   without blocking: a FIFO that nobody reads fails at once with ENXIO
//   (EInOutError 21, "I/O error 21": the device is not ready) instead of
//   waiting for a reader for ever, and a serial port does not wait for its
//   carrier. Writing then blocks as usual.
//   With `create`, a missing file is created (mode 0666 less the umask) and
//   an existing regular file is emptied (create-always); without it the
//   object must exist (a device is just opened). A missing file when
//   creating means a folder on the way is missing (3, "Invalid filename").
//   The kind decides the rest (fstat): a character device, a regular file, a
//   FIFO or a socket are taken; anything else (a block device: writing a
//   report over a disk would destroy it) and a failing fstat are "kind
//   unknown": the object is closed again and the open fails with 105.
//
//   A UNIX stream socket cannot be opened, only connected to: a name that
//   is a socket is connected to (without waiting), so a local print service
//   listening there receives the report as one stream and sees its end when
//   the channel closes. Nobody listening, or a listener whose queue is full,
//   is 21 (the device is not ready); a datagram socket is 105.
//
//   A port is held by one channel at a time, as Windows opens ports: a
//   terminal other than the process's own (a serial port, a USB serial
//   adapter, a pseudo-terminal standing in for one) and a parallel or USB
//   printer take an exclusive flock() (which every run of this program sees,
//   root's included) and a terminal also its exclusive mode (TIOCEXCL, which
//   refuses other programs' opens), both given up when the channel closes.
//   A port another channel holds is "File access denied" (5; the cause kept
//   is EBUSY) and nothing is written to it.
//
//   A device refused for want of permission (EACCES, EPERM) is "File access
//   denied" (5), and the error's detail names the Linux device, its owner
//   group and the fix (devicerefusal.h).
//
//   A regular file, before it is emptied:
//     - `options.notThis`, the file the caller is about to read (the spool
//       file named as its own destination, through any name or link), is
//       refused as a sharing violation (32, "I/O error 32");
//     - a read-only file is refused with 5 ("File access denied"): one that
//       nobody may write (no write permission bit at all: root, who may
//       write anything, is refused too) or that carries the DOS read-only
//       attribute (dosattrib.h). A file this open has just created is
//       written whatever mode the umask gave it;
//     - the channel takes its own write lock, as the system it stands in
//       for denies other writers while a file is open for writing: an
//       open-file-description write lock and an exclusive flock() on the
//       whole file, held until the channel is closed. When another open
//       holds a lock of either kind (another channel writing the file, or a
//       reader that shares it for reading only, inputfile.h) the open fails
//       with 32 and the file keeps every byte. Where the file system cannot
//       lock (ENOLCK, EOPNOTSUPP, EINVAL) the file is written unlocked.
//   The file keeps every byte in every one of these refusals.
//
// Writing: EINTR is retried, a short write is continued, a write that takes
// nothing is "Disk full" (101); every failure is EInOutError by the errno
// table of inouterror.h.
//
// SIGPIPE: a FIFO or socket whose reader has gone makes write() fail with
// EPIPE and raise SIGPIPE, whose default action would end the program. While
// such a target is open SIGPIPE is blocked in the calling thread; the write
// then fails with EPIPE, reported as 109 ("I/O error 109", the pipe has been
// ended), and a SIGPIPE left pending by it is taken back before the mask is
// restored. The process-wide disposition is not touched.
//
// All calls go through fs::os() (platform/fs/os.h).
#pragma once

#include "platform/fs/fileid.h"
#include "platform/fs/uniquefd.h"
#include "platform/rtl/outputtarget.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <signal.h>
#include <string>

namespace quorin::device {

struct OpenOptions {
    bool create = true;                // create-always; false: the object must exist
    std::optional<fs::FileId> notThis; // a file that must not be written
};

class DeviceFile : public OutputTarget {
public:
    static std::unique_ptr<DeviceFile> open(const std::string &linuxPath,
                                            const OpenOptions &options);
    ~DeviceFile() override;

    void write(std::string_view bytes) override;
    void close() override;
    void abandon() noexcept override;
    bool characterDevice() const noexcept override { return m_characterDevice; }
    fs::FileId id() const noexcept { return m_id; }

private:
    DeviceFile(fs::UniqueFd fd, const struct stat &st);
    void release() noexcept;
    void leavePort() noexcept;

    fs::UniqueFd m_fd;
    fs::FileId m_id;
    bool m_characterDevice;
    bool m_exclusive = false;  // a terminal's exclusive mode set by us
    bool m_pipeMasked = false; // SIGPIPE blocked by us
    bool m_pipeWasPending = false;
    bool m_gotPipe = false;
    sigset_t m_oldMask{};
};

} // namespace quorin::device
