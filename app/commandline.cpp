/*
 * Turns the program's arguments into a CommandLine and answers --help and --version. The Options
 * table drives the work: prepare() writes abbreviations out in full against it, QCommandLineParser
 * is filled from it, parseCommandLine() checks the options found against the mode bits in it, and
 * helpText() prints it. The mode is settled before faults are looked at, since a fault counts only
 * with --render, --view or --diagnose. Values and operands are converted and checked last. The
 * information functions go through modeOf(), which runs the same parse and turns a usage error
 * into Job.
 */
#include "commandline.h"

#include "platform/pages/charset.h"
#include "platform/pages/pagemedia.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace quorin {

namespace {

using Mode = CommandLine::Mode;

// The modes an option is taken in.
enum : unsigned {
    // One bit per mode, so that a row can name several: InRender | InView is 2 | 4 = 6, and 6 &
    // InDiagnose (8) is 0, which is how --charset is refused with --diagnose.
    InJob = 1u << 0,
    InRender = 1u << 1,
    InView = 1u << 2,
    InDiagnose = 1u << 3,
    Anywhere = InJob | InRender | InView | InDiagnose,
};

// None of the pointers may be null: the code reads the first character of value and operands to
// learn whether they are empty, so a row with nothing to say there holds "".
struct OptionRow {
    const char *name;
    const char *value;    // the value's name; empty for a flag
    const char *operands; // shown after the option in --help
    unsigned modes;
    const char *help; // its line of --help (wrapped there)
};

// Every option, in the order an abbreviation is matched, then shown.
constexpr OptionRow Options[] = {
    {"help", "", "", Anywhere, "display this help and exit"},
    {"version", "", "", Anywhere, "output version information and exit"},
    {"render", "", "REPORT OUT.pdf", InRender,
     "write the pages that a page printer gets for REPORT to OUT.pdf (\"-\": standard "
     "output) and exit; needs no display"},
    {"view", "", "REPORT", InView,
     "show REPORT's pages as a page printer prints them, in a window (Page Up/Down, "
     "Home/End, Ctrl +/- zoom, Ctrl+0 fit width, Ctrl+S save as PDF, Escape closes)"},
    {"diagnose", "", "", InDiagnose,
     "say which drive map, drives, devices, spool folder, report, destinations and "
     "viewer the program would use, and why, then exit; needs no display"},
    {"charset", "NAME", "", InRender | InView,
     "with --render or --view: the character set of the bytes 0x80-0xFF: "
     "windows-1252 (default), cp437, cp850 or cp860"},
    {"media", "NAME", "", InRender | InView,
     "with --render or --view: the page size, a PWG media name (iso_a4_210x297mm) or "
     "A3, A4 (default), A5, Letter, Legal, ..."},
    {"pins", "N", "", InRender | InView,
     "with --render or --view: the printer the report was written for, 9 or 24 "
     "(default) pins"},
    {"forms-per-sheet", "N", "", InRender | InView,
     "with --render or --view: at most N short forms (labels) one under another on a "
     "sheet; 1: each on its own sheet; 0 (default): as many as fit"},
};

const OptionRow *rowNamed(std::string_view name) {
    for (const OptionRow &row : Options)
        if (name == row.name)
            return &row;
    return nullptr;
}

// The row an option's name (without its dashes) means: its own, else the
// first that it begins.
const OptionRow *rowFor(std::string_view name) {
    // The exact name goes first, so that a longer name beginning with it cannot win by standing
    // higher in the table.
    if (const OptionRow *exact = rowNamed(name))
        return exact;
    // Every name starts with the empty string, so without this test "--=x" would mean the first
    // row, --help.
    if (!name.empty())
        for (const OptionRow &row : Options)
            if (std::string_view(row.name).starts_with(name))
                return &row;
    return nullptr;
}

// Ties a mode to its option and its bit. A further mode needs a row here, a bit that is also part
// of Anywhere, a row in Options and, if it takes operands, a count in checkOperands().
struct ModeRow {
    const char *option;
    Mode mode;
    unsigned bit;
};
constexpr ModeRow Modes[] = {{"render", Mode::Render, InRender},
                             {"view", Mode::View, InView},
                             {"diagnose", Mode::Diagnose, InDiagnose}};

// The arguments as QCommandLineParser gets them: abbreviations written out;
// what the one rule refuses left out and its first fault kept.
struct Prepared {
    QStringList arguments;
    // Kept rather than thrown, because the mode is not known yet and the job, --help and --version
    // ignore faults.
    std::optional<std::string> fault;
};

// Decides what each argument is before Qt sees it. A refused argument is dropped and the walk goes
// on, so that later options still reach the parser: "--bad --help" still finds --help.
Prepared prepare(int argc, const char *const *argv) {
    Prepared out;
    // QCommandLineParser::parse() takes the first entry for the program's name and skips it, so
    // the list must start with one.
    out.arguments << QStringLiteral("quorin");
    const auto fault = [&](std::string text) {
        if (!out.fault)
            out.fault = std::move(text);
    };
    bool operandsOnly = false;
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view argument(argv[i]);
        const QString text = QString::fromLocal8Bit(argument.data(), qsizetype(argument.size()));
        if (operandsOnly || argument == "-" || !argument.starts_with("-")) {
            out.arguments << text;
            continue;
        }
        if (argument == "--") {
            operandsOnly = true;
            // The "--" is passed on as well; without it the parser would read a following operand
            // such as "--x" as an option.
            out.arguments << text;
            continue;
        }
        if (!argument.starts_with("--")) {
            fault("unrecognized option '" + std::string(argument) + "'");
            continue;
        }
        // Only the first '=' splits: "--media=a=b" has eq 7, so the name is the 7 - 2 = 5
        // characters "media" and the value is "a=b".
        const std::size_t eq = argument.find('=');
        const std::string_view name =
            argument.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
        const OptionRow *row = rowFor(name);
        if (!row) {
            fault("unrecognized option '" + std::string(argument.substr(0, eq)) + "'");
            continue;
        }
        if (eq != std::string_view::npos && !*row->value) {
            fault("option '--" + std::string(row->name) + "' doesn't allow an argument");
            continue;
        }
        QString written = QStringLiteral("--") + QLatin1String(row->name);
        if (eq != std::string_view::npos) {
            // eq counts bytes but is used as an index into a QString. The two agree because
            // rowFor() has matched the bytes before it, which are therefore plain ASCII.
            // "--med=A4" has eq 5, so mid() gives "=A4" and the result is "--media=A4".
            written += text.mid(qsizetype(eq));
        } else if (*row->value && i + 1 < argc && argv[i + 1]) {
            // The next argument is the value, whatever it looks like ("-1").
            written += QLatin1Char('=') + QString::fromLocal8Bit(argv[++i]);
        }
        // A value option that ends the arguments goes on without '=', which makes the parser
        // report the missing value. One that took its neighbour hides it: "--pins --help" becomes
        // "--pins=--help" and asks for no help.
        out.arguments << written;
    }
    return out;
}

