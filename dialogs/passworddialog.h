// PasswordDialog: the window that asks for a password when a print server
// wants a login for a job (platform/cups/passwordprompt.h). It names the
// server, the user and the queue, takes the password hidden, and OK (Enter)
// gives it to the job; Cancel (Escape) or closing the window sends nothing,
// which the job's error box then says.
//
//   PasswordDialog dialog;
//   cups::PasswordPrompt::install(dialog);   // once, at the program's start
#pragma once

#include "platform/cups/passwordprompt.h"

namespace quorin {

class PasswordDialog : public cups::PasswordPrompt {
public:
    std::optional<std::string> ask(const std::string &server, const std::string &user,
                                   const std::string &queue) override;
    // The question the window shows.
    static std::string question(const std::string &server, const std::string &user,
                                const std::string &queue);
};

} // namespace quorin
