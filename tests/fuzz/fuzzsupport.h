// What the fuzz targets share: the failure report, splitting an input into
// parts, a scratch folder that removes itself, a throw-away drive map, and a
// system-call seam that hands out file contents in small pieces.
//
// A target checks the code against a plain model of its rule; any difference
// is reported by FUZZ_CHECK (fuzzFail()), which prints what differs and aborts, so
// libFuzzer keeps the input as a crash and the replay run fails.
#pragma once

#include "platform/fs/filesystem.h"
#include "platform/fs/os.h"
#include "platform/rtl/scopedoverride.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::fuzz {

// Printable form of a byte string: C escapes for everything but plain ASCII.
inline std::string escaped(std::string_view bytes, std::size_t max = 400) {
    std::string out = "\"";
    for (std::size_t i = 0; i < bytes.size() && i < max; ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c == '\\' || c == '"') {
            out += '\\';
            out += char(c);
        } else if (c >= 32 && c < 127) {
            out += char(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    out += '"';
    if (bytes.size() > max)
        out += "... (" + std::to_string(bytes.size()) + " bytes)";
    return out;
}

[[noreturn]] inline void fuzzFail(const std::string &what) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

// FUZZ_CHECK(condition, message): the message is built only when the
// condition fails, so checks cost nothing on the inputs that pass.
#define FUZZ_CHECK(condition, message)                                                             \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::quorin::fuzz::fuzzFail(message);                                                     \
    } while (false)

inline std::string_view asText(const std::uint8_t *data, std::size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}

// The parts of `text` between the separators, at most `max` of them (the last
// part keeps whatever follows).
inline std::vector<std::string_view> splitParts(std::string_view text, char separator,
                                                std::size_t max) {
    std::vector<std::string_view> parts;
    while (parts.size() + 1 < max) {
        const std::size_t at = text.find(separator);
        if (at == std::string_view::npos)
            break;
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    parts.push_back(text);
    return parts;
}

// A folder under $TMPDIR (or /tmp), removed with all it holds when the object
// goes. Paths are canonical.
class ScratchFolder {
public:
    ScratchFolder() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorin-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fuzzFail("cannot create a scratch folder under " + pattern);
        char real[PATH_MAX];
        m_path = ::realpath(pattern.c_str(), real) ? real : pattern;
    }
    ~ScratchFolder() {
        ::nftw(
            m_path.c_str(),
            [](const char *path, const struct stat *, int, struct FTW *) { return ::remove(path); },
            16, FTW_DEPTH | FTW_PHYS);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string path(const std::string &rel) const { return m_path + "/" + rel; }

    void mkdir(const std::string &rel) const {
        if (::mkdir(path(rel).c_str(), 0755) != 0)
            fuzzFail("cannot create " + path(rel));
    }
    void link(const std::string &rel, const std::string &target) const {
        if (::symlink(target.c_str(), path(rel).c_str()) != 0)
            fuzzFail("cannot link " + path(rel));
    }
    // Writes (creates or empties) a file below the folder.
    void write(const std::string &rel, std::string_view content) const {
        writeFile(path(rel), content);
    }
    static void writeFile(const std::string &linuxPath, std::string_view content) {
        const int fd = ::open(linuxPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            fuzzFail("cannot write " + linuxPath);
        std::size_t done = 0;
        while (done < content.size()) {
            const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
            if (n <= 0)
                fuzzFail("cannot write " + linuxPath);
            done += std::size_t(n);
        }
        ::close(fd);
    }
    static std::string readFile(const std::string &linuxPath) {
        std::string text;
        const int fd = ::open(linuxPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fuzzFail("cannot read " + linuxPath);
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            text.append(buffer, std::size_t(n));
        ::close(fd);
        return text;
    }

private:
    std::string m_path;
};

// The process's current directory, put back when the object goes: libFuzzer
// reads its corpus by relative names, so no input may leave the process
// elsewhere.
class KeepCurrentDirectory {
public:
    KeepCurrentDirectory() {
        char buffer[PATH_MAX];
        if (!::getcwd(buffer, sizeof buffer))
            fuzzFail("cannot read the current directory");
        m_path = buffer;
    }
    ~KeepCurrentDirectory() {
        if (::chdir(m_path.c_str()) != 0)
            fuzzFail("cannot return to " + m_path);
    }
    KeepCurrentDirectory(const KeepCurrentDirectory &) = delete;
    KeepCurrentDirectory &operator=(const KeepCurrentDirectory &) = delete;

private:
    std::string m_path;
};

// A drive map in a scratch folder: "map/c:" linked to "c/", put in front of
// the program's own by enter(), which also puts the process in C:\.
class ScratchDrive {
public:
    ScratchDrive() {
        folder.mkdir("map");
        folder.mkdir("c");
        folder.link("map/c:", folder.path("c"));
    }
    ~ScratchDrive() {
        if (::chdir("/") != 0)
            std::perror("chdir /");
        m_use.reset();
    }
    ScratchDrive(const ScratchDrive &) = delete;
    ScratchDrive &operator=(const ScratchDrive &) = delete;

    std::string c(const std::string &rel = "") const {
        return rel.empty() ? folder.path("c") : folder.path("c/" + rel);
    }
    // The process in C:\ and the file layer started afresh from there, on
    // the map as it is now.
    void enter() const {
        if (::chdir(c().c_str()) != 0)
            fuzzFail("cannot enter " + c());
        m_use.reset(); // the one before goes first: overrides nest
        m_map.emplace(fs::DriveMap::Places{folder.path("map"), {}, {}, {}});
        m_use.emplace(*m_map);
    }

    ScratchFolder folder;

private:
    mutable std::optional<fs::DriveMap> m_map;
    mutable std::optional<ScopedOverride<fs::DriveMap>> m_use;
};

// The real system calls, except that a read hands out at most `maxRead`
// bytes (0: no limit), as a pipe or a slow disk may: the readers above must
// give the same text whatever the pieces.
class PiecewiseOs : public fs::Os {
public:
    std::size_t maxRead = 0;

    ssize_t read(int fd, void *buffer, std::size_t size) override {
        return Os::read(fd, buffer, maxRead ? std::min(size, maxRead) : size);
    }
};

} // namespace quorin::fuzz
