// Which CUPS scheduler a shared-printer name means.
//
// A shared-printer path names a server: \\SERVER\QUEUE. SERVER is this
// machine's scheduler, the one libcups reaches by default (CUPS_SERVER,
// client.conf, else the local socket), when it is, letter case ignored:
//   - "localhost", "127.0.0.1" or "::1";
//   - this machine's own name (gethostname), whole or up to its first dot;
//   - the host that libcups is set to talk to (cupsServer()), without a
//     ":port" suffix.
// Any other SERVER is a host of its own, reached on libcups' IPP port.
//
// schedulerLabel() is the SERVER that the printer list shows for queues of
// the default scheduler: "localhost" when that scheduler is this machine
// (a local socket, localhost, or this machine's name), else the host named
// in cupsServer().
//
// schedulerAddress() is where libcups looks for the default scheduler, as an
// administrator would check it: the socket's path ("/run/cups/cups.sock"),
// or host and port ("printsrv:631", IPP_PORT honoured when the configured
// name carries no port). unreachableText() is the text that tells a user
// that nothing answers there:
//   "The print scheduler (CUPS) at /run/cups/cups.sock does not answer"
#pragma once

#include <string>
#include <string_view>

namespace quorin::cups {

bool isDefaultScheduler(std::string_view server);
std::string schedulerLabel();
std::string schedulerAddress();
std::string unreachableText();

} // namespace quorin::cups
