// The command line: which arguments ask for --help or --version, and what
// answering them writes and returns.
#include "app/commandline.h"
#include "app/displayplatform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace quorin;

namespace {

// Puts the program name at index 0, as main receives it, so the vector's size serves as argc: one
// option gives 2. No null pointer follows the last argument, so the code under test has to go by
// the count alone.
std::vector<const char *> arguments(std::vector<const char *> rest) {
    rest.insert(rest.begin(), "quorin");
    return rest;
}

// The text written to a temporary file by answerInformationOption, and its
// result.
struct Answer {
    // Empty when neither option was asked for, otherwise the exit code: 0 after writing the
    // answer, 1 when the write failed.
    std::optional<int> code;
    std::string text;
};

// Runs the answer against a real stdio stream and reads the result back from it. The temporary
// file disappears when it is closed.
Answer answer(std::vector<const char *> rest) {
    const auto argv = arguments(std::move(rest));
    std::FILE *out = std::tmpfile();
    Answer result;
    result.code = answerInformationOption(static_cast<int>(argv.size()), argv.data(), out);
    // A stream just written to must be repositioned before it is read; this also takes the reading
    // back to the first byte.
    std::rewind(out);
    char buffer[4096];
    std::size_t n;
    // Text longer than the buffer takes several rounds; a read of 0 bytes ends the loop. Only n
    // bytes are appended, as the buffer holds no terminator.
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0)
        result.text.append(buffer, n);
    std::fclose(out);
    return result;
}

} // namespace

// An option may be shortened down to its first letter, so "--h" and "--v" count, but "--" alone
// does not. Case matters, one dash is not enough, and a name that is too long or carries a value
// asks for nothing.
TEST(CommandLine, WhichOptionTheArgumentsAskFor) {
    using enum InformationOption;
    const struct {
        std::vector<const char *> args;
        InformationOption expected;
    } cases[] = {
        {{}, None},
        {{"--help"}, Help},
        {{"--version"}, Version},
        {{"--h"}, Help},
        {{"--hel"}, Help},
        {{"--v"}, Version},
        {{"--vers"}, Version},
        // The first of the two decides.
        {{"--version", "--help"}, Version},
        {{"--help", "--version"}, Help},
        // Anything else is ignored, before or after.
        {{"-platform", "xcb", "x.IMP", "--version"}, Version},
        {{"--help", "--nonsense"}, Help},
        {{"--nonsense"}, None},
        {{"-h"}, None},
        {{"-v"}, None},
        {{"--"}, None},
        {{"--helpx"}, None},
        {{"--help=yes"}, None},
        {{"--versions"}, None},
        {{"-help"}, None},
        {{"--HELP"}, None},
        {{"help"}, None},
        // Wrong arguments of another mode ask for neither.
        {{"--render"}, None},
        {{"--view", "a", "b"}, None},
        // After a lone "--" everything is an operand.
        {{"--", "--help"}, None},
        {{"x", "--", "--version"}, None},
    };
    // The arguments are joined again for the failure message, so a failing row shows its own
    // command line, such as "quorin --hel".
    for (const auto &c : cases) {
        const auto argv = arguments(c.args);
        std::string shown;
        for (const char *a : c.args)
            shown += std::string(" ") + a;
        EXPECT_EQ(informationOption(static_cast<int>(argv.size()), argv.data()), c.expected)
            << "quorin" << shown;
    }
}

// Each row gives the arguments and the whole result expected from them. A row that stops early
// takes the defaults below, which are also what the parser must return when the options are
// absent.
TEST(CommandLine, EveryModeIsReadByTheSameRule) {
    using enum CommandLine::Mode;
    const struct {
        std::vector<const char *> args;
        CommandLine::Mode mode;
        std::vector<std::string> operands;
        // A row that writes {} here does not get this default: it gets the enumerator of value
        // zero. The row with two --media values therefore passes only while that enumerator is the
        // one the parser starts with.
        pages::Charset charset = pages::Charset::Windows1252;
        std::string media = "A4";
    } cases[] = {
        {{"--render", "a.IMP", "b.pdf"}, Render, {"a.IMP", "b.pdf"}},
        // Any beginning of a name, "=" or a separate value, in any order.
        {{"--rend", "a", "--charset=cp850", "b", "--med", "Letter"},
         Render,
         {"a", "b"},
         pages::Charset::Cp850,
         "Letter"},
        {{"--view", "r.IMP", "--charset", "CP437"}, View, {"r.IMP"}, pages::Charset::Cp437},
        {{"--vi", "r.IMP"}, View, {"r.IMP"}},
        {{"--diagnose"}, Diagnose, {}},
        {{"--d"}, Diagnose, {}},
        // "-" and whatever follows a lone "--" are operands.
        {{"--render", "-", "-"}, Render, {"-", "-"}},
        {{"--view", "--", "--help"}, View, {"--help"}},
        // The last value given counts.
        {{"--view", "r", "--media", "A5", "--media=Letter"}, View, {"r"}, {}, "Letter"},
        // Without a mode every other argument is ignored.
        {{"--charset", "bogus", "-platform", "xcb", "x", "y"}, Job, {}},
    };
    for (const auto &c : cases) {
        const auto argv = arguments(c.args);
        std::string shown;
        for (const char *a : c.args)
            shown += std::string(" ") + a;
        // Usage errors are thrown, so the row with the charset "bogus" and no mode also shows that
        // a bad value raises nothing there and leaves the charset at its default.
        const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(line.mode, c.mode) << shown;
        EXPECT_EQ(line.operands, c.operands) << shown;
        EXPECT_EQ(line.options.charset, c.charset) << shown;
        EXPECT_EQ(line.options.media, c.media) << shown;
    }
}

