#include "copiaspool.h"

#include "app/core/textchannel.h"
#include "platform/device/opendevice.h"
#include "platform/fs/fileid.h"
#include "platform/fs/filesystem.h"

#include <optional>
#include <string>

namespace quorin {

namespace {
constexpr std::size_t MaxDeviceName = 259;
} // namespace

void CopiaSpool(std::string_view device, std::string_view file) {
    copySpoolFile(device, file, fs::FileSystem::instance().toLinuxPath(file));
}

void copySpoolFile(std::string_view device, std::string_view file, const std::string &spoolPath) {
    TextWriter out(
        device::openDevice(device.substr(0, MaxDeviceName), {file, fs::fileIdOf(spoolPath)}));
    try {
        TextReader in(fs::InputFile::openShared(spoolPath));
        while (!in.eof()) {
            const std::string_view line = in.readLine();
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
