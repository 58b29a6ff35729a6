#include "commandline.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace quorin {

namespace {

// "--help" itself or an abbreviation of it that still names it alone: both
// options differ from their third character on, so "--h" is enough.
bool names(std::string_view argument, std::string_view option) {
    return argument.size() >= 3 && argument.size() <= option.size() &&
           option.substr(0, argument.size()) == argument;
}

} // namespace

InformationOption informationOption(int argc, const char *const *argv) {
    for (int i = 1; i < argc && argv[i]; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--")
            break;
        if (names(argument, "--help"))
            return InformationOption::Help;
        if (names(argument, "--version"))
            return InformationOption::Version;
    }
    return InformationOption::None;
}

std::string helpText() {
    return "Usage: quorin [OPTION]\n"
           "  or:  quorin --render REPORT OUT.pdf [--charset NAME] [--media NAME]\n"
           "                [--pins N]\n"
           "Print the last report that the suite left in its spool folder (Tmp*.IMP):\n"
           "ask where it should go, then copy it raw to a printer port, a shared\n"
           "printer or a file, or open it in the desktop's viewer (VISUALIZAR).\n"
           "\n"
           "      --render REPORT OUT.pdf\n"
           "                 write the pages that a page printer gets for REPORT to\n"
           "                 OUT.pdf (\"-\": standard output) and exit; needs no display\n"
           "      --view REPORT  show REPORT's pages as a page printer prints them, in a\n"
           "                 window (Page Up/Down, Home/End, Ctrl +/- zoom, Ctrl+0 fit\n"
           "                 width, Ctrl+S save as PDF, Escape closes)\n"
           "      --charset NAME  with --render or --view: the character set of the bytes\n"
           "                 0x80-0xFF: windows-1252 (default), cp437, cp850, cp860\n"
           "      --media NAME    with --render or --view: the page size, a PWG media name\n"
           "                 (iso_a4_210x297mm) or A3, A4 (default), A5, Letter, Legal, ...\n"
           "      --pins N        with --render or --view: the printer the report was\n"
           "                 written for, 9 or 24 (default) pins\n"
           "      --help     display this help and exit\n"
           "      --version  output version information and exit\n"
           "\n"
           "Any other argument is ignored. Quorin is configured by files seen through a\n"
           "map of Windows drives and devices:\n"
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
           " 1  when it cannot start, for example without a display, or when\n"
           "    --render fails.\n"
           "\n"
           "Full documentation: man quorin\n";
}

std::string versionText() {
    return "quorin " QUORIN_VERSION "\n"
           "Copyright (C) 2026 Quorin maintainers. All rights reserved.\n";
}

std::optional<int> answerInformationOption(int argc, const char *const *argv, std::FILE *out) {
    std::string text;
    switch (informationOption(argc, argv)) {
    case InformationOption::None:
        return std::nullopt;
    case InformationOption::Help:
        text = helpText();
        break;
    case InformationOption::Version:
        text = versionText();
        break;
    }
    errno = 0;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (std::fflush(out) != 0 || !written || std::ferror(out)) {
        const int error = errno ? errno : EIO;
        std::fprintf(stderr, "quorin: write error: %s\n", std::strerror(error));
        return 1;
    }
    return 0;
}

} // namespace quorin
