/*
 * Copies a spool file to a device: the output channel is opened first, then the input, and lines
 * pass from one to the other until the input ends. An exception after the device is open abandons
 * the output before it goes on to the caller.
 */
#include "copiaspool.h"

#include "app/core/textchannel.h"
#include "platform/device/opendevice.h"
#include "platform/fs/fileid.h"
#include "platform/fs/filesystem.h"
#include "platform/rtl/inouterror.h"

#include <cerrno>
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
    if (device.size() > MaxDeviceName) {
        // Windows refuses such a name; cut, it would name another file.
        EInOutError e = EInOutError::withCause(codeOf(IoCode::NameTooLong), ENAMETOOLONG);
        e.about("open for writing", std::string(device.substr(0, 40)) + "... (" +
                                        std::to_string(device.size()) + " characters; at most " +
                                        std::to_string(MaxDeviceName) + ")");
        throw e;
    }
    TextWriter out(device::openDevice(device, {file, fs::fileIdOf(spoolPath)}));
    try {
        TextReader in(fs::InputFile::openShared(spoolPath));
        while (!in.eof()) {
            // Whole runs of lines are passed on when the device does not need each line by itself.
            // An empty run does not mean the end of the file, so the loop falls back to reading
            // one line.
            if (!out.eachLine()) {
                const std::string_view lines = in.readVerbatim();
                if (!lines.empty()) {
                    out.writeLines(lines);
                    continue;
                }
            }
            const std::string_view line = in.readLine();
            if (line != "\n")
                out.writeLine(line);
        }
        in.close();
    } catch (...) {
        out.abandon();
        throw;
    }
    // Outside the try block, so a failure while closing does not lead to abandon().
    out.close();
}

} // namespace quorin
