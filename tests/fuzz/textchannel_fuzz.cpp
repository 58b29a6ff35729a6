// Fuzz target: the raw copy's line reader and writer against a plain model of
// the copy rules.
//
// Input: one flag byte, then the spool file's bytes.
//   bit 0      the destination is a character device (lines handed on one
//              by one through a 128-byte buffer) or not (64 KiB blocks)
//   bits 1-3   how many bytes one read of the spool file gives at most
//              (1, 2, 3, 5, 7, 64, 128 or all), so lines and line ends fall
//              across reads in every way
//
// The model, written from the rules alone: the text ends at the first Ctrl-Z;
// it is cut at every CR; an LF right after a CR belongs to that line end; an
// empty rest after the last CR is no line; a line that is exactly one LF is
// not written; every other line is written followed by CR LF.
//
// Checked, on every input:
//   1. TextReader over the file gives the model's lines, and TextWriter over
//      a capturing target gives the model's output: on a character device
//      every finished line has reached the target before the next is read,
//      in pieces of at most 128 bytes; elsewhere every piece but the last is
//      one whole 64 KiB block; the target is closed once, never abandoned.
//   2. The whole raw copy (CopiaSpool) from a spool file on a scratch drive to
//      a file destination writes the model's output, and the spool file keeps
//      its bytes.
#include "app/core/copiaspool.h"
#include "app/core/textchannel.h"
#include "fuzzsupport.h"
#include "platform/fs/inputfile.h"
#include "platform/rtl/outputtarget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace quorin;
using namespace quorin::fuzz;

namespace {

constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char CtrlZ = '\x1a';

// ---- the model ---------------------------------------------------------------

std::vector<std::string> modelLines(std::string_view input) {
    const std::string_view text = input.substr(0, input.find(CtrlZ));
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t cr = text.find(CR, from);
        lines.emplace_back(text.substr(from, cr == std::string_view::npos ? text.npos : cr - from));
        if (cr == std::string_view::npos)
            break;
        from = cr + 1;
        if (from < text.size() && text[from] == LF)
            ++from;
    }
    if (lines.back().empty())
        lines.pop_back(); // nothing after the last line end (or no text at all)
    return lines;
}

std::string modelOutput(const std::vector<std::string> &lines) {
    std::string out;
    for (const std::string &line : lines)
        if (line != "\n")
            out += line + "\r\n";
    return out;
}

// ---- the capturing target ----------------------------------------------------

struct TargetLog {
    std::vector<std::string> writes;
    std::string bytes;
    int closes = 0;
    int abandons = 0;
};

class CapturingTarget : public OutputTarget {
public:
    CapturingTarget(bool characterDevice, TargetLog &log)
        : m_characterDevice(characterDevice), m_log(log) {}
    void write(std::string_view bytes) override {
        FUZZ_CHECK(m_log.closes == 0, "write after close");
        FUZZ_CHECK(!bytes.empty(), "an empty write");
        m_log.writes.emplace_back(bytes);
        m_log.bytes.append(bytes);
    }
    void close() override { ++m_log.closes; }
    void abandon() noexcept override { ++m_log.abandons; }
    bool characterDevice() const noexcept override { return m_characterDevice; }

private:
    bool m_characterDevice;
    TargetLog &m_log;
};

// ---- the whole copy: a file destination, or one that says it is a device -----

class CopyOs : public PiecewiseOs {
public:
    std::string outputPath;
    bool outputIsCharacterDevice = false;
    int outputFd = -1;
    std::vector<std::size_t> outputWrites;

    int open(const char *path, int flags, mode_t mode) override {
        const int fd = PiecewiseOs::open(path, flags, mode);
        if (fd >= 0 && path == outputPath)
            outputFd = fd;
        return fd;
    }
    int fstat(int fd, struct stat *st) override {
        const int rc = PiecewiseOs::fstat(fd, st);
        if (rc == 0 && fd == outputFd && outputIsCharacterDevice)
            st->st_mode = (st->st_mode & ~S_IFMT) | S_IFCHR;
        return rc;
    }
    ssize_t write(int fd, const void *buffer, std::size_t size) override {
        if (fd == outputFd)
            outputWrites.push_back(size);
        return PiecewiseOs::write(fd, buffer, size);
    }
    int close(int fd) override {
        if (fd == outputFd)
            outputFd = -1;
        return PiecewiseOs::close(fd);
    }
};

