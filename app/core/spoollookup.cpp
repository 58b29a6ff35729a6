#include "spoollookup.h"

#include "platform/fs/directorylisting.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/inputfile.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/windowspath.h"
#include "platform/rtl/ansitext.h"
#include "platform/rtl/inouterror.h"

namespace quorin {

namespace {
constexpr std::string_view kPointerFile = "C:\\QuoRin.txt";
constexpr std::string_view kDefaultSpool = "C:\\RODEDOROD";
constexpr std::string_view kSpoolMask = "Tmp*.IMP";
} // namespace

std::optional<std::string> LocalizaSpool(JobForm &form) {
    const std::string directoryText = spoolDirectoryText();
    form.showFileList();
    enterDirectory(directoryText);
    std::optional<std::string> name = lastSpoolFile();
    form.removeFileList();
    return name;
}

std::string pointerLine(const std::string &linuxPath) {
    fs::InputFile file = fs::InputFile::openShared(linuxPath);
    // The line's bytes as written (after a byte-order mark), up to its end:
    // a CR or Ctrl-Z, in UTF-16 a unit of either.
    std::string line;
    TextEncoding encoding = TextEncoding::Bytes;
    std::size_t width = 1;
    bool ended = false;
    // Takes the next bytes of the line; true once its end is found.
    const auto take = [&](std::string_view chunk) {
        const std::size_t before = line.size();
        line.append(chunk);
        bool end = false;
        for (std::size_t i = before - before % width; i + width <= line.size(); i += width) {
            const char c = line[encoding == TextEncoding::Utf16BE ? i + 1 : i];
            const bool high = width == 2 && line[encoding == TextEncoding::Utf16BE ? i : i + 1];
            if (!high && (c == '\r' || c == '\x1a')) {
                line.resize(i);
                end = true;
                break;
            }
        }
        if (line.size() / width > PointerLineMax)
            throw EInOutError(IoCode::PathNotFound);
        return end;
    };
    // The mark is told from the file's first three bytes, however few one
    // read gives.
    std::string head;
    bool known = false;
    const auto learn = [&] {
        known = true;
        encoding = textEncodingOf(head);
        if (encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE)
            width = 2;
        return take(std::string_view(head).substr(byteOrderMarkSize(encoding)));
    };
    char buffer[4096];
    while (!ended) {
        const std::size_t n = file.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        if (known) {
            ended = take({buffer, n});
            continue;
        }
        head.append(buffer, n);
        if (head.size() >= 3)
            ended = learn();
    }
    if (!known)
        learn();
    file.close();
    if (width == 2)
        return textFileContent(
            std::string(encoding == TextEncoding::Utf16LE ? "\xFF\xFE" : "\xFE\xFF") + line);
    return line;
}

std::string spoolDirectoryText() {
    auto &fileSystem = fs::FileSystem::instance();
    std::string text = "C:\\";
    if (fileSystem.directoryExists(kDefaultSpool))
        text = std::string(kDefaultSpool) + "\\";
    if (fileSystem.fileExists(kPointerFile))
        text = pointerLine(fileSystem.toLinuxPath(kPointerFile));
    return text;
}

void enterDirectory(std::string_view text) {
    // The name is read once: the text up to a NUL, its last component, a
    // share's root (which has none).
    const fs::WindowsPath name = fs::WindowsPath::classify(text);
    if (name.text().empty())
        return;
    auto &fileSystem = fs::FileSystem::instance();
    std::string directory = name.text();
    const std::size_t start = name.lastComponentOffset();
    if (start != std::string::npos && name.kind() != fs::WindowsPath::Kind::Device) {
        const std::string_view last = std::string_view(directory).substr(start);
        if (fs::hasWildcard(last) || fileSystem.fileExists(directory))
            directory.resize(start);
    }
    fileSystem.setCurrentDirectory(directory);
}

std::optional<std::string> lastSpoolFile() {
    return fs::lastFile(".", kSpoolMask);
}

} // namespace quorin
