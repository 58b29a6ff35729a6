// openDevice: a Windows device or file name opened for writing, as an output
// channel's target (create-always).
//
//   auto target = device::openDevice("LPT1", {"TmpA.IMP", spoolId});
//
// The name is read once (platform/fs/windowspath.h); what it means, in this
// order:
//   - a DOS device name ("LPT1", "com2:", "LPT1.", "\\.\LPT1",
//     "C:\SAIDA\LPT1.txt", ...): the Linux path that the drive map gives
//     that device;
//   - a port "CUPSn" that the printer object handed out in this run for a
//     queue whose shared-printer path the destination list cannot carry
//     (platform/cups/printer.h): one print job on exactly that queue (the
//     bytes, or the report's pages on a page printer: platform/cups/cupsjob.h);
//   - the name's own error (3, 53, 67, 123, ...: windowspath.h);
//   - a shared printer "\\SERVER\QUEUE" (either slash; "\\SERVER\\QUEUE"
//     and "\\SERVER\QUEUE\" are the same): the map's unc/SERVER/QUEUE when
//     it holds one; otherwise one print job on the CUPS queue QUEUE of
//     SERVER, titled `jobTitle`: the bytes, or the report's pages on a page
//     printer (platform/cups/cupsjob.h for the rule, the servers and the
//     codes of failures);
//   - a name that cannot name a file (a final separator, a last component
//     of spaces and dots): 123, and nothing is created;
//   - anything else: a file name under the path rules of the file layer
//     (platform/fs/filesystem.h), a relative name landing in the current
//     directory.
// Where a device, share or file name leads is decided by what it finally
// is, its links followed however they are written (relative, chained), up to
// a link of the kernel's process file system (/dev/stdout, /dev/fd/N,
// /proc/self/fd/N), which the open itself follows to the object (a pipe, a
// socket, a file): a
// regular file, wherever it lives, is emptied first (create-always); a
// device, FIFO or socket is just opened; nothing there under /dev is "File
// not found" and nothing is created; nothing there elsewhere is a file to be
// created.
// Files and devices are opened by device::DeviceFile (devicefile.h), and
// their failures name the Linux object (describedtarget.h); DeviceFile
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

} // namespace quorin::device
