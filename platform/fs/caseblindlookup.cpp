/*
 * Finds the stored spelling of one path component by trying ever looser readings of it, stopping
 * at the first that gives anything but Missing. name() runs trimmed() on the bytes as given and
 * then on their Windows-1252 reading, and trimmed() runs once() with and then without trailing
 * spaces and dots. An Error ends the search too, so a folder that cannot be listed is not mistaken
 * for a free name.
 */
#include "caseblindlookup.h"

#include "directoryreader.h"
#include "os.h"
#include "platform/rtl/ansitext.h"
#include "platform/rtl/inouterror.h"
#include "shortname.h"
#include "wildcard.h"

#include <cerrno>
#include <optional>
#include <vector>

namespace quorin::fs {

namespace {

using Found = CaseBlindLookup::Found;
using Result = CaseBlindLookup::Result;

Found kindOf(const struct stat &st) {
    if (S_ISDIR(st.st_mode))
        return Found::Directory;
    return S_ISREG(st.st_mode) ? Found::File : Found::Other;
}

Result trimmed(const std::string &folder, const std::string &name) {
    Result r = CaseBlindLookup::once(folder, name);
    if (r.kind != Found::Missing)
        return r;
    std::size_t end = name.size();
    while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '.'))
        --end;
    if (end == 0 || end == name.size())
        return r;
    r = CaseBlindLookup::once(folder, name.substr(0, end));
    // The name to be created loses its tail as well: "REPORT.TXT. " comes back as "REPORT.TXT".
    if (r.kind == Found::Missing)
        r.name = name.substr(0, end);
    return r;
}

} // namespace

Result CaseBlindLookup::once(const std::string &folder, const std::string &name, bool linksToo) {
    // The folder must not be empty, since back() needs a character.
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    const auto probe = [&](const std::string &entry) -> std::optional<Result> {
        struct stat st {};
        if (os().stat((base + entry).c_str(), &st) == 0)
            return Result{kindOf(st), entry, 0, {}};
        const int err = errno;
        if (linksToo && err == ENOENT && os().lstat((base + entry).c_str(), &st) == 0 &&
            S_ISLNK(st.st_mode))
            return Result{Found::Other, entry, 0, {}};
        // lstat may have changed errno, from which the code after the first probe reads why stat
        // failed.
        errno = err;
        return std::nullopt;
    };
    if (auto found = probe(name))
        return *found;
    const int err = errno;
    if (err != ENOENT)
        return {Found::Error, name, err, {}};
    std::vector<std::string> entries;
    try {
        entries = DirectoryReader::namesOf(folder);
    } catch (const EInOutError &e) {
        std::string cause = "the folder " + folder + " cannot be listed";
        if (!e.cause().empty())
            cause += " (" + e.cause() + ")";
        // EIO stands in when the exception carries no errno, so this Error does not come with 0.
        return {Found::Error, name, e.systemError() ? e.systemError() : EIO, cause};
    }
    for (const std::string &entry : entries) {
        // The exact name has already been probed. An entry whose probe fails, such as a dangling
        // link without linksToo, is passed over for the next spelling.
        if (entry != name && caseBlindEqual(entry, name)) {
            if (auto found = probe(entry))
                return *found;
        }
    }
    // Nothing of that name: it may be the 8.3 alias of a long one.
    if (name.find('~') != std::string::npos) {
        if (const auto entry = ShortName::resolve(name, entries)) {
            if (auto found = probe(*entry))
                return *found;
        }
    }
    return {Found::Missing, name, 0, {}};
}

Result CaseBlindLookup::name(const std::string &folder, const std::string &name) {
    Result r = trimmed(folder, name);
    if (r.kind != Found::Missing || isValidUtf8(name))
        return r;
    return trimmed(folder, ansiToUtf8(name));
}

} // namespace quorin::fs
