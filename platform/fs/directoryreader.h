// DirectoryReader: the one reader of a directory's entries in the file layer.
//
//   DirectoryReader dir("/srv/spool");           // EInOutError when it cannot be opened
//   while (const struct dirent *e = dir.next())  // "." and ".." are skipped
//       use(e->d_name);
//
// Opening and reading failures are EInOutError by the errno table of
// platform/rtl/inouterror.h (a folder that is missing is 2, no access 5).
// All calls go through os() (os.h); the directory is closed when the reader
// goes.
#pragma once

#include <dirent.h>

#include <string>
#include <vector>

namespace quorin::fs {

class DirectoryReader {
public:
    explicit DirectoryReader(const std::string &path);
    ~DirectoryReader();
    DirectoryReader(const DirectoryReader &) = delete;
    DirectoryReader &operator=(const DirectoryReader &) = delete;

    // The next entry other than "." and "..", or nullptr at the end.
    const struct dirent *next();

    // Every entry name of a folder in byte order. A folder that cannot be
    // listed is EInOutError, never "no entries": its detail names the folder
    // ("list folder /srv/map/unc: Permission denied; ...") and, for a folder
    // the user may not list (EACCES, EPERM), the fix (chmod a+rx FOLDER).
    static std::vector<std::string> namesOf(const std::string &path);

private:
    DIR *m_dir;
};

} // namespace quorin::fs