const ScratchDrive &drive() {
    static ScratchDrive d;
    return d;
}

void checkChannels(std::string_view content, bool characterDevice, std::size_t piece,
                   const std::vector<std::string> &expectedLines, const std::string &expected) {
    const std::string spool = drive().folder.path("channel.IMP");
    ScratchFolder::writeFile(spool, content);

    PiecewiseOs os;
    os.maxRead = piece;
    ScopedOverride<fs::Os> use(os);

    TargetLog log;
    {
        TextWriter writer(std::make_unique<CapturingTarget>(characterDevice, log));
        TextReader reader(fs::InputFile::openShared(spool));
        std::vector<std::string> lines;
        std::string written;
        while (!reader.eof()) {
            // Written straight from the reader's view, as the copy does.
            const std::string_view line = reader.readLine();
            FUZZ_CHECK(lines.size() < expectedLines.size(),
                       "the reader gives more lines than the model's " +
                           std::to_string(expectedLines.size()) + "; extra " + escaped(line));
            FUZZ_CHECK(line == expectedLines[lines.size()],
                       "line " + std::to_string(lines.size()) + ": reader " + escaped(line) +
                           ", model " + escaped(expectedLines[lines.size()]));
            lines.emplace_back(line);
            if (line != "\n") {
                writer.writeLine(line);
                written.append(line).append("\r\n");
                if (characterDevice)
                    FUZZ_CHECK(log.bytes == written,
                               "a finished line has not reached the device: it holds " +
                                   escaped(log.bytes) + ", lines so far " + escaped(written));
            }
        }
        FUZZ_CHECK(lines.size() == expectedLines.size(),
                   "the reader gives " + std::to_string(lines.size()) + " lines, the model " +
                       std::to_string(expectedLines.size()));
        reader.close();
        writer.close();
    }
    FUZZ_CHECK(log.bytes == expected,
               "writer output " + escaped(log.bytes) + ", model " + escaped(expected));
    FUZZ_CHECK(log.closes == 1 && log.abandons == 0, "target closed " + std::to_string(log.closes) +
                                                         " times, abandoned " +
                                                         std::to_string(log.abandons) + " times");
    for (std::size_t i = 0; i < log.writes.size(); ++i) {
        const std::size_t size = log.writes[i].size();
        if (characterDevice)
            FUZZ_CHECK(size <= TextWriter::LineBufferSize,
                       "a piece of " + std::to_string(size) + " bytes to a character device");
        else if (i + 1 < log.writes.size())
            FUZZ_CHECK(size == TextWriter::BlockSize,
                       "a piece of " + std::to_string(size) + " bytes before the last one");
    }
}

void checkCopy(std::string_view content, bool characterDevice, std::size_t piece,
               const std::string &expected) {
    const ScratchDrive &d = drive();
    const KeepCurrentDirectory keep;
    d.enter();
    const std::string spool = d.c("Tmp.IMP");
    const std::string output = d.c("OUT.PRN");
    ScratchFolder::writeFile(spool, content);
    ::unlink(output.c_str());

    CopyOs os;
    os.maxRead = piece;
    os.outputPath = output;
    os.outputIsCharacterDevice = characterDevice;
    {
        ScopedOverride<fs::Os> use(os);
        CopiaSpool("C:\\OUT.PRN", "Tmp.IMP");
    }
    const std::string got = ScratchFolder::readFile(output);
    FUZZ_CHECK(got == expected, "copy output " + escaped(got) + ", model " + escaped(expected));
    FUZZ_CHECK(ScratchFolder::readFile(spool) == content, "the copy changed the spool file");
    for (std::size_t size : os.outputWrites)
        FUZZ_CHECK(!characterDevice || size <= TextWriter::LineBufferSize,
                   "the copy wrote " + std::to_string(size) + " bytes at once to a device");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    static constexpr std::size_t pieces[] = {1, 2, 3, 5, 7, 64, 128, 0};
    const bool characterDevice = data[0] & 1;
    const std::size_t piece = pieces[(data[0] >> 1) & 7];
    const std::string_view content = asText(data + 1, size - 1);

    const std::vector<std::string> lines = modelLines(content);
    const std::string expected = modelOutput(lines);
    checkChannels(content, characterDevice, piece, lines, expected);
    checkCopy(content, characterDevice, piece, expected);
    return 0;
}
