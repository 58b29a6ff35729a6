// Fuzz target: Windows names on the drive map: toLinuxPath, fileExists,
// directoryExists, setCurrentDirectory, and the name rules of windowsname.h.
//
// Input: up to eight Windows names separated by LF bytes, handled in order
// on a scratch drive map (so entering a directory changes how the names
// after it resolve):
//   map/c:               -> c/    QuoRin.txt Printers.txt Tmp0001.IMP readme
//                                 RODEDOROD/Tmp0002.IMP  "Sub Dir"/a.txt
//                                 UPPER/Inner/lower.txt
//   map/d:               -> d/    spool/TmpA.IMP
//   map/unc/srv/share    -> shared/  x.txt q/
//   map/unc/Srv2/docs/      (a folder in the map itself)  doc.txt
//   map/lpt1             -> lpt1.out
// and, outside every drive and share, outside.txt and secret/.
//
// For every name, the model cuts it at its first NUL and takes it apart: the
// namespaces "\\.\" and "\\?\" (a device; "X:"; "UNC\"; anything else 2,
// or 3 when a path follows), "\\server\share" (either slash), "X:", or
// neither (the current drive or share); then the rest's components (after
// "\\?\" only "\" separates and "." and ".." are refused). It expects
//   3    an empty server or share, an unknown share, an unknown drive, or a
//        device in the namespace (no path);
//   53   a server "." or "..";  67  a share "." or "..";
//   123  a server, share or component holding a control byte or
//        < > : " | * ?;
// and otherwise a path. Checked:
//   - toLinuxPath fails with exactly the expected code, or gives a path that
//     lies inside the expected root (no "." or ".." component, never
//     outside the map's drives and shares), whatever "..", ".", separators,
//     UNC prefixes or device names the name holds;
//   - fileExists and directoryExists never throw, are false for a name that
//     fails, and when true the path is that regular file or directory;
//   - setCurrentDirectory succeeds exactly when directoryExists was true;
//     then the process is in that path, and the current directory's Windows
//     name leads back to it; otherwise it fails with the expected code, or 2
//     or 3 for a missing directory, and the process stays where it was;
//   - WindowsPath::classify carries exactly the error the model gives the
//     name by itself (not the map's 3), names nothing or a reserved device
//     that the name holds, which the map then has a target for;
//     isValidWindowsName agrees with the model;
//   - the whole run, repeated from the same start, gives the same results.
// Nothing may throw but EInOutError.
#include "fuzzsupport.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/windowsname.h"
#include "platform/fs/windowspath.h"
#include "platform/rtl/inouterror.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace quorin;
using namespace quorin::fuzz;

namespace {

class Drives {
public:
    Drives() {
        for (const char *dir :
             {"c/RODEDOROD", "c/Sub Dir", "c/UPPER", "c/UPPER/Inner", "d", "d/spool", "shared",
              "shared/q", "secret", "map/unc", "map/unc/srv", "map/unc/Srv2", "map/unc/Srv2/docs"})
            drive.folder.mkdir(dir);
        for (const char *file :
             {"c/QuoRin.txt", "c/Printers.txt", "c/Tmp0001.IMP", "c/readme",
              "c/RODEDOROD/Tmp0002.IMP", "c/Sub Dir/a.txt", "c/UPPER/Inner/lower.txt",
              "d/spool/TmpA.IMP", "shared/x.txt", "map/unc/Srv2/docs/doc.txt", "outside.txt"})
            drive.folder.write(file, "x");
        drive.folder.link("map/d:", drive.folder.path("d"));
        drive.folder.link("map/unc/srv/share", drive.folder.path("shared"));
        drive.folder.link("map/lpt1", drive.folder.path("lpt1.out"));
    }

    std::string root(const std::string &rel) const { return drive.folder.path(rel); }

    ScratchDrive drive;
};

const Drives &drives() {
    static Drives d;
    return d;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + ('a' - 'A'));
    return out;
}

bool modelValid(std::string_view component) {
    for (unsigned char c : component)
        if (c < 32 || std::string_view("<>:\"|*?\\/").find(char(c)) != std::string_view::npos)
            return false;
    return true;
}

// `text` with the superscripts one, two and three (Windows-1252 or UTF-8),
// which Windows takes as a COM or LPT digit, as plain digits.
std::string plainDigits(std::string text) {
    for (const auto &[from, to] : {std::pair<std::string, char>{"\xc2\xb9", '1'},
                                   {"\xc2\xb2", '2'},
                                   {"\xc2\xb3", '3'},
                                   {"\xb9", '1'},
                                   {"\xb2", '2'},
                                   {"\xb3", '3'}}) {
        for (std::size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, from.size(), 1, to);
    }
    return text;
}

