// Aliases: which database file an alias names.
//
// An alias is the name a table gives in its DatabaseName. Aliases are mapped
// to SQLite database files by a plain text file:
//
//   $QUORIN_ALIASES, when set (it must then exist and be readable), else
//   $XDG_CONFIG_HOME/quorin/aliases.conf (XDG_CONFIG_HOME: ~/.config when
//   unset, empty or not absolute), which may be absent.
//
// Its format, one alias a line:
//
//   # comment (a line whose first non-blank character is '#')
//   MORVEL=/srv/suite/morvel.sqlite
//   Other = data/other.sqlite      (relative: from the file's own folder)
//
// A UTF-8 byte-order mark at the start of the file is skipped. Blanks around
// the name and the path are dropped; blank lines are ignored; any other line
// without '=' or with an empty name or path is an error that names the file
// and the line, as is a line holding a NUL character or longer than the
// system's path limit (the line itself is not quoted). An alias file that is
// a folder or another kind of non-file is an error, never passed over. Names
// are matched by the letter case of A-Z alone; when a name is given twice,
// the last line wins.
//
// An alias that the file does not name maps to
// $XDG_DATA_HOME/quorin/ALIAS.sqlite (XDG_DATA_HOME: ~/.local/share), ALIAS in
// upper case, so "MORVEL" and "Morvel" share MORVEL.sqlite. Such an alias
// must be a plain name (letters, digits, '_', '-'), as it becomes a file name.
//
// Nothing is cached: the file is read each time a database is looked up, and
// nothing is created; whether the database file exists is for the caller.
#pragma once

#include <string>

namespace quorin::db {

class Aliases {
public:
    // The database file named by `alias`. Throws EDatabaseError for an
    // unreadable or malformed alias file or an alias unfit for a file name.
    static std::string databasePath(const std::string &alias);

    // The alias file in use (which need not exist) and whether it was chosen
    // by $QUORIN_ALIASES.
    static std::string configPath(bool *explicitlySet = nullptr);
};

} // namespace quorin::db
