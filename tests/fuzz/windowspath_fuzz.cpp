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
// For every name, the model takes it apart: "\\server\share" (either
// slash), "X:", or neither (the current drive or share); then the rest's
// components. It expects
//   3    an empty server or share, an unknown share, or an unknown drive;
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
//   - dosDeviceName gives nothing or a reserved name that the name holds,
//     and deviceTarget gives a device exactly then; isValidWindowsName and
//     badNetworkName agree with the model;
//   - the whole run, repeated from the same start, gives the same results.
// Nothing may throw but EInOutError.
#include "fuzzsupport.h"
#include "platform/fs/filesystem.h"
#include "platform/fs/wildcard.h"
#include "platform/fs/windowsname.h"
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

struct Expected {
    int code = 0;     // EInOutError expected from toLinuxPath, 0 for a path
    std::string root; // the Linux root the path must lie in
};

Expected model(std::string_view name, const std::string &currentRoot) {
    std::string_view rest = name;
    Expected e;
    if (rest.size() >= 2 && isSeparator(rest[0]) && isSeparator(rest[1])) {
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
        const std::string_view share = rest.substr(0, end);
        rest.remove_prefix(end);
        if (server.empty() || share.empty())
            return {3, ""};
        if (server == "." || server == "..")
            return {53, ""};
        if (share == "." || share == "..")
            return {67, ""};
        if (!modelValid(server) || !modelValid(share))
            return {123, ""};
        // Server and share names are matched case-blind (wildcard.h).
        if (fs::caseBlindEqual(server, "srv") && fs::caseBlindEqual(share, "share"))
            e.root = drives().root("shared");
        else if (fs::caseBlindEqual(server, "srv2") && fs::caseBlindEqual(share, "docs"))
            e.root = drives().root("map/unc/Srv2/docs");
        else
            return {3, ""};
    } else if (rest.size() >= 2 && rest[1] == ':' &&
               ((rest[0] >= 'a' && rest[0] <= 'z') || (rest[0] >= 'A' && rest[0] <= 'Z'))) {
        const std::string letter = lower(rest.substr(0, 1));
        if (letter != "c" && letter != "d")
            return {3, ""};
        e.root = drives().root(letter);
        rest.remove_prefix(2);
    } else {
        e.root = currentRoot;
    }
    std::size_t i = 0;
    while (i < rest.size()) {
        std::size_t j = i;
        while (j < rest.size() && !isSeparator(rest[j]))
            ++j;
        if (!modelValid(rest.substr(i, j - i)))
            return {123, ""};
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

bool isReserved(const std::string &device) {
    static const char *const names[] = {
        "con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4", "com5", "com6", "com7",
        "com8", "com9", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
    return std::find(std::begin(names), std::end(names), device) != std::end(names);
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

        const std::optional<std::string> device = fs::dosDeviceName(name);
        if (device)
            FUZZ_CHECK(isReserved(*device) && lower(name).find(*device) != std::string::npos,
                       "dosDeviceName(" + shown + ") is " + escaped(*device));
        FUZZ_CHECK(fileSystem.deviceTarget(name).has_value() == device.has_value(),
                   "deviceTarget(" + shown + ") disagrees with dosDeviceName");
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
        const std::vector<std::string_view> halves = splitParts(name, '\\', 2);
        const std::string_view server = halves[0];
        const std::string_view share = halves.size() > 1 ? halves[1] : std::string_view();
        const int code = server == "." || server == ".." ? 53
                         : share == "." || share == ".." ? 67
                                                         : 0;
        FUZZ_CHECK(fs::badNetworkName(server, share) == code,
                   "badNetworkName(" + escaped(server) + ", " + escaped(share) + ")");
    }

    const KeepCurrentDirectory keep;
    const std::string first = run(names);
    const std::string second = run(names);
    FUZZ_CHECK(first == second, "two runs differ:\n" + first + "---\n" + second);
    return 0;
}