std::string local(const QString &text) {
    return text.toLocal8Bit().toStdString();
}

// Converts the values into line.options; an option that was not given leaves its default there.
// With several bad values the first in the order of these blocks is reported, not the first on the
// command line.
void takeValues(CommandLine &line) {
    if (const auto charset = line.value("charset")) {
        const auto known = pages::charsetByName(*charset);
        if (!known)
            throw UsageError("invalid character set '" + *charset + "' (" + charsetChoices() + ")",
                             false);
        line.options.charset = *known;
    }
    if (const auto pins = line.value("pins")) {
        const auto known = pages::pinsByName(*pins);
        if (!known)
            throw UsageError("invalid pins '" + *pins + "' (9 or 24)", false);
        line.options.pins = *known;
    }
    if (const auto forms = line.value("forms-per-sheet")) {
        int count = 0;
        const char *const end = forms->data() + forms->size();
        const auto [last, error] = std::from_chars(forms->data(), end, count);
        // from_chars stops at the first character that does not fit, so last != end refuses "3x".
        // An empty text, "+3" and a number too large for int set error, while "-1" converts and is
        // refused by its sign.
        if (error != std::errc() || last != end || count < 0)
            throw UsageError("invalid number of forms per sheet '" + *forms + "'", false);
        line.options.formsPerSheet = count;
    }
    if (const auto media = line.value("media")) {
        // The size is looked up only to test the name; the options keep the name itself.
        if (!pages::mediaSize(*media))
            throw UsageError("invalid media '" + *media + "'", false);
        line.options.media = *media;
    }
}

// Compares the operands with the number the mode wants. "--view a b" wants 1, so operands[1], 'b',
// is the extra one; "--render a" wants 2 and is told that one is missing after 'a'.
void checkOperands(const CommandLine &line) {
    const std::size_t wanted = line.mode == Mode::Render ? 2 : line.mode == Mode::View ? 1 : 0;
    if (line.operands.size() > wanted)
        throw UsageError("extra operand '" + line.operands[wanted] + "'", true);
    if (line.operands.size() < wanted) {
        const std::string after =
            line.operands.empty() ? std::string(line.mode == Mode::Render ? "--render" : "--view")
                                  : line.operands.back();
        throw UsageError("missing operand after '" + after + "'", true);
    }
}

