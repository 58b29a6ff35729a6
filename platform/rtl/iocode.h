// IoCode: the Windows codes of file and device failures, by name.
//
// EInOutError carries one of these (or any other system code); its message
// comes from the table in inouterror.h. Code that raises one names it here
// instead of writing the bare number.
//
//   throw EInOutError(IoCode::InvalidName);   // "I/O error 123"
#pragma once

namespace quorin {

enum class IoCode : int {
    None = 0,
    FileNotFound = 2,            // "File not found"
    PathNotFound = 3,            // "Invalid filename": no such path, or a name no path can be
    TooManyOpenFiles = 4,        // "Too many open files"
    AccessDenied = 5,            // "File access denied"
    NotReady = 21,               // the device is not ready
    GeneralFailure = 31,         // the device failed
    SharingViolation = 32,       // another program holds the file
    BadNetPath = 53,             // the network path was not found
    UnexpectedNetworkError = 59, // the connection failed while in use
    BadNetName = 67,             // the network name cannot be found
    ReadBeyondEnd = 100,         // "Read beyond end of file"
    DiskFull = 101,              // "Disk full"
    KindUnknown = 105,           // the output's kind cannot be told
    InvalidNumericInput = 106,   // "Invalid numeric input"
    BrokenPipe = 109,            // the reader went away
    InvalidName = 123,           // a name Windows cannot spell or create
    NameTooLong = 206,           // a name longer than 259 characters
};

constexpr int codeOf(IoCode code) noexcept {
    return static_cast<int>(code);
}

} // namespace quorin
