// The CUPS client library, loaded the first time the program calls it.
//
// The program is not linked against libcups: loading it and the libraries it
// brings (TLS, Kerberos, service discovery: some twenty) at start made the
// start to the print options dialog about a seventh longer, and a job that
// prints to a device or a file, taking its destinations from the printer list
// file, never calls it. cupslibrary.cpp defines every libcups function the program calls,
// under libcups' own name and with the signature <cups/cups.h> declares (the
// compiler checks them against it); each loads the library on its first call
// (dlopen of LibraryName, once per process) and passes the call on to the
// library's own function. A program that calls a libcups function not defined
// there fails to link: the function is added there.
//
// A library that cannot be loaded, or that lacks a function, fails the call
// that needed it with EOSError, in the form Windows reports a missing module
// (code 126) or a missing entry point (code 127), its text naming the library
// and giving the loader's own message:
//   "Win32 Error.  Code: 126.\nThe printing library libcups.so.2 cannot be
//    loaded: libcups.so.2: cannot open shared object file: ..."
#pragma once

namespace quorin::cups {

inline constexpr const char *LibraryName = "libcups.so.2";

// The address of the library's function `name`, the library loaded first
// when it is not yet; throws EOSError as above.
void *libraryFunction(const char *name);

} // namespace quorin::cups
