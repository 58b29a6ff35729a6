// DesktopOpen: has the desktop open a file in the viewer it associates with
// it, the way a file manager's "open" does.
//
// The real opener starts `xdg-open FILE` and returns at once:
//   - FILE is passed as it stands, as the one argument (no shell, so no
//     quoting or expansion of any kind); a relative name is taken relative
//     to the current directory, which the viewer inherits;
//   - the viewer is detached: a first child starts a new session and starts
//     xdg-open from there, then ends; the caller reaps that first child at
//     once, so neither a zombie nor a wait for the viewer remains, and the
//     viewer outlives the program;
//   - standard input is /dev/null; output and error are inherited;
//   - the outcome is not reported: a missing xdg-open, a missing association
//     or a failing viewer shows nothing here (xdg-open may say so itself).
//   - xdg-open is the system's: it is looked up only in the absolute folders
//     of PATH, and it runs with a PATH of those folders alone (an empty or
//     relative PATH entry would mean the current directory, the spool folder,
//     where anyone who can write a report could plant a program named like
//     xdg-open or like one it runs). Not found: nothing is started.
// The owner window is accepted for the caller's sake; xdg-open has no use for
// it. Nothing here throws.
//
// Tests put a recording opener in front with ScopedOverride<DesktopOpen>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorin::shell {

class DesktopOpen {
public:
    virtual ~DesktopOpen() = default;

    // Starts the opener on `file`; returns without waiting. `ownerWindow` is
    // the asking window's id, 0 for none.
    virtual void open(std::uint64_t ownerWindow, std::string_view file);

    // The opener in use: the real one unless a test has put another in front.
    static DesktopOpen &instance();

    // The program started; "xdg-open", looked up in PATH as said above.
    static constexpr const char *program = "xdg-open";

    // The first executable regular file `name` in the absolute folders of the
    // colon-separated `path`; nullopt when there is none.
    static std::optional<std::string> findInPath(std::string_view name, std::string_view path);
};

} // namespace quorin::shell
