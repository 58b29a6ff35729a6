// CopiaSpool: the raw copy of a spool file to a printer port, a shared
// printer or a file.
//
//   CopiaSpool("LPT1", "TmpA.IMP");
//
// In this order, each step checked; the first failure raises EInOutError
// with its code and stops the copy:
//   1. the device channel is opened on the device name (create-always;
//      platform/device/opendevice.h says what a name means: a port, a
//      shared printer, a file). A name longer than 259 characters is
//      refused, as Windows refuses it, with 206 ("I/O error 206"), and
//      nothing is opened or created;
//   2. the spool file is opened for reading, others allowed to read but not
//      to write (a writer holding a lock: "I/O error 32";
//      platform/fs/inputfile.h). The device is opened first, so when this
//      fails a file destination has already been emptied;
//   3. line by line (textchannel.h): a line that is exactly one LF is left
//      out; every other line is written followed by CR LF;
//   4. the spool file is closed, then 5. the device (its last block written).
// On a failure both channels are closed at once, the device's buffered bytes
// written first (a print job is cancelled instead). The spool file is only
// ever read: a destination that is the spool file itself, under any name,
// fails with 32 before anything is emptied, and a spool name that cannot be
// resolved fails before the device is touched.
#pragma once

#include <string>
#include <string_view>

namespace quorin {

void CopiaSpool(std::string_view device, std::string_view file);

// The same copy of a spool file already found at the Linux path `spoolPath`
// (the report viewer's Print): `file` is its name as the device is told it.
void copySpoolFile(std::string_view device, std::string_view file, const std::string &spoolPath);

} // namespace quorin
