#include "opendevice.h"

#include "platform/cups/cupsjob.h"
#include "platform/cups/printer.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/windowsname.h"
#include "platform/rtl/inouterror.h"

namespace quorin::device {

namespace {

bool underDev(const std::string &path) {
    return path.rfind("/dev/", 0) == 0;
}

std::unique_ptr<OutputTarget> openPath(const std::string &path, const DeviceRequest &request) {
    return DeviceFile::open(path, {!underDev(path), request.notThis});
}

} // namespace

std::optional<SharedPrinterName> sharedPrinterName(std::string_view name) {
    if (name.size() < 2 || !fs::isSeparator(name[0]) || !fs::isSeparator(name[1]))
        return std::nullopt;
    name.remove_prefix(2);
    std::size_t cut = 0;
    while (cut < name.size() && !fs::isSeparator(name[cut]))
        ++cut;
    if (cut == 0 || cut + 1 >= name.size())
        return std::nullopt;
    const std::string_view queue = name.substr(cut + 1);
    for (char c : queue) {
        if (fs::isSeparator(c))
            return std::nullopt;
    }
    return SharedPrinterName{name.substr(0, cut), queue};
}

std::unique_ptr<OutputTarget> openDevice(std::string_view name, const DeviceRequest &request) {
    const fs::FileSystem &files = fs::FileSystem::instance();
    if (std::optional<std::string> target = files.deviceTarget(name))
        return openPath(*target, request);
    if (const auto queue = TPrinter::instance().destinationForPort(name))
        return std::make_unique<cups::CupsJob>(queue->server, queue->name, request.jobTitle);
    if (const auto printer = sharedPrinterName(name)) {
        if (const int code = fs::badNetworkName(printer->server, printer->queue))
            throw EInOutError(code);
        if (std::optional<std::string> target = files.uncTarget(printer->server, printer->queue))
            return openPath(*target, request);
        return std::make_unique<cups::CupsJob>(printer->server, printer->queue, request.jobTitle);
    }
    return DeviceFile::open(files.toLinuxPath(name), {true, request.notThis});
}

} // namespace quorin::device