// Messages name an option in full and without its value: "--ch" is reported as '--charset' and
// "--nonsense=1" as '--nonsense'. A missing operand is reported after the last argument given, so
// "--render a" names 'a'.
TEST(CommandLine, UsageErrorsAreTheSameInEveryMode) {
    const std::string charsets = "windows-1252, cp437, cp850 or cp860";
    const struct {
        std::vector<const char *> args;
        std::string message;
        // False in the rows where the option is known but its value is refused; the other errors
        // keep the hint at the help.
        bool tryHelp = true;
    } cases[] = {
        {{"--view"}, "missing operand after '--view'"},
        {{"--render"}, "missing operand after '--render'"},
        {{"--render", "a"}, "missing operand after 'a'"},
        {{"--render", "a", "b", "c"}, "extra operand 'c'"},
        {{"--diagnose", "x"}, "extra operand 'x'"},
        {{"--view", "a", "--charset", "utf-8"},
         "invalid character set 'utf-8' (" + charsets + ")",
         false},
        {{"--render", "a", "b", "--charset=utf-8"},
         "invalid character set 'utf-8' (" + charsets + ")",
         false},
        {{"--view", "a", "--media", "Foolscap"}, "invalid media 'Foolscap'", false},
        {{"--view", "a", "--media"}, "option '--media' requires an argument"},
        {{"--render", "a", "b", "--ch"}, "option '--charset' requires an argument"},
        {{"--diagnose", "--media", "A4"}, "option '--media' is not taken with '--diagnose'"},
        {{"--view", "a", "-x"}, "unrecognized option '-x'"},
        {{"--render", "a", "b", "--platform"}, "unrecognized option '--platform'"},
        {{"--view", "a", "--nonsense=1"}, "unrecognized option '--nonsense'"},
        {{"--diagnose", "--view=x"}, "option '--view' doesn't allow an argument"},
        {{"--render", "a", "b", "--view"}, "'--render' and '--view' cannot be used together"},
    };
    for (const auto &c : cases) {
        const auto argv = arguments(c.args);
        std::string shown;
        for (const char *a : c.args)
            shown += std::string(" ") + a;
        try {
            parseCommandLine(static_cast<int>(argv.size()), argv.data());
            // Reached only when parsing returned normally. The failure is not fatal, so the
            // remaining rows still run.
            ADD_FAILURE() << "no error for" << shown;
        } catch (const UsageError &e) {
            EXPECT_EQ(e.what(), c.message) << shown;
            EXPECT_EQ(e.tryHelp(), c.tryHelp) << shown;
        }
    }
}

