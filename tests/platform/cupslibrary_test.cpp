// The CUPS client library, loaded by the program on its first call: not
// before, the calls reaching the library's own functions, a missing function
// reported. Each case runs in a process of its own (ctest); run together,
// the first case must come first, and each case leaves libcups as it found
// it (the library keeps the server and port it read).
#include "platform/cups/cupslibrary.h"
#include "platform/rtl/exceptions.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

using namespace quorin;

namespace {

// Whether the process has the library loaded, without loading it.
bool loaded() {
    void *handle = dlopen(cups::LibraryName, RTLD_LAZY | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Makes libcups forget the server and port it read, at the end of a case.
struct ForgetsServer {
    ~ForgetsServer() { cupsSetServer(nullptr); }
};

} // namespace

TEST(CupsLibrary, LoadedAtTheFirstCallOnly) {
    ASSERT_FALSE(loaded()) << "the program is linked against " << cups::LibraryName;
    ForgetsServer forgets;
    // The library reads the scheduler's address from the environment and
    // keeps its port apart.
    setenv("CUPS_SERVER", "printsrv.example:1631", 1);
    EXPECT_STREQ(cupsServer(), "printsrv.example");
    EXPECT_TRUE(loaded());
    EXPECT_EQ(ippPort(), 1631);
    unsetenv("CUPS_SERVER");
}

TEST(CupsLibrary, CallsReachTheLibrarysOwnFunctions) {
    ForgetsServer forgets;
    setenv("IPP_PORT", "1777", 1);
    EXPECT_EQ(ippPort(), 1777);
    unsetenv("IPP_PORT");
    // Per-thread state kept by the library: the status of the last request.
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ASSERT_NE(request, nullptr);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 "ipp://127.0.0.1:9/printers/none");
    ipp_attribute_t *uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
    ASSERT_NE(uri, nullptr);
    EXPECT_STREQ(ippGetString(uri, 0, nullptr), "ipp://127.0.0.1:9/printers/none");
    EXPECT_EQ(ippGetCount(uri), 1);
    ippDelete(request);
    // The function called is the library's, not this program's forwarder
    // (which would call itself for ever).
    void *own = cups::libraryFunction("cupsServer");
    EXPECT_NE(own, reinterpret_cast<void *>(&cupsServer));
    Dl_info where{};
    ASSERT_NE(dladdr(own, &where), 0);
    EXPECT_NE(std::string(where.dli_fname).find(cups::LibraryName), std::string::npos)
        << where.dli_fname;
}

TEST(CupsLibrary, AFunctionTheLibraryLacksFailsTheCall) {
    try {
        cups::libraryFunction("cupsNoSuchFunction");
        FAIL() << "no exception";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.errorCode(), 127);
        const std::string expected = "Win32 Error.  Code: 127.\nThe printing library libcups.so.2 "
                                     "has no function cupsNoSuchFunction: ";
        EXPECT_EQ(e.message().substr(0, expected.size()), expected) << e.message();
        EXPECT_NE(e.message().find("cupsNoSuchFunction", expected.size()), std::string::npos)
            << "the loader's own text follows: " << e.message();
    }
}