// Wraps `text` to 79 columns, every line starting at `indent`, the first one
// after `first` (which is padded to the indent, or stands on a line of its
// own when it is longer).
std::string wrapped(const std::string &first, std::size_t indent, std::string_view text) {
    std::string out = first;
    // At least two blanks must part the option from its text. With indent 17, "      --version"
    // (15 characters) just fits, while "      --diagnose" (16) gets a line of its own.
    if (out.size() + 2 > indent)
        out += "\n" + std::string(indent, ' ');
    else
        out.append(indent - out.size(), ' ');
    std::size_t column = indent;
    bool lineStart = true;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::string_view word = text.substr(0, space);
        // The last word needs its own case: npos + 1 wraps to 0, so substr() would return the same
        // text again and the loop would not end.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        // The 1 is the blank before the word. A word at the start of a line is not moved or cut,
        // even when it runs past column 79.
        if (!lineStart && column + 1 + word.size() > 79) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineStart = true;
        }
        if (!lineStart) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineStart = false;
    }
    return out + "\n";
}

} // namespace

// An option given with an empty value ("--media=") yields an empty string, not nullopt, so
// takeValues() still checks it.
std::optional<std::string> CommandLine::value(const std::string &name) const {
    const auto it = values.find(name);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

std::string charsetChoices() {
    using pages::Charset;
    // This order is the order in the message. The charset row of Options spells the same names by
    // hand, so a new set has to be added in both places.
    constexpr Charset all[] = {Charset::Windows1252, Charset::Cp437, Charset::Cp850,
                               Charset::Cp860};
    std::string text;
    for (std::size_t i = 0; i < std::size(all); ++i)
        text += std::string(i == 0                    ? ""
                            : i + 1 == std::size(all) ? " or "
                                                      : ", ") +
                std::string(pages::charsetName(all[i]));
    return text;
}

// The order of the checks decides what is reported when several things are wrong: two modes, the
// first fault from prepare(), a missing value, an option of another mode, a bad value, then the
// operands.
CommandLine parseCommandLine(int argc, const char *const *argv) {
    const Prepared prepared = prepare(argc, argv);
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const OptionRow &row : Options)
        parser.addOption(*row.value ? QCommandLineOption(QLatin1String(row.name), QString(),
                                                         QLatin1String(row.value))
                                    : QCommandLineOption(QLatin1String(row.name)));
    // Unlike process(), parse() does not end the program on an error; its result is looked at only
    // once the mode is known.
    const bool parsed = parser.parse(prepared.arguments);

    CommandLine line;
    // The names come in command-line order, repeats included, so the first of --help and --version
    // wins.
    const QStringList found = parser.optionNames();
    for (const QString &name : found) {
        if (name == QLatin1String("help") || name == QLatin1String("version")) {
            line.mode = name == QLatin1String("help") ? Mode::Help : Mode::Version;
            return line;
        }
    }
    unsigned modeBit = InJob;
    const char *modeOption = nullptr;
    for (const QString &name : found) {
        for (const ModeRow &m : Modes) {
            // The second test allows a repeated mode: "--view --view" passes, while "--render
            // --view" throws at --view.
            if (name != QLatin1String(m.option) || line.mode == m.mode)
                continue;
            if (modeOption)
                throw UsageError("'--" + std::string(modeOption) + "' and '--" + m.option +
                                     "' cannot be used together",
                                 true);
            line.mode = m.mode;
            modeBit = m.bit;
            modeOption = m.option;
        }
    }
    if (line.mode == Mode::Job)
        return line; // every other argument is ignored

    if (prepared.fault)
        throw UsageError(*prepared.fault, true);
    if (!parsed) {
        // What the parser itself refuses: an option without its value.
        for (const OptionRow &row : Options)
            if (*row.value &&
                parser.errorText().contains(QStringLiteral("'--") + QLatin1String(row.name) + '\''))
                throw UsageError("option '--" + std::string(row.name) + "' requires an argument",
                                 true);
        throw UsageError(local(parser.errorText()), true);
    }
    for (const QString &name : found) {
        const OptionRow *row = rowNamed(local(name));
        // modeOption is not null here: Job has already returned, and the other modes were set
        // together with it.
        if (row && !(row->modes & modeBit))
            throw UsageError("option '--" + std::string(row->name) + "' is not taken with '--" +
                                 modeOption + "'",
                             true);
        if (row && *row->value)
            line.values[row->name] = local(parser.value(name)); // the last one given
    }
    for (const QString &operand : parser.positionalArguments())
        line.operands.push_back(local(operand));
    takeValues(line);
    checkOperands(line);
    return line;
}

