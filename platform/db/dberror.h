// EDatabaseError: the failures of the data-access layer.
//
// Raised for an alias or a table that cannot be opened (the message names the
// alias, the table and the database file), a field that is not found, a value
// a field cannot hold, an operation the data set's state does not allow, and
// any error the engine reports while reading or writing (with its own text).
//
// engineCode() is the engine's own (extended) result code, 0 for a failure
// the data layer found itself; detail() gives it for the administrator.
// refusal() tells the two refusals of a record that another program changed
// (RecordChanged: "Record changed by another user") or deleted
// (RecordDeleted: "Record/key deleted.") from every other failure: only
// those two make a data set's Refresh drop the values typed into a refused
// post (dataset.h); a lock that was not had in time, a read-only file or any
// other failure keeps them.
#pragma once

#include "platform/rtl/exceptions.h"

namespace quorin {

class EDatabaseError : public Exception {
public:
    enum Refusal { NotRefused, RecordChanged, RecordDeleted };

    explicit EDatabaseError(std::string message, int engineCode = 0, Refusal refusal = NotRefused)
        : Exception(std::move(message)), m_engineCode(engineCode), m_refusal(refusal) {}
    const char *className() const noexcept override { return "EDatabaseError"; }
    std::string detail() const override {
        return m_engineCode ? "SQLite result code " + std::to_string(m_engineCode) : std::string();
    }
    int engineCode() const noexcept { return m_engineCode; }
    Refusal refusal() const noexcept { return m_refusal; }

private:
    int m_engineCode;
    Refusal m_refusal;
};

} // namespace quorin