bool isReserved(const std::string &device) {
    static const char *const names[] = {
        "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
        "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    return std::find(std::begin(names), std::end(names), device) != std::end(names);
}

struct Expected {
    int code = 0;      // EInOutError expected from toLinuxPath, 0 for a path
    int nameError = 0; // the error the name carries by itself (classify)
    std::string root;  // the Linux root the path must lie in
};

Expected failing(int code, bool ofTheName = true) {
    return {code, ofTheName ? code : 0, ""};
}

Expected model(std::string_view name, const std::string &currentRoot) {
    if (const std::size_t nul = name.find('\0'); nul != std::string_view::npos)
        name = name.substr(0, nul); // a Windows name ends at its first NUL
    std::string_view rest = name;
    Expected e;
    bool longPath = false;
    bool unc = rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1]);
    if (unc && rest.size() >= 4 && (rest[2] == '.' || rest[2] == '?') && isSeparator(rest[3])) {
        // The device namespace "\\.\" and the long-path prefix "\\?\".
        longPath = rest[2] == '?';
        const std::string_view after = rest.substr(4);
        if (isReserved(lower(after)))
            return {3, 0, ""}; // a device: no path
        if (after.size() >= 2 && after[1] == ':' &&
            ((after[0] >= 'a' && after[0] <= 'z') || (after[0] >= 'A' && after[0] <= 'Z')) &&
            (after.size() == 2 || isSeparator(after[2]))) {
            unc = false;
            rest = after;
        } else if (after.size() >= 4 && lower(after.substr(0, 3)) == "unc" &&
                   isSeparator(after[3])) {
            rest = after.substr(2); // "C\SERVER\...": two characters before SERVER
        } else {
            return failing(after.find_first_of("\\/") == std::string_view::npos ? 2 : 3);
        }
    }
    if (unc) {
        rest.remove_prefix(2);
        std::size_t end = 0;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        const std::string_view server = rest.substr(0, end);
        rest.remove_prefix(end);
        while (!rest.empty() && isSeparator(rest[0]))
            rest.remove_prefix(1);
        end = 0;
        while (end < rest.size() && !isSeparator(rest[end]))
            ++end;
        std::string_view share = rest.substr(0, end);
        rest.remove_prefix(end);
        if (server.empty() || share.empty())
            return failing(3);
        if (server == "." || server == "..")
            return failing(53);
        if (share == "." || share == "..")
            return failing(67);
        if (!modelValid(server) || !modelValid(share))
            return failing(123);
        // Outside "\\?\" a share's trailing blanks and dots are dropped,
        // unless it has nothing else.
        if (!longPath && share.find_first_not_of(" .") != std::string_view::npos) {
            while (share.back() == ' ' || share.back() == '.')
                share.remove_suffix(1);
        }
        // Server and share names are matched case-blind (wildcard.h).
        if (fs::caseBlindEqual(server, "srv") && fs::caseBlindEqual(share, "share"))
            e.root = drives().root("shared");
        else if (fs::caseBlindEqual(server, "srv2") && fs::caseBlindEqual(share, "docs"))
            e.root = drives().root("map/unc/Srv2/docs");
        else
            e = {3, 0, ""}; // the map has no such share; the components still count
    } else if (rest.size() >= 2 && rest[1] == ':' &&
               ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= 'A' && rest[0] <= 'Z'))) {
        const std::string letter = lower(rest.substr(0, 1));
        if (letter != "c" && letter != "d")
            e = {3, 0, ""};
        else
            e.root = drives().root(letter);
        rest.remove_prefix(2);
    } else {
        e.root = currentRoot;
    }
    std::size_t i = 0;
    while (i < rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !(longPath ? rest[j] == '\\' : isSeparator(rest[j])))
            ++j;
        const std::string_view part = rest.substr(i, j - i);
        if (!modelValid(part) || (longPath && (part == "." || part == "..")))
            return failing(123);
        i = j + 1;
    }
    return e;
}

// `path` is `root` or below it, by plain components.
bool inside(const std::string &path, const std::string &root) {
    if (path == root)
        return true;
    if (!path.starts_with(root + "/"))
        return false;
    std::string_view rest = std::string_view(path).substr(root.size() + 1);
    for (std::string_view part : splitParts(rest, '/', SIZE_MAX))
        if (part.empty() || part == "." || part == "..")
            return false;
    return true;
}

std::string cwd() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("<none>");
}