// The fragments end with a newline, so nothing may follow them on their line. Those that also
// begin with one must start their line, which tells an option's own entry from a mention in the
// usage lines.
TEST(CommandLine, HelpShowsEveryModeAndEveryOption) {
    const std::string help = helpText();
    for (const char *line :
         {"  or:  quorin --render REPORT OUT.pdf [--charset NAME] [--media NAME]\n",
          "  or:  quorin --view REPORT [--charset NAME] [--media NAME]\n",
          "  or:  quorin --diagnose\n", "\n      --render REPORT OUT.pdf\n",
          "\n      --view REPORT\n", "\n      --diagnose\n", "\n      --charset NAME\n",
          "\n      --media NAME\n"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

TEST(CommandLine, AnswersOnTheGivenStreamWithZero) {
    // The operand in front shows that the option is found in any position, not just the first.
    const Answer help = answer({"x", "--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.text, helpText());
    EXPECT_TRUE(help.text.starts_with("Usage: quorin [OPTION]\n")) << help.text;
    EXPECT_NE(help.text.find("\n      --help     display this help and exit\n"), std::string::npos);
    EXPECT_NE(help.text.find("\n      --version  output version information and exit\n"),
              std::string::npos);
    EXPECT_TRUE(help.text.ends_with("Full documentation: man quorin\n"));
    // Walks the text line by line and holds each to 79 characters, newline not counted. For
    // "ab\ncd\n", start 0 and end 2 give length 2, then start 3 and end 5 give 2, and start 6
    // equals the size and ends the loop.
    for (std::size_t start = 0, end; start < help.text.size(); start = end + 1) {
        end = help.text.find('\n', start);
        EXPECT_LE(end - start, 79u) << help.text.substr(start, end - start);
    }

    const Answer version = answer({"--version"});
    EXPECT_EQ(version.code, 0);
    // The version macro has to be a string literal, since it is joined to its neighbours at
    // compile time.
    EXPECT_EQ(version.text, "quorin " QUORIN_EXPECTED_VERSION "\n"
                            "Copyright (C) 2026 Quorin maintainers. All rights reserved.\n");

    // With no option asked for, the stream must stay untouched, so that the program can go on to
    // its normal work.
    const Answer none = answer({"--nonsense"});
    EXPECT_EQ(none.code, std::nullopt);
    EXPECT_EQ(none.text, "");
}

// Writes to /dev/full fail with ENOSPC. The short version text fits in the stdio buffer, so the
// failure shows only on a flush: the code under test must flush before it returns, or it would
// report 0.
TEST(CommandLine, AFailedWriteEndsWithOne) {
    std::FILE *full = std::fopen("/dev/full", "w");
    // Fatal, unlike the other checks, because the rest of the test needs the stream.
    ASSERT_NE(full, nullptr);
    const auto argv = arguments({"--version"});
    testing::internal::CaptureStderr();
    const auto code = answerInformationOption(static_cast<int>(argv.size()), argv.data(), full);
    const std::string error = testing::internal::GetCapturedStderr();
    std::fclose(full);
    EXPECT_EQ(code, 1);
    // The system's text is looked up at run time rather than spelled out, so the check does not
    // depend on its wording.
    EXPECT_EQ(error, std::string("quorin: write error: ") + std::strerror(ENOSPC) + "\n");
}

// The platform the program runs on, from DISPLAY, WAYLAND_DISPLAY and
// QT_QPA_PLATFORM; "" for none (no display).
TEST(DisplayPlatform, AlwaysX11WithADisplayAndNoneWithout) {
    using V = std::optional<std::string>;
    // A variable that is not set, as distinct from one set to an empty text. The table tries
    // DISPLAY both ways and expects no platform from either.
    const V unset;
    struct Case {
        V display, wayland, qpa;
        std::string platform;
    } cases[] = {
        {":0", unset, unset, "xcb"},
        {":0", "wayland-0", unset, "xcb"},
        {":0", "wayland-0", "wayland", "xcb"}, // a desktop's setting does not take it off X11
        {":0", unset, "eglfs", "xcb"},
        {":0", unset, "offscreen", "offscreen"},
        {unset, unset, "offscreen", "offscreen"},
        {unset, unset, "minimal", "minimal"},
        {unset, unset, unset, ""},
        {"", unset, unset, ""},
        {unset, "wayland-0", unset, ""},
        {unset, "wayland-0", "wayland", ""},
        {unset, unset, "xcb", ""},
    };
    for (const Case &c : cases) {
        // No platform becomes "" here to match the table. Asking for "xcb" without a display gives
        // none, while "offscreen" and "minimal" need no display and are honoured.
        const auto platform = displayPlatform({c.display, c.wayland, c.qpa});
        EXPECT_EQ(c.platform, platform.value_or(""))
            << c.display.value_or("(unset)") << " " << c.wayland.value_or("(unset)") << " "
            << c.qpa.value_or("(unset)");
    }
}

TEST(DisplayPlatform, TheNoDisplayLineNamesBothVariables) {
    // The message must name both variables whether or not a Wayland display is set.
    for (const std::optional<std::string> &wayland :
         {std::optional<std::string>(), std::optional<std::string>("wayland-0")}) {
        const std::string line = noDisplayMessage({std::nullopt, wayland, std::nullopt});
        EXPECT_NE(std::string::npos, line.find("DISPLAY "));
        EXPECT_NE(std::string::npos, line.find("WAYLAND_DISPLAY"));
        // The message carries no line end of its own.
        EXPECT_EQ(std::string::npos, line.find('\n'));
        EXPECT_EQ(0u, line.find("quorin: "));
    }
}
