#include "spoollookup.h"

#include "platform/fs/directorylisting.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/inputfile.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/windowsname.h"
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
            throw EInOutError(3);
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
    if (text.empty())
        return;
    auto &fileSystem = fs::FileSystem::instance();

    // The last component: after the last separator, or after "X:" alone.
    std::size_t start = text.find_last_of("\\/");
    start = start == std::string_view::npos ? 0 : start + 1;
    if (start == 0 && text.size() >= 2 && text[1] == ':')
        start = 2;
    const bool isShareRoot = text.size() >= 2 && fs::isSeparator(text[0]) &&
                             fs::isSeparator(text[1]) &&
                             text.find_first_of("\\/", 2) == text.find_last_of("\\/");
    const std::string_view last = text.substr(start);
    std::string_view directory = text;
    if (!last.empty() && !isShareRoot && (fs::hasWildcard(last) || fileSystem.fileExists(text)))
        directory = text.substr(0, start);

    fileSystem.setCurrentDirectory(directory);
}

std::optional<std::string> lastSpoolFile() {
    return fs::lastFile(".", kSpoolMask);
}

} // namespace quorin
