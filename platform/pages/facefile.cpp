/*
 * Reads a font face from disk, parses it and keeps it for the life of the process. A lookup runs
 * the loader through the face's own once flag, so faces load independently and threads asking for
 * the same one wait for a single load. The loader fills the byte string first, then builds the
 * font object from it.
 */
#include "facefile.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/retryoneintr.h"
#include "textrun.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace quorin::pages {

namespace {

[[noreturn]] void cannotRead(const std::string &path, const char *call, int error) {
    throw EFOpenError("Cannot open file " + path, std::string(call) + " " + path + ": " +
                                                      std::strerror(error) + " (errno " +
                                                      std::to_string(error) + ")");
}

// The whole file; the errno of the call that failed, read right at it.
std::string readWhole(const std::string &path) {
    const int fd = retryOnEintr([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
    if (fd < 0)
        cannotRead(path, "open", errno);
    std::string bytes;
    struct stat st {};
    // The size is only a hint: reading goes on until read() returns 0, so a failed fstat costs
    // nothing but reallocations.
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        bytes.reserve(std::size_t(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = retryOnEintr([&] { return ::read(fd, buffer, sizeof buffer); });
        if (n < 0) {
            // close() may overwrite errno, so the read error is saved first.
            const int error = errno;
            ::close(fd);
            cannotRead(path, "read", error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return bytes;
}

} // namespace

void FaceFile::load(std::size_t face) {
    const std::string file = kFaceFiles[face];
    m_path = fontDirectory() + "/" + file;
    m_bytes = readWhole(m_path);
    try {
        m_font = std::make_unique<TrueTypeFont>(m_bytes, m_path);
    } catch (const EFOpenError &e) {
        throw EFOpenError("Cannot open file " + m_path,
                          m_path + ": not a TrueType font this program can use (" + e.message() +
                              ")");
    }
    // Cuts the four characters of the extension: "X.ttf" gives "X".
    m_name = file.substr(0, file.size() - 4);
}

const FaceFile &FaceFile::of(std::size_t face) {
    static std::array<FaceFile, kFaceFiles.size()> faces;
    static std::array<std::once_flag, kFaceFiles.size()> once;
    static std::array<std::string, kFaceFiles.size()> failure, detail;
    // An exception leaving call_once would keep the flag unset and make the next caller load
    // again. Storing the texts instead settles the face, and every caller throws from them below.
    std::call_once(once[face], [face] {
        try {
            faces[face].load(face);
        } catch (const EFOpenError &e) {
            failure[face] = e.message();
            detail[face] = e.detail();
        }
    });
    if (!failure[face].empty())
        throw EFOpenError(failure[face], detail[face]);
    return faces[face];
}

} // namespace quorin::pages
