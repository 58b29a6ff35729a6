// DeviceRefusal: why a device refused to be opened for writing (EACCES or
// EPERM on /dev/lp0, /dev/ttyS0, /dev/usb/lp0, ...), told the way an
// administrator fixes it. The error box keeps the Windows text ("File access
// denied."); this cause goes into the error's detail beside the operation,
// the device and the system's text, and with it into the box's detail area
// and onto standard error:
//
//   if (auto why = DeviceRefusal::of("/dev/usb/lp0", EACCES))
//       error.because(why->cause());
//
// cause() names the device's mode, owner and group, and the fix:
//   the group may write, the user is not in it:
//     "the device (crw-rw---- root:lp) belongs to group lp, which the user
//      ana is not in: add the user to it (sudo adduser ana lp) and log in
//      again"
//   the user is in the group's list, but this session started before:
//     "... the user ana was added to group lp after this session began: log
//      in again"
//   the process is in the group and still refused (an access list or a
//   security module), or the group may not write: the device's mode and
//   owner, and that its access rule must give group lp write access;
//   a device of group root: never that group (it is the system's own), but a
//   device rule (udev) giving it group lp (a printer) or dialout (a serial
//   port, tty*) and the user added to that group.
// Ports are usually owned by group lp (printers) or dialout (serial ports).
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <optional>
#include <string>

namespace quorin::device {

class DeviceRefusal {
public:
    std::string path;            // the Linux device, every link followed
    int error = EACCES;          // the refusal: EACCES or EPERM
    std::string group;           // its owner group's name, or its number
    std::string owner;           // its owner's name, or number
    mode_t mode = 0;             // its permission bits
    std::string user;            // the user this process runs as
    bool sessionInGroup = false; // the process holds the group now
    bool listedInGroup = false;  // the group database lists the user in it

    // The refusal `error` of `path`, read from the device and the user
    // databases; nullopt when `path` is no character device (a file refused
    // is just "File access denied").
    static std::optional<DeviceRefusal> of(const std::string &path, int error);

    // The device's owner group and the fix, in one line (no line end).
    std::string cause() const;
};

} // namespace quorin::device
