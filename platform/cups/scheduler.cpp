/*
 * Works out from cupsServer() which scheduler libcups uses by default, whether a given server name
 * means it, and how to show it to a user. The setting is read afresh on each call; a leading slash
 * marks a socket path, anything else is a host, perhaps with a port.
 */
#include "scheduler.h"

#include "platform/rtl/asciicase.h"

#include <cups/cups.h>

#include <climits>
#include <unistd.h>

namespace quorin::cups {

namespace {

// "printsrv:631" gives "printsrv" and "[::1]:631" gives "::1"; a bracket that is never closed
// leaves the text unchanged.
std::string_view withoutPort(std::string_view host) {
    // "[::1]:631" and "host:631"; a bare IPv6 address has several colons.
    if (!host.empty() && host.front() == '[') {
        const auto close = host.find(']');
        return close == std::string_view::npos ? host : host.substr(1, close - 1);
    }
    const auto colon = host.find(':');
    if (colon != std::string_view::npos && host.find(':', colon + 1) == std::string_view::npos)
        return host.substr(0, colon);
    return host;
}

bool isThisMachine(std::string_view server) {
    if (equalsIgnoringAsciiCase(server, "localhost") || server == "127.0.0.1" || server == "::1")
        return true;
    // The zeroed buffer and the size one short of it keep the name terminated even if
    // gethostname() truncates it.
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return false;
    const std::string_view own(name);
    return equalsIgnoringAsciiCase(server, own) ||
           equalsIgnoringAsciiCase(server, own.substr(0, own.find('.')));
}

} // namespace

bool isDefaultScheduler(std::string_view server) {
    if (isThisMachine(server))
        return true;
    const char *configured = cupsServer();
    return configured && configured[0] != '/' &&
           equalsIgnoringAsciiCase(server, withoutPort(configured));
}

std::string schedulerLabel() {
    const char *configured = cupsServer();
    if (!configured || configured[0] == '/' || configured[0] == '\0')
        return "localhost";
    const std::string_view host = withoutPort(configured);
    return isThisMachine(host) ? std::string("localhost") : std::string(host);
}

std::string schedulerAddress() {
    const char *configured = cupsServer();
    const std::string server = configured && configured[0] ? configured : "localhost";
    // A difference means that a port or brackets are already there, so the text is returned as
    // configured.
    if (server.front() == '/' || withoutPort(server) != server)
        return server;
    // The brackets separate the address's own colons from the port's: "::1" with port 631 becomes
    // "[::1]:631".
    if (server.find(':') != std::string::npos) // a bare IPv6 address
        return "[" + server + "]:" + std::to_string(ippPort());
    return server + ":" + std::to_string(ippPort());
}

std::string unreachableText() {
    return "The print scheduler (CUPS) at " + schedulerAddress() + " does not answer";
}

} // namespace quorin::cups
