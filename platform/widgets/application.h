// The application object's services that the suite's forms rely on.
//
// Title: the executable's file name without its folder, cut at its first dot,
// every character after the first in lower case ("QUORIN.EXE" -> "Quorin",
// "quorin" -> "quorin"). The name is the one the program was started by
// (argv[0]), so a symbolic link QUORIN.EXE to the program gives "Quorin".
// It captions the error box.
//
// Error box: an exception that leaves an event handler is shown here, with
// its message, a "." appended when the message is not empty and its last
// character's code is above that of "." (a letter or a digit, say; ".", ")",
// "!" and a space get nothing); the title as caption; an error icon and one
// OK button; application-modal. The program goes on running afterwards.
//
// Detail: what an administrator needs beside the message (the exception's
// detail(), exceptions.h: the Linux object, the system's own text, the fix
// where one is known) goes to standard error as one line, "TITLE: BOX TEXT
// (DETAIL)", and into the box's detail area (QMessageBox's detailed text,
// shown by its "Show Details..." button), so a desktop user who never sees
// standard error can still read it and copy it. A box without a detail has
// no such button.
//
// The box itself is an ErrorBox; tests take its place with
// ScopedOverride<ErrorBox> and record what would have been shown.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace quorin {

// Shows one error box and returns when it is dismissed; the real one is a
// message box with an error icon and one OK button, application-modal, whose
// Ctrl+C copies its caption, text, button and detail as plain text. An empty
// detail shows no detail area.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;
    virtual void show(const std::string &caption, const std::string &text,
                      const std::string &detail);
};

class Application {
public:
    static std::string titleFromPath(std::string_view executablePath);
    static std::string title();
    static std::string errorBoxText(std::string_view message);

    // Shows the error box for an exception (its message; std::exception's what()).
    // An exception with a detail (exceptions.h) also writes one line to
    // standard error: "TITLE: BOX TEXT (DETAIL)", and the box shows DETAIL in
    // its detail area.
    static void showException(const std::exception &e);
    static void showErrorBox(std::string_view message, std::string_view detail = {});
};

} // namespace quorin
