// The application object's services that the suite's forms rely on.
//
// Title: the executable's file name without its folder, cut at its first dot,
// every character after the first in lower case ("QUORIN.EXE" -> "Quorin",
// "quorin" -> "quorin"). It captions the error box.
//
// Error box: an exception that leaves an event handler is shown here, with
// its message, a "." appended when the message is not empty and its last
// character's code is above that of "." (a letter or a digit, say; ".", ")",
// "!" and a space get nothing); the title as caption; an error icon and one
// OK button; application-modal. The program goes on running afterwards.
//
// Tests can take the box's place with setErrorBoxHandler() and record what
// would have been shown.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace quorin {

class Application {
public:
    using ErrorBoxHandler =
        std::function<void(const std::string &caption, const std::string &text)>;

    static std::string titleFromPath(std::string_view executablePath);
    static std::string title();
    static std::string errorBoxText(std::string_view message);

    // Shows the error box for an exception (its message; std::exception's what()).
    static void showException(const std::exception &e);
    static void showErrorBox(std::string_view message);

    // Replaces the box (nullptr restores it).
    static void setErrorBoxHandler(ErrorBoxHandler handler);
};

} // namespace quorin
