// PasswordPrompt: how a print job asks the user for a password when the
// print server wants a login (libcups' password callback,
// cupsSetPasswordCB2), instead of libcups' own question on the terminal,
// which a desktop user never sees.
//
// The program installs its dialog once (install(); the window layer's
// PasswordDialog); until then, and in programs without windows, nobody is
// asked: the job is not sent and says so (cupserror.h: "File access
// denied: no password was given for the print server localhost, so the
// report was not sent"). Cancelling the dialog does the same.
//
// The password answered is handed to libcups, which sends it to the server
// and keeps no copy for us; the copy held for libcups is wiped when the job
// ends (forget()) and before another is asked for.
//
// Tests put their own prompt in front with ScopedOverride<PasswordPrompt>.
#pragma once

#include <optional>
#include <string>

namespace quorin::cups {

class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;
    // The password of `user` on `server` for printing on `queue`; nullopt
    // when the user cancels.
    virtual std::optional<std::string> ask(const std::string &server, const std::string &user,
                                           const std::string &queue);

    // The prompt that jobs use from now on (the program's dialog).
    static void install(PasswordPrompt &prompt);
    // The prompt in use: a test's, else the installed one, else nobody.
    static PasswordPrompt &inUse();

    // Makes libcups ask the prompt in use, for jobs on `queue` of `server`.
    static void askFor(const std::string &server, const std::string &queue);
    // Wipes the password held for libcups.
    static void forget();
};

} // namespace quorin::cups
