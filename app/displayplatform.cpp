/*
 * Copies the environment variables into a DisplayEnvironment once; the platform choice and the
 * message then depend on that value alone, so they can be tried with other values without changing
 * the process.
 */
#include "displayplatform.h"

#include <cstdlib>

namespace quorin {

namespace {

// Keeps an unset variable (nullopt) apart from one set to nothing.
std::optional<std::string> variable(const char *name) {
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

bool nonEmpty(const std::optional<std::string> &value) {
    return value && !value->empty();
}

} // namespace

DisplayEnvironment displayEnvironment() {
    return {variable("DISPLAY"), variable("WAYLAND_DISPLAY"), variable("QT_QPA_PLATFORM")};
}

std::optional<std::string> displayPlatform(const DisplayEnvironment &environment) {
    // Tested before DISPLAY, so "offscreen" wins even with DISPLAY=":0", while "wayland" falls
    // through and gives "xcb".
    if (environment.qpaPlatform &&
        (*environment.qpaPlatform == "offscreen" || *environment.qpaPlatform == "minimal"))
        return *environment.qpaPlatform;
    if (nonEmpty(environment.display))
        return std::string("xcb");
    return std::nullopt;
}

std::string noDisplayMessage(const DisplayEnvironment &environment) {
    if (nonEmpty(environment.waylandDisplay))
        return "quorin: no X display: DISPLAY is not set and WAYLAND_DISPLAY alone is not "
               "enough (the program needs X11, for example Xwayland); set DISPLAY";
    return "quorin: no display: neither DISPLAY nor WAYLAND_DISPLAY is set; run it in a "
           "graphical session or set DISPLAY";
}

} // namespace quorin
