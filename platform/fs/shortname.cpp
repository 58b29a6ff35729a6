/*
 * Works out the alias that a folder's long names would have and maps an alias back to its long
 * name, from a list of names and nothing stored. Both directions take one path: stemOf() reduces a
 * name to its stem, numbered() gives the names that share the stem their aliases, and the caller
 * searches that list. aliasOf() and resolve() need the same set of names to agree, since one added
 * name can shift the numbers of the others. The order of the list does not matter, as it is
 * sorted.
 */
#include "shortname.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace quorin::fs {

namespace {

constexpr std::size_t MaxBase = 6; // before ~N
constexpr std::size_t MaxExtension = 3;
constexpr int MaxNumber = 4; // ~1 to ~4

char upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A character 8.3 names take as it is (besides letters and digits).
bool plain83(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool is83Part(std::string_view part, std::size_t most) {
    return !part.empty() && part.size() <= most && std::all_of(part.begin(), part.end(), plain83);
}

bool is83(std::string_view name) {
    // The first dot splits the name. A second dot would land in the extension, where plain83()
    // refuses it, and a name ending in a dot has an empty part, so both count as long names.
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return is83Part(name, 8);
    return is83Part(name.substr(0, dot), 8) && is83Part(name.substr(dot + 1), 3);
}

// Blanks and dots go, other characters an 8.3 name cannot hold become "_"
// (one per UTF-8 sequence), letters are uppercased; at most `most` kept.
std::string cleaned(std::string_view part, std::size_t most) {
    std::string out;
    for (const char c : part) {
        if (out.size() == most)
            break;
        // The lead byte of a UTF-8 sequence is no continuation byte and becomes the single "_";
        // skipping the bytes after it keeps the count at one per character.
        if (c == ' ' || c == '.' || continuationByte(c))
            continue;
        out += plain83(c) ? upper(c) : '_';
    }
    return out;
}

std::string asciiUpper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), upper);
    return out;
}

} // namespace

std::optional<ShortName::Stem> ShortName::stemOf(const std::string &longName) {
    if (longName.empty() || longName == "." || longName == ".." || is83(longName))
        return std::nullopt;
    std::string_view name(longName);
    // Leading dots go before the last dot is searched, so ".profile" is the base PROFIL without an
    // extension.
    while (!name.empty() && name.front() == '.')
        name.remove_prefix(1);
    const std::size_t dot = name.rfind('.');
    Stem stem;
    if (dot == std::string_view::npos) {
        stem.base = cleaned(name, MaxBase);
    } else {
        stem.base = cleaned(name.substr(0, dot), MaxBase);
        stem.extension = cleaned(name.substr(dot + 1), MaxExtension);
    }
    if (stem.base.empty())
        return std::nullopt;
    return stem;
}

namespace {

std::string aliasWith(const ShortName::Stem &stem, int number) {
    std::string alias = stem.base + "~" + std::to_string(number);
    if (!stem.extension.empty())
        alias += "." + stem.extension;
    return alias;
}

// The aliases of the folder's names with the stem, in order: ~1 to ~4 given
// in byte order of the names, a number skipped when a name of the folder is
// that alias already (letter case aside).
std::vector<std::pair<std::string, std::string>> numbered(const ShortName::Stem &stem,
                                                          const std::vector<std::string> &names) {
    std::vector<std::string> peers;
    std::vector<std::string> taken;
    for (const std::string &name : names) {
        // An 8.3 name has no stem and cannot be a peer, but it can occupy a number; it is
        // uppercased because aliases are built in capitals.
        if (ShortName::stemOf(name) == stem)
            peers.push_back(name);
        else if (is83(name))
            taken.push_back(asciiUpper(name));
    }
    std::sort(peers.begin(), peers.end());
    std::vector<std::pair<std::string, std::string>> out;
    int number = 1;
    for (const std::string &peer : peers) {
        while (number <= MaxNumber &&
               std::find(taken.begin(), taken.end(), aliasWith(stem, number)) != taken.end())
            ++number;
        if (number > MaxNumber)
            break;
        // With "progra~1" in the folder, "Program Files" gets ~2 and "Program Files (x86)" ~3: the
        // number moves on past taken aliases and past given ones, so no alias comes out twice.
        out.emplace_back(aliasWith(stem, number++), peer);
    }
    return out;
}

} // namespace

std::optional<std::string> ShortName::aliasOf(const std::string &longName,
                                              const std::vector<std::string> &names) {
    const auto stem = stemOf(longName);
    if (!stem)
        return std::nullopt;
    for (const auto &[alias, name] : numbered(*stem, names)) {
        if (name == longName)
            return alias;
    }
    return std::nullopt;
}

std::optional<std::string> ShortName::resolve(const std::string &alias,
                                              const std::vector<std::string> &names) {
    const std::string wanted = asciiUpper(alias);
    // Without a dot its position is the end of the text, so the number is the character before
    // `dot` in both forms: in "PROGRA~1" dot is 8, "~" is at 6 and "1" at 7. A dot below 3 leaves
    // no room for a base character.
    std::size_t dot = wanted.rfind('.');
    if (dot == std::string::npos)
        dot = wanted.size();
    // BASE~N[.EXT]: N is one digit, 1 to 4.
    if (dot < 3 || wanted[dot - 2] != '~' || wanted[dot - 1] < '1' ||
        wanted[dot - 1] > '0' + MaxNumber)
        return std::nullopt;
    const Stem stem{wanted.substr(0, dot - 2), dot < wanted.size() ? wanted.substr(dot + 1) : ""};
    if (stem.base.size() > MaxBase || stem.extension.size() > MaxExtension ||
        (dot < wanted.size() && stem.extension.empty()))
        return std::nullopt;
    for (const auto &[candidate, name] : numbered(stem, names)) {
        if (candidate == wanted)
            return name;
    }
    return std::nullopt;
}

} // namespace quorin::fs