namespace {

// The mode, or Job when the arguments are wrong (--help and --version are
// decided before any fault is looked at).
Mode modeOf(int argc, const char *const *argv) {
    // The error is dropped, not shown; parseCommandLine() throws it again when called with the
    // same arguments.
    try {
        return parseCommandLine(argc, argv).mode;
    } catch (const UsageError &) {
        return Mode::Job;
    }
}

} // namespace

InformationOption informationOption(int argc, const char *const *argv) {
    switch (modeOf(argc, argv)) {
    case Mode::Help:
        return InformationOption::Help;
    case Mode::Version:
        return InformationOption::Version;
    default:
        return InformationOption::None;
    }
}

// The option list comes from the table, so a new row appears by itself. The usage lines and the
// notes after the list are fixed text and have to be kept in step by hand.
std::string helpText() {
    std::string options;
    for (const OptionRow &row : Options) {
        std::string shown = std::string("      --") + row.name;
        if (*row.value)
            shown += std::string(" ") + row.value;
        if (*row.operands)
            shown += std::string(" ") + row.operands;
        options += wrapped(shown, 17, row.help);
    }
    return "Usage: quorin [OPTION]\n"
           "  or:  quorin --render REPORT OUT.pdf [--charset NAME] [--media NAME]\n"
           "                [--pins N] [--forms-per-sheet N]\n"
           "  or:  quorin --view REPORT [--charset NAME] [--media NAME]\n"
           "                [--pins N] [--forms-per-sheet N]\n"
           "  or:  quorin --diagnose\n"
           "Print the last report that the suite left in its spool folder (Tmp*.IMP):\n"
           "ask where it should go, then copy it raw to a printer port, a shared\n"
           "printer or a file, or open it in the desktop's viewer (VISUALIZAR).\n"
           "\n" +
           options +
           "\n"
           "An option may be shortened to any beginning of its name (--vers); with\n"
           "neither --render, --view nor --diagnose every other argument is ignored.\n"
           "Quorin is configured by files seen through a map of Windows drives and\n"
           "devices (quorin --diagnose says which are in use):\n"
           "  drive map        $QUORIN_DOSDEVICES, else $WINEPREFIX/dosdevices,\n"
           "                   else ~/.wine/dosdevices, else /etc/quorin/dosdevices,\n"
           "                   else built-in defaults\n"
           "  spool folder     C:\\, C:\\RODEDOROD\\ when it exists, or the first line\n"
           "                   of C:\\QuoRin.txt when that file exists\n"
           "  destinations     the lines of C:\\Printers.txt, else the CUPS printers\n"
           "  database aliases $QUORIN_ALIASES, else $XDG_CONFIG_HOME/quorin/aliases.conf\n"
           "\n"
           "Exit status:\n"
           " 0  when the program ends, whether or not the job succeeded\n"
           "    (a failure is shown in an error box first),\n"
           " 1  when it cannot start, for example without a display, when the\n"
           "    arguments are wrong, or when --render fails.\n"
           "\n"
           "Full documentation: man quorin\n";
}

std::string versionText() {
    // QUORIN_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return "quorin " QUORIN_VERSION "\n"
           "Copyright (C) 2026 Quorin maintainers. All rights reserved.\n";
}

// Any mode other than Help gets the version text, so the caller has to pass Help or Version.
int answerInformationOption(CommandLine::Mode mode, std::FILE *out) {
    const std::string text = mode == Mode::Help ? helpText() : versionText();
    // Cleared so that an older error is not reported as the reason; if the failing call sets none,
    // EIO stands in.
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The text may still sit in the stream's buffer after fwrite(), so a full disk may show only
    // at the flush. fflush() stands first in the condition so that it runs even after a short
    // write.
    if (std::fflush(out) != 0 || !written || std::ferror(out)) {
        const int error = errno ? errno : EIO;
        std::fprintf(stderr, "quorin: write error: %s\n", std::strerror(error));
        return 1;
    }
    return 0;
}

std::optional<int> answerInformationOption(int argc, const char *const *argv, std::FILE *out) {
    const CommandLine::Mode mode = modeOf(argc, argv);
    // Arguments that are wrong also end here, because modeOf() gives Job for them.
    if (mode != Mode::Help && mode != Mode::Version)
        return std::nullopt;
    return answerInformationOption(mode, out);
}

int reportUsageError(const UsageError &error) {
    std::fprintf(stderr, "quorin: %s\n", error.what());
    if (error.tryHelp())
        std::fprintf(stderr, "Try 'quorin --help' for more information.\n");
    return 1;
}

} // namespace quorin
