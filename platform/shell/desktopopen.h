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
//   - what it answers: xdg-open ends at once with an error when it finds no
//     application for the file, and otherwise runs the application (in the
//     foreground on a generic desktop, so it does not end while the viewer
//     is open; gio and the other desktops' openers end once it is started).
//     So the opener is given up to VerdictWaitMs to end (10 s: on a loaded
//     machine a generic xdg-open takes seconds to give up): ended with an error,
//     or not found at all, nothing can open the file and open() says why;
//     ended well or still running, the viewer is taken as started. The
//     answer comes from a watcher process in the new session that waits for
//     xdg-open and writes its exit status to a pipe.
//   - xdg-open is the system's: it is looked up only in the absolute folders
//     of PATH, and it runs with a PATH of those folders alone (an empty or
//     relative PATH entry would mean the current directory, the spool folder,
//     where anyone who can write a report could plant a program named like
//     xdg-open or like one it runs). Not found: nothing is started.
// The owner window is accepted for the caller's sake; xdg-open has no use for
// it. Nothing here throws.
//
// Departure from the Windows shell's "open", whose result the program
// ignores: there the shell shows its own message when nothing can open the
// file; xdg-open shows none, so the caller shows it from what open() says.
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

    // Starts the opener on `file` and waits at most VerdictWaitMs for its
    // verdict. `ownerWindow` is the asking window's id, 0 for none. Returns
    // why nothing can open the file, or nullopt when a viewer was started
    // (or may have been).
    virtual std::optional<std::string> open(std::uint64_t ownerWindow, std::string_view file);

    static constexpr int VerdictWaitMs = 10000;

    // The opener in use: the real one unless a test has put another in front.
    static DesktopOpen &instance();

    // The program started; "xdg-open", looked up in PATH as said above.
    static constexpr const char *program = "xdg-open";

    // The first executable regular file `name` in the absolute folders of the
    // colon-separated `path`; nullopt when there is none.
    static std::optional<std::string> findInPath(std::string_view name, std::string_view path);
};

} // namespace quorin::shell
