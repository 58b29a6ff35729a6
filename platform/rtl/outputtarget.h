// OutputTarget: where the bytes of an output channel go: an open device or
// file, or a print job on a queue.
//
// The channel above it decides how bytes are grouped (lines, blocks); the
// target only takes them:
//   write(bytes)  takes all of them or throws EInOutError; a failure leaves
//                 the target unusable but still to be closed or abandoned;
//   close()       ends the output normally (a print job is submitted, a file
//                 is closed); throws EInOutError when that fails, EPrinter
//                 when a submitted print job then fails. Called once;
//   abandon()     ends the output after a failure elsewhere: reports nothing,
//                 and a print job is cancelled rather than printed in part;
//   characterDevice()  true for a port or terminal, which must receive each
//                 finished line at once.
#pragma once

#include <string_view>

namespace quorin {

class OutputTarget {
public:
    virtual ~OutputTarget() = default;
    virtual void write(std::string_view bytes) = 0;
    virtual void close() = 0;
    virtual void abandon() noexcept = 0;
    virtual bool characterDevice() const noexcept = 0;
};

} // namespace quorin
