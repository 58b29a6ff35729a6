// The command line, read once for every way the program runs.
//
//   quorin                                  the job (the print options dialog)
//   quorin --render REPORT OUT.pdf [...]    the pages as PDF (rendercommand.h)
//   quorin --view REPORT [...]              the report viewer (viewcommand.h)
//   quorin --diagnose                       what the program sees (diagnosis.h)
//   quorin --help | --version               answered as GNU programs answer
//
// The options are one table (commandline.cpp, `Options`): each row gives the
// option's name, the value it takes (none for a flag), the operands it
// shows in --help, the modes it is taken in and its line of --help. A new
// option is one row there; its value is then value("name") of the parsed
// line. QCommandLineParser reads the arguments; before it does, one rule for
// every option:
//   - options are long ("--media A4", "--media=A4"); a single dash word
//     ("-platform", "-h") is an unknown option; a lone "-" is an operand, and
//     so is everything after a lone "--";
//   - an option may be abbreviated to any beginning of its name ("--h",
//     "--vers", "--med"); a beginning that fits several names names the first
//     of them in the table (help, version, render, view, diagnose, then the
//     others), so "--v" is --version and "--vi" is --view.
// What decides:
//   1. --help or --version, the first of them: its text on standard output,
//      exit code 0, whatever else is given;
//   2. --render, --view or --diagnose: that mode; any fault of the arguments
//      is then a usage error (below);
//   3. none of them: the job, and every other argument is ignored (Qt's own
//      "-platform xcb" included), as the program always did.
// Usage errors, the same words in every mode, on standard error after
// "quorin: " and followed by "Try 'quorin --help' for more information.",
// exit code 1:
//   unrecognized option '--x'        option '--media' requires an argument
//   option '--help' doesn't allow an argument
//   missing operand after '--render' (or after the last operand given)
//   extra operand 'x'                '--render' and '--view' cannot be used together
//   option '--charset' is not taken with '--diagnose'
// A value that is not valid is said without the "Try" line:
//   invalid character set 'x' (windows-1252, cp437, cp850 or cp860)
//   invalid media 'x'
// When writing the --help or --version text fails (a full disk, a closed
// pipe), the program says "quorin: write error: REASON" on standard error and
// ends with 1.
#pragma once

#include "platform/pages/reportdocument.h"

#include <cstdio>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quorin {

struct CommandLine {
    enum class Mode { Job, Help, Version, Render, View, Diagnose };
    Mode mode = Mode::Job;
    std::vector<std::string> operands;
    pages::RenderOptions options;              // --charset, --media
    std::map<std::string, std::string> values; // every option given a value, by name

    std::optional<std::string> value(const std::string &name) const;
};

// A fault of the arguments; what() is the text after "quorin: ".
class UsageError : public std::runtime_error {
public:
    UsageError(const std::string &text, bool tryHelp)
        : std::runtime_error(text), m_tryHelp(tryHelp) {}
    // Whether "Try 'quorin --help' for more information." follows.
    bool tryHelp() const noexcept { return m_tryHelp; }

private:
    bool m_tryHelp;
};

// Reads the arguments (argv[0] is the program); throws UsageError.
CommandLine parseCommandLine(int argc, const char *const *argv);

// "windows-1252, cp437, cp850 or cp860": the character sets --charset takes.
std::string charsetChoices();

enum class InformationOption { None, Help, Version };
// Which of --help and --version the arguments ask for.
InformationOption informationOption(int argc, const char *const *argv);

std::string helpText();
std::string versionText();

// Writes the --help or --version text to `out` and returns the exit code.
int answerInformationOption(CommandLine::Mode mode, std::FILE *out);
// The same from the arguments; none when they ask for neither.
std::optional<int> answerInformationOption(int argc, const char *const *argv, std::FILE *out);

// Says a usage error on standard error as above and returns 1.
int reportUsageError(const UsageError &error);

} // namespace quorin
