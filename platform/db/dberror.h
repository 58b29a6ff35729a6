// EDatabaseError: the failures of the data-access layer.
//
// Raised for an alias or a table that cannot be opened (the message names the
// alias, the table and the database file), a field that is not found, a value
// a field cannot hold, an operation the data set's state does not allow, and
// any error the engine reports while reading or writing (with its own text).
#pragma once

#include "platform/rtl/exceptions.h"

namespace quorin {

class EDatabaseError : public Exception {
public:
    using Exception::Exception;
    const char *className() const noexcept override { return "EDatabaseError"; }
};

} // namespace quorin
