// The data benches' scratch folder: a new folder under $TMPDIR (or /tmp)
// named quorin-NAME-XXXXXX, made the program's data and settings home with
// no alias file, so the branch table opens on a database of its own: its
// path is `file`. The caller removes `folder` at the end; both are empty when
// the folder cannot be made.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

struct ScratchDatabase {
    std::string folder;
    std::string file;
};

inline ScratchDatabase scratchDatabase(const char *name) {
    const char *tmp = std::getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorin-" + name + "-XXXXXX";
    if (!mkdtemp(base.data()))
        return {};
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    ::unsetenv("QUORIN_ALIASES");
    ::setenv("XDG_CONFIG_HOME", base.c_str(), 1);
    std::filesystem::create_directories(base + "/quorin");
    return {base, base + "/quorin/MORVEL.sqlite"};
}