// One run over the names from a fresh start; returns what it saw.
std::string run(const std::vector<std::string_view> &names) {
    const Drives &d = drives();
    d.drive.enter();
    auto &fileSystem = fs::FileSystem::instance();
    std::string currentRoot = d.root("c");
    std::string log;

    for (std::string_view name : names) {
        const std::string shown = escaped(name);
        const Expected expected = model(name, currentRoot);

        std::string path;
        try {
            path = fileSystem.toLinuxPath(name);
            FUZZ_CHECK(expected.code == 0, "toLinuxPath(" + shown + ") gave " + escaped(path) +
                                               ", expected error " + std::to_string(expected.code));
            FUZZ_CHECK(inside(path, expected.root), "toLinuxPath(" + shown + ") gave " +
                                                        escaped(path) + ", outside " +
                                                        escaped(expected.root));
        } catch (const EInOutError &e) {
            FUZZ_CHECK(e.errorCode() == expected.code,
                       "toLinuxPath(" + shown + ") failed with " + std::to_string(e.errorCode()) +
                           ", expected " +
                           (expected.code ? std::to_string(expected.code) : "a path"));
        }
        log += path + "|" + std::to_string(expected.code);

        const bool file = fileSystem.fileExists(name);
        const bool directory = fileSystem.directoryExists(name);
        struct stat st {};
        const bool stated = expected.code == 0 && ::stat(path.c_str(), &st) == 0;
        if (file)
            FUZZ_CHECK(stated && S_ISREG(st.st_mode),
                       "fileExists(" + shown + ") for " + escaped(path) + ", no regular file");
        if (directory)
            FUZZ_CHECK(stated && S_ISDIR(st.st_mode),
                       "directoryExists(" + shown + ") for " + escaped(path) + ", no directory");
        log += file ? "|file" : directory ? "|dir" : "|none";

        const fs::WindowsPath classified = fs::WindowsPath::classify(name);
        FUZZ_CHECK(classified.error() == expected.nameError,
                   "classify(" + shown + ") carries " + std::to_string(classified.error()) +
                       ", expected " + std::to_string(expected.nameError));
        const std::optional<std::string> &device = classified.device();
        if (device)
            FUZZ_CHECK(isReserved(*device) &&
                           plainDigits(lower(name)).find(*device) != std::string::npos,
                       "classify(" + shown + ") names the device " + escaped(*device));
        FUZZ_CHECK(!device || fileSystem.map().device(*device).has_value(),
                   "the map has no target for the device of " + shown);
        log += "|" + device.value_or("-");

        const std::string before = cwd();
        try {
            fileSystem.setCurrentDirectory(name);
            FUZZ_CHECK(directory, "setCurrentDirectory(" + shown + ") entered " + escaped(cwd()) +
                                      " though directoryExists is false");
            FUZZ_CHECK(cwd() == path, "setCurrentDirectory(" + shown + ") entered " +
                                          escaped(cwd()) + ", toLinuxPath gave " + escaped(path));
            currentRoot = expected.root;
            const std::string winCwd = fileSystem.currentDirectory();
            FUZZ_CHECK(fileSystem.directoryExists(winCwd) && fileSystem.toLinuxPath(winCwd) == path,
                       "the current directory " + escaped(winCwd) + " does not lead back to " +
                           escaped(path));
            log += "|entered " + winCwd;
        } catch (const EInOutError &e) {
            FUZZ_CHECK(!directory, "setCurrentDirectory(" + shown + ") failed with " +
                                       std::to_string(e.errorCode()) +
                                       " though directoryExists is true");
            const int code = e.errorCode();
            FUZZ_CHECK(expected.code ? code == expected.code : (code == 2 || code == 3),
                       "setCurrentDirectory(" + shown + ") failed with " + std::to_string(code));
            FUZZ_CHECK(cwd() == before,
                       "a failed setCurrentDirectory(" + shown + ") moved to " + escaped(cwd()));
            log += "|failed " + std::to_string(code);
        }
        FUZZ_CHECK(inside(cwd(), currentRoot),
                   "the process is in " + escaped(cwd()) + ", outside " + escaped(currentRoot));
        log += "\n";
    }
    return log;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::vector<std::string_view> names = splitParts(asText(data, size), '\n', 8);

    // The name rules on their own.
    for (std::string_view name : names) {
        for (std::string_view component : splitParts(name, '\\', SIZE_MAX))
            for (std::string_view part : splitParts(component, '/', SIZE_MAX))
                FUZZ_CHECK(fs::isValidWindowsName(part) == modelValid(part),
                           "isValidWindowsName(" + escaped(part) + ")");
    }

    const KeepCurrentDirectory keep;
    const std::string first = run(names);
    const std::string second = run(names);
    FUZZ_CHECK(first == second, "two runs differ:\n" + first + "---\n" + second);
    return 0;
}
