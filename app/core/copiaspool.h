// CopiaSpool: the raw copy of a spool file to a printer port, a shared
// printer or a file.
//
//   CopiaSpool("LPT1", "TmpA.IMP");
//
// In this order, each step checked; the first failure raises EInOutError
// with its code and stops the copy:
//   1. the device channel is opened (create-always, textchannel.h);
//   2. the spool file is opened for reading, others allowed to read but not
//      to write (a write lock held elsewhere: "I/O error 32"). The device is
//      opened first, so when this fails a file destination has already been
//      emptied;
//   3. line by line (textchannel.h): a line that is exactly one LF is left
//      out; every other line is written followed by CR LF;
//   4. the spool file is closed, then 5. the device (its last block written).
// On a failure both channels are closed at once, the device's buffered bytes
// written first. The spool file is only ever read.
//
// The device name is cut to its first 259 characters and then means:
//   - a DOS device name (LPT1..9, COM1..9, PRN, AUX, NUL, CON; letter case
//     ignored; a trailing colon allowed): the device that the drive map
//     gives it. A device under /dev is just opened: when it is absent the
//     copy fails with "File not found" and nothing is created there; a
//     mapping to any other place is a file, created or emptied;
//   - \\SERVER\QUEUE (either slash): the map's unc/SERVER/QUEUE when it holds
//     one (created or emptied like a file, just opened when it is a device);
//     otherwise a raw print job on the CUPS queue QUEUE of SERVER, titled
//     with the spool file's name (platform/cups/cupsjob.h for the server
//     rules and the codes of its failures). On a failure after the job was
//     created, the job is cancelled rather than printed in part;
//   - anything else: a file name under the path rules of the file layer,
//     relative names landing in the current (spool) directory.
#pragma once

#include <string_view>

namespace quorin {

void CopiaSpool(std::string_view device, std::string_view file);

} // namespace quorin
