// The application's title and the error box's text rules.
#include "platform/widgets/application.h"

#include <gtest/gtest.h>

using namespace quorin;

namespace {

TEST(Application, TitleFromTheExecutablesName) {
    const struct {
        const char *path, *title;
    } cases[] = {
        {"QUORIN.EXE", "Quorin"}, // cut at the first dot, the rest in lower case
        {"C:\\SUITE\\QUORIN.EXE", "Quorin"},
        {"/usr/bin/quorin", "quorin"}, // the first character is left as it is
        {"My.App.exe", "My"},
        {"qUORIN", "quorin"},
        {"\xC3\x89XITO.EXE", "\xC3\x89xito"}, // "ÉXITO" -> "Éxito"
        {"a", "a"},
        {".hidden", ""},
        {"", ""},
        {"/usr/bin/", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Application::titleFromPath(c.path), c.title) << c.path;
}

TEST(Application, APeriodEndsAMessageThatEndsAboveIt) {
    const struct {
        const char *message, *text;
    } cases[] = {
        {"File not found", "File not found."},
        {"I/O error 32", "I/O error 32."},
        {"", ""},
        {"Done.", "Done."},
        {"(see above)", "(see above)"},
        {"Stop!", "Stop!"},
        {"trailing ", "trailing "},
        {"a-", "a-"},  // '-' is below '.'
        {"a/", "a/."}, // '/' is above it
        {"a:", "a:."},
        {"S\xE3o", "S\xE3o."}, // an 8-bit character is above it too
        {"line\n", "line\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Application::errorBoxText(c.message), c.text) << c.message;
}

} // namespace
