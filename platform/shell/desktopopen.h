// DesktopOpen: has the desktop open a file in the viewer it associates with
// it, the way a file manager's "open" does, and returns at once.
//
// The real opener first decides, with the desktop's own tools, whether
// anything can open the file, and only then starts something:
//   1. the file's type: `xdg-mime query filetype FILE` (the MIME database,
//      *.IMP is text/x-quorin-report once the package is installed);
//   2. the type's default application: `xdg-mime query default TYPE`, a
//      desktop entry id ("quorin-viewer.desktop");
//   3. that entry, looked up as desktop entries are (XDG_DATA_HOME, else
//      ~/.local/share, then XDG_DATA_DIRS, else /usr/local/share and
//      /usr/share, each with applications/ID, a "-" of the id also standing
//      for a sub-folder), must have an Exec line in its [Desktop Entry].
// No type, no default application, no such entry or no Exec line: nothing
// is started and open() says why (what the shell's own message says there).
//
// Then, detached (a first child starts a new session, starts the viewer from
// there and ends; the caller reaps that first child at once, so neither a
// zombie nor a wait for the viewer remains, and the viewer outlives the
// program), in the current directory, which the viewer inherits:
//   - when the handler is the program's own report viewer (OwnViewerEntry),
//     the entry's Exec line itself: its program, looked up as below, with
//     the field codes %f %F %u %U replaced by FILE, the other codes left out
//     (the desktop entry rules); a program that is not found is said before
//     anything starts;
//   - otherwise `xdg-open FILE`, which starts the handler the desktop's way
//     (gio on GNOME, kde-open on KDE, the Exec line on a generic desktop).
// A handler that fails after it was started is the handler's to report.
// FILE is passed as it stands, as one argument (no shell, so no quoting or
// expansion of any kind); a relative name is taken relative to the current
// directory. Standard input is /dev/null; output and error are inherited.
//
// The desktop's programs are the system's: xdg-open, xdg-mime and the
// viewer's program are looked up only in the absolute folders of PATH, and
// they run with a PATH of those folders alone (an empty or relative PATH
// entry would mean the current directory, the spool folder, where anyone who
// can write a report could plant a program named like one of them or like
// one they run). Not found: nothing is started, and open() says so.
//
// The owner window is accepted for the caller's sake; the desktop's opener
// has no use for it. Nothing here throws.
//
// Departure from the Windows shell's "open", whose result the program
// ignores: there the shell shows its own message when nothing can open the
// file; the desktop's tools show none, so the caller shows it from what
// open() says.
//
// Tests put a recording opener in front with ScopedOverride<DesktopOpen>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::shell {

class DesktopOpen {
public:
    virtual ~DesktopOpen() = default;

    // Decides and starts as above. `ownerWindow` is the asking window's id, 0
    // for none. Returns why nothing can open the file, or nullopt when a
    // viewer was started.
    virtual std::optional<std::string> open(std::uint64_t ownerWindow, std::string_view file);

    // The opener in use: the real one unless a test has put another in front.
    static DesktopOpen &instance();

    // The programs of the desktop, looked up in PATH as said above.
    static constexpr const char *program = "xdg-open";
    static constexpr const char *queryProgram = "xdg-mime";
    // The desktop entry of the program's own report viewer.
    static constexpr const char *OwnViewerEntry = "quorin-viewer.desktop";

    // The first executable regular file `name` in the absolute folders of the
    // colon-separated `path`; nullopt when there is none.
    static std::optional<std::string> findInPath(std::string_view name, std::string_view path);

    // The value of the Exec key of the [Desktop Entry] group of a desktop
    // entry's text; nullopt when it has none (or an empty one).
    static std::optional<std::string> execLine(std::string_view entry);

    // An Exec line as the arguments it starts on `file`: split at blanks,
    // "double quoted" arguments kept whole (\" \` \$ \\ inside them stand for
    // the character), %f %F %u %U replaced by `file`, %% by %, every other
    // field code left out. Empty for a line with nothing to run.
    static std::vector<std::string> execArguments(std::string_view exec, std::string_view file);

    // The file of desktop entry `id` in the folders of `dataDirs` (each with
    // applications/ID or, for each "-" of ID, that "-" as a sub-folder);
    // nullopt when none has it.
    static std::optional<std::string> entryFile(std::string_view id,
                                                const std::vector<std::string> &dataDirs);
};

} // namespace quorin::shell
