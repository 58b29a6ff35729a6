/*
 * Turns a database alias into the path of its SQLite file. databasePath() reads the alias file
 * that configPath() names and, if no line there matches, builds a path in the user's data folder.
 * The file is read again on each call, so edits count from the next lookup.
 */
#include "platform/db/aliases.h"

#include "platform/db/dberror.h"
#include "platform/rtl/asciicase.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace quorin::db {

namespace {

// An empty HOME counts as unset; the user's password entry comes next, then the root folder.
std::string homeDir() {
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

// An XDG base directory: the variable when it holds an absolute path, else the
// default below the home folder.
std::string xdgDir(const char *variable, const char *fallbackBelowHome) {
    if (const char *v = std::getenv(variable); v && v[0] == '/')
        return v;
    return homeDir() + "/" + fallbackBelowHome;
}

// Carriage returns count as blanks, so files with CR LF line ends read the same.
std::string trimmed(const std::string &text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

bool sameName(const std::string &a, const std::string &b) {
    return equalsIgnoringAsciiCase(a, b);
}

// The longest line taken: a path no longer than the system's own limit, and
// a name.
constexpr std::size_t maxLine = PATH_MAX + 256;

// "aliases.conf" gives "." and "/aliases.conf" gives "/", so the result is never empty.
std::string folderOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::string Aliases::configPath(bool *explicitlySet) {
    // An empty variable counts as not set, both for the path and for the flag.
    const char *chosen = std::getenv("QUORIN_ALIASES");
    if (explicitlySet)
        *explicitlySet = chosen && *chosen;
    if (chosen && *chosen)
        return chosen;
    return xdgDir("XDG_CONFIG_HOME", ".config") + "/quorin/aliases.conf";
}

std::string Aliases::databasePath(const std::string &alias) {
    bool explicitlySet = false;
    const std::string config = configPath(&explicitlySet);
    std::ifstream in;
    struct stat st {};
    // Opening a folder for reading can succeed on Linux and fail only at the first read, which
    // would look like an empty file. A path that stat() cannot find passes on to the next test.
    if (::stat(config.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw EDatabaseError("Cannot read the alias file \"" + config + "\": it is not a file");
    // A missing default file is no error: the stream stays closed, the loop below reads nothing
    // and the data folder is used. A file chosen explicitly must open.
    if (explicitlySet || ::access(config.c_str(), F_OK) == 0) {
        // Cleared so that the message cannot report an error left by an earlier call.
        errno = 0;
        in.open(config, std::ios::binary);
        if (!in)
            throw EDatabaseError("Cannot read the alias file \"" + config +
                                 "\": " + (errno ? std::strerror(errno) : "unreadable"));
    }
    std::string found;
    std::string line;
    int lineNo = 0;
    while (in && std::getline(in, line)) {
        ++lineNo;
        if (lineNo == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3); // a UTF-8 byte-order mark
        const std::string where =
            "Alias file \"" + config + "\", line " + std::to_string(lineNo) + ": ";
        if (line.size() > maxLine)
            throw EDatabaseError(where + "longer than " + std::to_string(maxLine) + " bytes");
        if (line.find('\0') != std::string::npos)
            throw EDatabaseError(where + "a NUL character");
        const std::string text = trimmed(line);
        if (text.empty() || text[0] == '#')
            continue;
        // Only the first equals sign splits, so "A = /data/x=1.sqlite" gives the name "A" and the
        // path "/data/x=1.sqlite".
        const auto eq = text.find('=');
        const std::string name = eq == std::string::npos ? "" : trimmed(text.substr(0, eq));
        const std::string path = eq == std::string::npos ? "" : trimmed(text.substr(eq + 1));
        if (name.empty() || path.empty())
            throw EDatabaseError(where + "expected NAME=/path/to/file.sqlite");
        // There is no early exit: the last of several matching lines wins, and a malformed line
        // further down still throws. Relative paths start at the alias file's folder, not the
        // working directory.
        if (sameName(name, alias))
            found = path[0] == '/' ? path : folderOf(config) + "/" + path;
    }
    if (!found.empty())
        return found;

    // The alias becomes a file name below, so slashes and dots are refused, as are empty names and
    // those over 64 bytes.
    const bool plain = !alias.empty() && alias.size() <= 64 &&
                       std::all_of(alias.begin(), alias.end(), [](unsigned char c) {
                           // Only letters differ between their lower and upper case forms, so this
                           // test accepts letters.
                           return (c >= '0' && c <= '9') ||
                                  lowerAscii(char(c)) != upperAscii(char(c)) || c == '_' ||
                                  c == '-';
                       });
    if (!plain)
        throw EDatabaseError("Alias \"" + alias + "\" is not configured in \"" + config +
                             "\" and is not a plain name");
    // Upper case gives "sales" and "Sales" the same file, SALES.sqlite, in keeping with the
    // caseless match above.
    std::string upper = alias;
    for (char &c : upper)
        c = upperAscii(c);
    return xdgDir("XDG_DATA_HOME", ".local/share") + "/quorin/" + upper + ".sqlite";
}

} // namespace quorin::db
