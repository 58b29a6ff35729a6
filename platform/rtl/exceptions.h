// The runtime library's exception classes.
//
// Every failure in Quorin is one of these. Each carries the exact message the
// user sees (the error box adds a final "." by its own rule) and names its
// class, which the start-up failure report prints.
//
//   Exception            base; message() is the user-visible text
//   EInOutError          file and device failures, with a numeric code and
//                        the message of the I/O error table (inouterror.h)
//   EConvertError        "'%s' is not a valid integer value" and the like
//   EInvalidOperation    "Cannot make a visible window modal"
//   EPrinter             "There is no default printer currently selected"
//   EFOpenError          "Cannot open file %s"
//   EStringListError     "Unable to insert a line"
//   EReadError           data that cannot be taken in, e.g. a list file too
//                        large to load
//   EOSError             "Win32 Error.  Code: %d.\n%s" for a failed system query
#pragma once

#include <exception>
#include <string>

namespace quorin {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : m_message(std::move(message)) {}
    Exception(std::string message, std::string detail)
        : m_message(std::move(message)), m_detail(std::move(detail)) {}
    const char *what() const noexcept override { return m_message.c_str(); }
    const std::string &message() const noexcept { return m_message; }
    virtual const char *className() const noexcept { return "Exception"; }
    // What an administrator needs beyond the message (the Linux object, the
    // system's own text), for standard error; empty when there is nothing.
    virtual std::string detail() const { return m_detail; }

private:
    std::string m_message;
    std::string m_detail;
};

#define QUORIN_EXCEPTION_CLASS(Name)                                                               \
    class Name : public Exception {                                                                \
    public:                                                                                        \
        using Exception::Exception;                                                                \
        const char *className() const noexcept override { return #Name; }                          \
    };

QUORIN_EXCEPTION_CLASS(EConvertError)
QUORIN_EXCEPTION_CLASS(EInvalidOperation)
QUORIN_EXCEPTION_CLASS(EPrinter)
QUORIN_EXCEPTION_CLASS(EFOpenError)
QUORIN_EXCEPTION_CLASS(EStringListError)
QUORIN_EXCEPTION_CLASS(EReadError)

#undef QUORIN_EXCEPTION_CLASS

// A failed query of the operating system, reported with its code and the
// system's own text: "Win32 Error.  Code: %d.\n%s".
class EOSError : public Exception {
public:
    EOSError(int code, const std::string &systemText)
        : Exception("Win32 Error.  Code: " + std::to_string(code) + ".\n" + systemText),
          m_code(code) {}
    int errorCode() const noexcept { return m_code; }
    const char *className() const noexcept override { return "EOSError"; }

private:
    int m_code;
};

} // namespace quorin
