/*
 * Splits a Windows name into its kind, prefix, drive or server and share, device and components,
 * and records the first error found on the way. classify() tests the namespace prefixes first,
 * then two separators, then a drive letter, a leading separator or neither. It stores the text
 * before that, since readRest() continues on the same text from the offset where the head of the
 * name ended. The prefix must be set before readRest() runs, because it decides what separates
 * components. fileError() adds the tests that matter for a name meant as a file.
 */
#include "windowspath.h"

#include "platform/rtl/asciicase.h"
#include "platform/rtl/iocode.h"
#include "windowsname.h"

namespace quorin::fs {

namespace {

// The DOS device a name outside the namespace stands for (windowspath.h).
std::optional<std::string> deviceOutsideNamespace(std::string_view name) {
    if (!name.empty() && name.back() == ':')
        name.remove_suffix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.remove_suffix(1);
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (isSeparator(name[i]))
            start = i + 1;
    if (start == 0 && name.size() >= 2 && name[1] == ':' && isDriveLetter(name[0]))
        start = 2; // "X:NAME"
    name.remove_prefix(start);
    // The drive is skipped above, or its colon would end the name here and "C:LPT1" would read as
    // "C". For "LPT1 .txt" the cut leaves "LPT1 ", whose blank goes next.
    if (const std::size_t end = name.find_first_of(".:"); end != std::string_view::npos)
        name = name.substr(0, end);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    return reservedDeviceName(name);
}

bool onlySpacesAndDots(std::string_view s) {
    return s.find_first_not_of(" .") == std::string_view::npos;
}

} // namespace

WindowsPath WindowsPath::classify(std::string_view name) {
    WindowsPath p;
    if (const std::size_t nul = name.find('\0'); nul != std::string_view::npos)
        name = name.substr(0, nul);
    p.m_text = std::string(name);
    const std::string_view t = p.m_text;
    const bool twoSeparators = t.size() >= 2 && isSeparator(t[0]) && isSeparator(t[1]);

    std::size_t uncAt = std::string_view::npos; // where SERVER starts
    if (twoSeparators && t.size() >= 4 && (t[2] == '.' || t[2] == '?') && isSeparator(t[3])) {
        p.m_prefix = t[2] == '.' ? Prefix::DeviceNamespace : Prefix::LongPath;
        const std::string_view after = t.substr(4);
        // The whole text after the prefix must be the device name; "\\.\LPT1\x" is none and ends
        // below as a name that is not found.
        if (auto device = reservedDeviceName(after)) {
            p.m_kind = Kind::Device;
            p.m_device = std::move(device);
            return p;
        }
        if (after.size() >= 2 && isDriveLetter(after[0]) && after[1] == ':' &&
            (after.size() == 2 || isSeparator(after[2]))) {
            p.m_kind = Kind::DriveAbsolute;
            p.m_drive = lowerAscii(after[0]);
            // Six characters are the prefix and the drive with its colon, as in "\\?\C:".
            p.readRest(6);
            return p;
        }
        if (after.size() >= 4 && equalsIgnoringAsciiCase(after.substr(0, 3), "UNC") &&
            isSeparator(after[3])) {
            // The server starts behind "\\?\UNC\", which is eight characters.
            uncAt = 8;
        } else {
            // No device, drive or share of the namespace: nothing by that name.
            p.m_kind = Kind::Device;
            std::size_t end = 0;
            while (end < after.size() && !isSeparator(after[end]))
                ++end;
            p.m_error = codeOf(end < after.size() ? IoCode::PathNotFound : IoCode::FileNotFound);
            return p;
        }
    } else if (twoSeparators) {
        uncAt = 2;
    }

    if (uncAt != std::string_view::npos) {
        p.m_kind = Kind::Unc;
        std::size_t i = uncAt;
        const auto part = [&] {
            const std::size_t begin = i;
            while (i < t.size() && !isSeparator(t[i]))
                ++i;
            return std::string(t.substr(begin, i - begin));
        };
        p.m_server = part();
        while (i < t.size() && isSeparator(t[i]))
            ++i;
        p.m_share = part();
        // Outside the long-path namespace Windows drops trailing blanks and
        // dots of a share's name, as of every other component it opens
        // ("\\srv\q  " and "\\srv\q." are the share q).
        if (p.m_prefix != Prefix::LongPath && p.m_share != "." && p.m_share != ".." &&
            !onlySpacesAndDots(p.m_share)) {
            // An empty share counts as only blanks and dots and is kept out above, so back() has a
            // character to read, and the loop stops at the first other one.
            while (p.m_share.back() == ' ' || p.m_share.back() == '.')
                p.m_share.pop_back();
        }
        if (p.m_server.empty() || p.m_share.empty())
            p.m_error = codeOf(IoCode::PathNotFound);
        else if (p.m_server == "." || p.m_server == "..")
            p.m_error = codeOf(IoCode::BadNetPath); // the network path was not found
        else if (p.m_share == "." || p.m_share == "..")
            p.m_error = codeOf(IoCode::BadNetName); // the network name cannot be found
        else if (!isValidWindowsName(p.m_server) || !isValidWindowsName(p.m_share))
            p.m_error = codeOf(IoCode::InvalidName);
        // Runs even after an error, so the components are filled; readRest() does not replace an
        // error set here.
        p.readRest(i);
        return p;
    }

    std::size_t from = 0;
    if (t.size() >= 2 && t[1] == ':' && isDriveLetter(t[0])) {
        p.m_drive = lowerAscii(t[0]);
        p.m_kind = t.size() > 2 && isSeparator(t[2]) ? Kind::DriveAbsolute : Kind::DriveRelative;
        from = 2;
    } else if (!t.empty() && isSeparator(t[0])) {
        p.m_kind = Kind::Rooted;
    }
    // The kind stays as found: "C:\LPT1" is DriveAbsolute with the device lpt1, and its components
    // are read as for a file.
    p.m_device = deviceOutsideNamespace(t);
    p.readRest(from);
    return p;
}

void WindowsPath::readRest(std::size_t from) {
    const std::string_view t = m_text;
    const bool longPath = m_prefix == Prefix::LongPath;
    // In the long-path namespace "/" is left inside the component, where isValidWindowsName()
    // refuses it.
    const auto separates = [&](char c) { return longPath ? c == '\\' : isSeparator(c); };
    std::size_t i = from;
    while (i < t.size()) {
        while (i < t.size() && separates(t[i]))
            ++i;
        const std::size_t begin = i;
        while (i < t.size() && !separates(t[i]))
            ++i;
        // Skipping separators reached the end of the text, so no component follows.
        if (i == begin)
            break;
        const std::string_view c = t.substr(begin, i - begin);
        if (m_error == 0 && (!isValidWindowsName(c) || (longPath && (c == "." || c == ".."))))
            m_error = codeOf(IoCode::InvalidName);
        m_components.emplace_back(c);
        m_lastOffset = begin;
    }
    m_trailingSeparator = t.size() > from && separates(t.back());
    if (m_trailingSeparator)
        m_lastOffset = std::string_view::npos;
}

int WindowsPath::fileError() const noexcept {
    if (m_error != 0 || m_kind == Kind::Device)
        return m_error;
    if (m_trailingSeparator)
        return codeOf(IoCode::InvalidName);
    if (!m_components.empty()) {
        const std::string &last = m_components.back();
        if (last != "." && last != ".." && onlySpacesAndDots(last))
            return codeOf(IoCode::InvalidName);
    }
    return 0;
}

} // namespace quorin::fs
