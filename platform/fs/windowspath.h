// WindowsPath: a Windows name read once into what it names.
//
// Every part of the program that takes a Windows name (opening a device or
// a file for output, resolving a path, entering a folder, a shared printer)
// reads it through classify(), so two readings of one name never disagree.
//
//   const WindowsPath p = WindowsPath::classify("\\\\SRV\\Q");
//   p.kind() == WindowsPath::Kind::Unc && p.server() == "SRV" && p.share() == "Q"
//
// The text is the name up to its first NUL byte: a Windows name is a
// NUL-terminated string, so "C:\SPOOL" followed by NULs is "C:\SPOOL".
//
// Kinds, in the order they are recognised ("\" and "/" both separate):
//   Device         a DOS device in the device namespace, "\\.\LPT1" or
//                  "\\?\LPT1" (NAME a reserved name, windowsname.h); no path.
//   Unc            "\\SERVER\SHARE\rest"; repeated separators between the
//                  parts count as one, so "\\SRV\\Q" and "\\SRV\Q\" are the
//                  share Q as "\\SRV\Q" is; "\\.\UNC\SERVER\SHARE" and
//                  "\\?\UNC\SERVER\SHARE" are the same.
//   DriveAbsolute  "C:\rest"; also "\\.\C:\rest" and "\\?\C:\rest" (and the
//                  volume "\\.\C:", taken as its root).
//   DriveRelative  "C:rest": the drive's current folder.
//   Rooted         "\rest": the root of the current drive or share.
//   Relative       "rest": the current folder.
// Whatever the kind, device() also tells the DOS device a name stands for
// outside the namespace: unless it is a network name, its last component is
// a reserved name once a final ":", trailing spaces and dots, an extension
// (from the first "." or ":") and the spaces before it are dropped: "LPT1",
// "lpt1:", "LPT1.txt", "C:\SAIDA\LPT1" are the port. Such a name is the
// device in every folder; "C:\LPT1\" is none (its last component is empty).
//
// error(): the Windows error the name carries whatever it is used for:
//   3    an empty server or share ("\\", "\\SRV", "\\SRV\");
//   53   a server "." or ".." (a bad network path);
//   67   a share "." or ".." (a bad network name);
//   123  a server, share or component holding a control byte or one of
//        < > : " | * ? (isValidWindowsName); in the long-path namespace
//        ("\\?\"), where Windows takes names as they are, also a "." or ".."
//        component or a "/";
//   2    a namespace name that is no device, drive or UNC ("\\.\FOO"),
//        3 when a path follows it ("\\.\FOO\x");
//   0    none: the name may name something.
// No name climbs out of the map of shares: "\\..\x" is 53, "\\SRV\..\x" 67.
//
// fileError(): error(), or 123 when the name cannot name a file at all, as
// Windows refuses to create it: the name ends in a separator
// ("C:\SAIDA\tb.txt\", "C:\SAIDA\LPT1\"), or its last component is empty once
// its trailing spaces and dots go ("   ", "...", "C:\SAIDA\ . "; a last
// "." or ".." is a folder, left to the resolver). Device names in the
// namespace have no file error.
//
// components(): the rest's components as written (empty ones dropped, "."
// and ".." kept for the resolver); lastComponentOffset(): where the last
// component starts in text(), npos when the name ends in a separator or has
// none (a share root, "C:", ""). The parts are copies: the classified name
// does not refer to the text it was read from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin::fs {

class WindowsPath {
public:
    enum class Kind { Device, Unc, DriveAbsolute, DriveRelative, Rooted, Relative };
    enum class Prefix { None, DeviceNamespace, LongPath }; // "\\.\" and "\\?\"

    static WindowsPath classify(std::string_view name);

    Kind kind() const noexcept { return m_kind; }
    Prefix prefix() const noexcept { return m_prefix; }
    int error() const noexcept { return m_error; }
    int fileError() const noexcept;
    // The reserved name in lower case ("lpt1") when the name stands for one.
    const std::optional<std::string> &device() const noexcept { return m_device; }
    char drive() const noexcept { return m_drive; } // 'a'..'z' for the drive kinds
    const std::string &server() const noexcept { return m_server; }
    const std::string &share() const noexcept { return m_share; }
    const std::vector<std::string> &components() const noexcept { return m_components; }
    bool trailingSeparator() const noexcept { return m_trailingSeparator; }
    std::size_t lastComponentOffset() const noexcept { return m_lastOffset; }
    const std::string &text() const noexcept { return m_text; }
    // A share itself, "\\SERVER\SHARE" with nothing after it but separators.
    bool isShareRoot() const noexcept { return m_kind == Kind::Unc && m_components.empty(); }

private:
    WindowsPath() = default;
    void readRest(std::size_t from);

    std::string m_text;
    Kind m_kind = Kind::Relative;
    Prefix m_prefix = Prefix::None;
    int m_error = 0;
    std::optional<std::string> m_device;
    char m_drive = 0;
    std::string m_server, m_share;
    std::vector<std::string> m_components;
    bool m_trailingSeparator = false;
    std::size_t m_lastOffset = std::string_view::npos;
};

} // namespace quorin::fs
