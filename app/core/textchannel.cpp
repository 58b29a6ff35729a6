#include "textchannel.h"

#include "platform/rtl/inouterror.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace quorin {

namespace {

ChannelOs *g_channelOs = nullptr;

constexpr char CR = '\r';
constexpr char CtrlZ = '\x1a';

} // namespace

int ChannelOs::open(const char *path, int flags, mode_t mode) {
    return ::open(path, flags, mode);
}
ssize_t ChannelOs::read(int fd, void *buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
ssize_t ChannelOs::write(int fd, const void *buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}
int ChannelOs::close(int fd) {
    return ::close(fd);
}
int ChannelOs::fstat(int fd, struct stat *st) {
    return ::fstat(fd, st);
}

ChannelOs &ChannelOs::current() {
    static ChannelOs real;
    return g_channelOs ? *g_channelOs : real;
}

ChannelOs *ChannelOs::set(ChannelOs *replacement) {
    return std::exchange(g_channelOs, replacement);
}

// ---- device side ----------------------------------------------------------

std::unique_ptr<OutputTarget> openDeviceFile(const std::string &linuxPath, bool create) {
    ChannelOs &os = ChannelOs::current();
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (create ? O_CREAT | O_TRUNC : 0);
    int fd;
    do {
        fd = os.open(linuxPath.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw EInOutError::fromErrno(errno, create);

    struct stat st {};
    if (os.fstat(fd, &st) != 0 || !(S_ISCHR(st.st_mode) || S_ISREG(st.st_mode) ||
                                    S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode))) {
        os.close(fd);
        throw EInOutError(105);
    }
    return std::unique_ptr<OutputTarget>(
        new FileTarget(fd, S_ISCHR(st.st_mode), S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)));
}

FileTarget::FileTarget(int fd, bool characterDevice, bool mayBreak)
    : m_fd(fd), m_characterDevice(characterDevice) {
    if (mayBreak) {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        m_pipeWasPending = sigismember(&pending, SIGPIPE) == 1;
        m_pipeMasked = pthread_sigmask(SIG_BLOCK, &pipe, &m_oldMask) == 0;
    }
}

FileTarget::~FileTarget() {
    abandon();
}

void FileTarget::write(std::string_view bytes) {
    ChannelOs &os = ChannelOs::current();
    while (!bytes.empty()) {
        const ssize_t n = os.write(m_fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            if (err == EPIPE)
                m_gotPipe = true;
            throw EInOutError::fromErrno(err);
        }
        if (n == 0)
            throw EInOutError(101);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

void FileTarget::release() noexcept {
    if (!m_pipeMasked)
        return;
    m_pipeMasked = false;
    if (m_gotPipe && !m_pipeWasPending) {
        // Take back the SIGPIPE our failed write left pending, so that
        // unblocking it does not end the program after all.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const timespec none{0, 0};
        while (sigtimedwait(&pipe, nullptr, &none) < 0 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

void FileTarget::close() {
    const int fd = std::exchange(m_fd, -1);
    const int rc = fd >= 0 ? ChannelOs::current().close(fd) : 0;
    const int err = errno;
    release();
    // A close interrupted by a signal has still released the descriptor.
    if (rc != 0 && err != EINTR)
        throw EInOutError::fromErrno(err);
}

void FileTarget::abandon() noexcept {
    if (m_fd >= 0)
        ChannelOs::current().close(std::exchange(m_fd, -1));
    release();
}

// ---- spool side -----------------------------------------------------------

bool TextReader::fill() {
    ssize_t n;
    do {
        n = ChannelOs::current().read(m_fd.get(), m_buffer, sizeof m_buffer);
    } while (n < 0 && errno == EINTR);
    if (n < 0)
        throw EInOutError::fromErrno(errno);
    m_pos = 0;
    m_end = static_cast<std::size_t>(n);
    return n > 0;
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
        const char *start = m_buffer + m_pos;
        const char *stop = m_buffer + m_end;
        // The line ends at the first CR or Ctrl-Z, whichever comes first.
        const char *p =
            static_cast<const char *>(std::memchr(start, CR, std::size_t(stop - start)));
        if (!p)
            p = stop;
        if (const void *z = std::memchr(start, CtrlZ, std::size_t(p - start)))
            p = static_cast<const char *>(z);
        line.append(start, p);
        m_pos = static_cast<std::size_t>(p - m_buffer);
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
    m_fd.close();
}

TextWriter::~TextWriter() {
    abandon();
}

void TextWriter::flush() {
    if (m_used == 0)
        return;
    const std::size_t used = std::exchange(m_used, 0);
    m_target->write(std::string_view(m_buffer, used));
}

void TextWriter::put(std::string_view bytes) {
    while (!bytes.empty()) {
        const std::size_t room = sizeof m_buffer - m_used;
        const std::size_t take = bytes.size() < room ? bytes.size() : room;
        std::memcpy(m_buffer + m_used, bytes.data(), take);
        m_used += take;
        bytes.remove_prefix(take);
        if (m_used == sizeof m_buffer)
            flush();
    }
}

void TextWriter::writeLine(std::string_view line) {
    put(line);
    put("\r\n");
    if (m_target->flushEachLine())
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
