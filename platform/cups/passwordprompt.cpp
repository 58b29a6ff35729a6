/*
 * Routes libcups' password callback to whichever prompt is in use. askFor() stores the server and
 * queue and registers the callback; when libcups calls it, the callback passes them on with the
 * current user's name and keeps the reply in one shared record. forget(), or the next question,
 * wipes that reply.
 */
#include "passwordprompt.h"

#include "platform/rtl/scopedoverride.h"

#include <cups/cups.h>

#include <cstring>

namespace quorin::cups {

namespace {

PasswordPrompt *installed = nullptr;

// What libcups is asked for, and the answer it reads until the next
// question. Jobs are made on the user-interface thread.
struct Question {
    std::string server, queue;
    std::string answer;
};
Question question;

void wipe(std::string &secret) {
    if (!secret.empty())
        std::memset(secret.data(), 0, secret.size());
    secret.clear();
}

const char *answer(const char *, http_t *, const char *, const char *, void *) {
    wipe(question.answer);
    const char *user = cupsUser();
    std::optional<std::string> given =
        PasswordPrompt::inUse().ask(question.server, user ? user : "", question.queue);
    if (!given)
        return nullptr;
    question.answer = std::move(*given);
    wipe(*given);
    // The pointer leads into the shared record, not a local string, so it stays valid after the
    // return.
    return question.answer.c_str();
}

} // namespace

std::optional<std::string> PasswordPrompt::ask(const std::string &, const std::string &,
                                               const std::string &) {
    return std::nullopt;
}

void PasswordPrompt::install(PasswordPrompt &prompt) {
    // Only the address is kept, so the prompt has to outlive its use by jobs.
    installed = &prompt;
}

PasswordPrompt &PasswordPrompt::inUse() {
    static PasswordPrompt nobody;
    return ScopedOverride<PasswordPrompt>::inUse(installed ? *installed : nobody);
}

void PasswordPrompt::askFor(const std::string &server, const std::string &queue) {
    question.server = server;
    question.queue = queue;
    cupsSetPasswordCB2(&answer, nullptr);
}

void PasswordPrompt::forget() {
    wipe(question.answer);
}

} // namespace quorin::cups
