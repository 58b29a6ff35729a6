#include "copiaspool.h"

#include "app/core/textchannel.h"
#include "platform/cups/cupsjob.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/sharedfile.h"

#include <optional>
#include <string>
#include <vector>

namespace quorin {

namespace {

constexpr std::size_t MaxDeviceName = 259;

class CupsTarget : public OutputTarget {
public:
    CupsTarget(std::string_view server, std::string_view queue, std::string_view title)
        : m_job(server, queue, title) {}
    void write(std::string_view bytes) override { m_job.write(bytes); }
    void close() override { m_job.finish(); }
    void abandon() noexcept override { m_job.cancel(); }
    bool flushEachLine() const override { return false; }

private:
    cups::CupsJob m_job;
};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// "\\SERVER\QUEUE" -> {SERVER, QUEUE}; nullopt for anything else (a longer
// share path is a file name).
std::optional<std::pair<std::string_view, std::string_view>> sharedPrinter(std::string_view name) {
    if (name.size() < 2 || !isSeparator(name[0]) || !isSeparator(name[1]))
        return std::nullopt;
    name.remove_prefix(2);
    std::size_t cut = 0;
    while (cut < name.size() && !isSeparator(name[cut]))
        ++cut;
    if (cut == 0 || cut + 1 >= name.size())
        return std::nullopt;
    const std::string_view server = name.substr(0, cut);
    const std::string_view queue = name.substr(cut + 1);
    for (char c : queue) {
        if (isSeparator(c))
            return std::nullopt;
    }
    return std::make_pair(server, queue);
}

bool underDev(const std::string &path) {
    return path.rfind("/dev/", 0) == 0;
}

std::unique_ptr<OutputTarget> openDevice(std::string_view device, std::string_view title) {
    const fs::FileSystem &files = fs::FileSystem::instance();
    if (std::optional<std::string> target = files.deviceTarget(device))
        return openDeviceFile(*target, !underDev(*target));
    if (auto share = sharedPrinter(device)) {
        if (std::optional<std::string> target = files.uncTarget(share->first, share->second))
            return openDeviceFile(*target, !underDev(*target));
        return std::make_unique<CupsTarget>(share->first, share->second, title);
    }
    return openDeviceFile(files.toLinuxPath(device), true);
}

} // namespace

void CopiaSpool(std::string_view device, std::string_view file) {
    TextWriter out(openDevice(device.substr(0, MaxDeviceName), file));
    try {
        TextReader in(fs::openReadShared(fs::FileSystem::instance().toLinuxPath(file)));
        std::string line;
        while (!in.eof()) {
            in.readLine(line);
            if (line != "\n")
                out.writeLine(line);
        }
        in.close();
    } catch (...) {
        out.abandon();
        throw;
    }
    out.close();
}

} // namespace quorin
