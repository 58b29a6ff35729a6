#include "spoollookup.h"

#include "platform/fs/directorylisting.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/inputfile.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/windowspath.h"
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
    std::string line;
    char buffer[4096];
    for (;;) {
        const std::size_t n = file.read(buffer, sizeof buffer);
        if (n == 0)
            break;
        const std::string_view chunk(buffer, n);
        const std::size_t end = chunk.find_first_of("\r\x1a");
        line.append(chunk.substr(0, end));
        if (line.size() > PointerLineMax)
            throw EInOutError(IoCode::PathNotFound);
        if (end != std::string_view::npos)
            break;
    }
    file.close();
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
