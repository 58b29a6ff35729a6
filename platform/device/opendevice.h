// openDevice: a Windows device or file name opened for writing, as an output
// channel's target (create-always).
//
//   auto target = device::openDevice("LPT1", {"TmpA.IMP", spoolId});
//
// What a name means, in this order:
//   - a DOS device name (platform/fs/windowsname.h: "LPT1", "com2:",
//     "LPT1.", "\\.\LPT1", "C:\SAIDA\LPT1.txt", ...): the Linux path that the
//     drive map gives that device. A path under /dev is just opened: when it
//     is absent the open fails with "File not found" and nothing is created
//     there; a mapping to any other place is a file, created or emptied;
//   - a port "CUPSn" that the printer object handed out in this run for a
//     queue whose shared-printer path the destination list cannot carry
//     (platform/cups/printer.h): one print job on exactly that queue (the
//     bytes, or the report's pages on a page printer: platform/cups/cupsjob.h);
//   - a shared printer "\\SERVER\QUEUE" (either slash, exactly two parts):
//     a server "." or ".." is a bad network path (53), a queue "." or ".." a
//     bad network name (67); the map's unc/SERVER/QUEUE when it holds one
//     (its link target, also one that does not exist yet, created or emptied
//     like a file, just opened when it is under /dev); otherwise one print
//     job on the CUPS queue QUEUE of SERVER, titled `jobTitle`: the bytes, or
//     the report's pages on a page printer (platform/cups/cupsjob.h for the
//     rule, the servers and the codes of failures);
//   - anything else: a file name under the path rules of the file layer
//     (platform/fs/filesystem.h), a relative name landing in the current
//     directory.
// Files and devices are opened by device::DeviceFile (devicefile.h), which
// refuses to empty `notThis` or a file that others read while denying
// writers (32), and checks the kind (105). Every failure is EInOutError.
#pragma once

#include "devicefile.h"
#include "platform/rtl/outputtarget.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::device {

struct DeviceRequest {
    std::string_view jobTitle;         // a print job's title
    std::optional<fs::FileId> notThis; // a file that must not be written
};

std::unique_ptr<OutputTarget> openDevice(std::string_view name, const DeviceRequest &request);

// "\\SERVER\QUEUE" taken apart; nullopt for any other name (a longer share
// path is a file name).
struct SharedPrinterName {
    std::string_view server, queue;
};
std::optional<SharedPrinterName> sharedPrinterName(std::string_view name);

} // namespace quorin::device
