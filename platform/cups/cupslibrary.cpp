/*
 * Defines libcups' functions under their own names and passes each call on to the real library,
 * which is loaded with dlopen when one of them is first called. Code that includes cups/cups.h
 * calls them as usual and lands here; the forwarder looks its function up in the loaded library,
 * keeps the address for later calls, and hands arguments and result through unchanged. When the
 * library or the function cannot be found, EOSError leaves the forwarder before anything has been
 * passed on.
 */
#include "cupslibrary.h"

#include "platform/rtl/exceptions.h"

#include <cups/cups.h>

#include <dlfcn.h>

#include <string>

namespace quorin::cups {

namespace {

// Windows' system error codes for a library that cannot be loaded and, below, for a function that
// a library lacks.
constexpr int ModuleNotFound = 126;
constexpr int ProcedureNotFound = 127;

// Reading dlerror() also clears it, so the pointer is fetched once and its text copied at once. It
// is null when no error is pending, and a std::string must not be built from null.
std::string loaderMessage() {
    const char *message = dlerror();
    return message ? message : "unknown error";
}

void *library() {
    // Kept for the life of the process. A failed load leaves nothing behind:
    // the next call tries again.
    static void *const handle = [] {
        // Drops a message left by an earlier dl call, so that loaderMessage() tells of this load.
        dlerror();
        // RTLD_NOW resolves the library's references here, so a missing symbol fails as a load
        // error and not in the middle of a later call. RTLD_LOCAL keeps its names out of the
        // global scope, since the functions defined below carry the same ones.
        void *loaded = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
        if (!loaded)
            throw EOSError(ModuleNotFound, std::string("The printing library ") + LibraryName +
                                               " cannot be loaded: " + loaderMessage());
        return loaded;
    }();
    return handle;
}

} // namespace

// The library is loaded first, so a failed load raises 126 and not 127. The search must go through
// this handle: a global one could find the forwarder of the same name, which would then call
// itself without end.
void *libraryFunction(const char *name) {
    void *const from = library();
    dlerror();
    void *address = dlsym(from, name);
    if (!address)
        throw EOSError(ProcedureNotFound, std::string("The printing library ") + LibraryName +
                                              " has no function " + name + ": " + loaderMessage());
    return address;
}

namespace {

// The library's own function that F, defined below, passes its calls on to;
// looked up at its first call.
template <auto F>
auto forwarded(const char *name) {
    // F is the function itself and not just its type, so each forwarder has a static of its own.
    // cupsServer, cupsUser and cupsLastErrorString share one type; keyed by type alone, the first
    // one called would answer for all three. A lookup that throws leaves the static unset, and the
    // next call looks again.
    static const auto function = reinterpret_cast<decltype(F)>(libraryFunction(name));
    return function;
}

} // namespace

} // namespace quorin::cups

// The library's function of this name, of the same type as the one defined.
#define LIBCUPS(name) quorin::cups::forwarded<&::name>(#name)

extern "C" {

// Destinations and their options.
int cupsGetDests2(http_t *http, cups_dest_t **dests) {
    return LIBCUPS(cupsGetDests2)(http, dests);
}
// A null result does not say why: connect() then reads cupsLastError(), and takes an OK status
// there for a queue that does not exist.
cups_dest_t *cupsGetNamedDest(http_t *http, const char *name, const char *instance) {
    return LIBCUPS(cupsGetNamedDest)(http, name, instance);
}
void cupsFreeDests(int num_dests, cups_dest_t *dests) {
    LIBCUPS(cupsFreeDests)(num_dests, dests);
}
const char *cupsGetOption(const char *name, int num_options, cups_option_t *options) {
    return LIBCUPS(cupsGetOption)(name, num_options, options);
}
cups_dinfo_t *cupsCopyDestInfo(http_t *http, cups_dest_t *dest) {
    return LIBCUPS(cupsCopyDestInfo)(http, dest);
}
void cupsFreeDestInfo(cups_dinfo_t *dinfo) {
    LIBCUPS(cupsFreeDestInfo)(dinfo);
}
ipp_attribute_t *cupsFindDestSupported(http_t *http, cups_dest_t *dest, cups_dinfo_t *dinfo,
                                       const char *option) {
    return LIBCUPS(cupsFindDestSupported)(http, dest, dinfo, option);
}
int cupsCheckDestSupported(http_t *http, cups_dest_t *dest, cups_dinfo_t *dinfo, const char *option,
                           const char *value) {
    return LIBCUPS(cupsCheckDestSupported)(http, dest, dinfo, option, value);
}
// Returns the new count and may move the array, so the caller must keep both, as gatherOptions()
// does. From 0 and null, adding copies and then sides gives 1 and 2; adding copies again replaces
// its value and the count stays 2.
int cupsAddOption(const char *name, const char *value, int num_options, cups_option_t **options) {
    return LIBCUPS(cupsAddOption)(name, value, num_options, options);
}
void cupsFreeOptions(int num_options, cups_option_t *options) {
    LIBCUPS(cupsFreeOptions)(num_options, options);
}
int cupsGetDestMediaDefault(http_t *http, cups_dest_t *dest, cups_dinfo_t *dinfo, unsigned flags,
                            cups_size_t *size) {
    return LIBCUPS(cupsGetDestMediaDefault)(http, dest, dinfo, flags, size);
}
// The sizes and margins come in hundredths of a millimetre: renderOptions() turns a margin of 635
// into 635 * 72 / 2540 = 18 points.
int cupsGetDestMediaByName(http_t *http, cups_dest_t *dest, cups_dinfo_t *dinfo, const char *media,
                           unsigned flags, cups_size_t *size) {
    return LIBCUPS(cupsGetDestMediaByName)(http, dest, dinfo, media, flags, size);
}

// Jobs.
ipp_status_t cupsCreateDestJob(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, int *job_id,
                               const char *title, int num_options, cups_option_t *options) {
    return LIBCUPS(cupsCreateDestJob)(http, dest, info, job_id, title, num_options, options);
}
http_status_t cupsStartDestDocument(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, int job_id,
                                    const char *docname, const char *format, int num_options,
                                    cups_option_t *options, int last_document) {
    return LIBCUPS(cupsStartDestDocument)(http, dest, info, job_id, docname, format, num_options,
                                          options, last_document);
}
http_status_t cupsWriteRequestData(http_t *http, const char *buffer, size_t length) {
    return LIBCUPS(cupsWriteRequestData)(http, buffer, length);
}
ipp_status_t cupsFinishDestDocument(http_t *http, cups_dest_t *dest, cups_dinfo_t *info) {
    return LIBCUPS(cupsFinishDestDocument)(http, dest, info);
}
ipp_status_t cupsCancelJob2(http_t *http, const char *name, int job_id, int purge) {
    return LIBCUPS(cupsCancelJob2)(http, name, job_id, purge);
}
ipp_status_t cupsCancelDestJob(http_t *http, cups_dest_t *dest, int job_id) {
    return LIBCUPS(cupsCancelDestJob)(http, dest, job_id);
}

// Requests and their attributes.
ipp_t *ippNewRequest(ipp_op_t op) {
    return LIBCUPS(ippNewRequest)(op);
}
ipp_attribute_t *ippAddString(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name,
                              const char *language, const char *value) {
    return LIBCUPS(ippAddString)(ipp, group, value_tag, name, language, value);
}
ipp_attribute_t *ippAddStrings(ipp_t *ipp, ipp_tag_t group, ipp_tag_t value_tag, const char *name,
                               int num_values, const char *language, const char *const *values) {
    return LIBCUPS(ippAddStrings)(ipp, group, value_tag, name, num_values, language, values);
}
// The library frees the request itself, even on failure; the caller deletes only the response.
ipp_t *cupsDoRequest(http_t *http, ipp_t *request, const char *resource) {
    return LIBCUPS(cupsDoRequest)(http, request, resource);
}
ipp_attribute_t *ippFindAttribute(ipp_t *ipp, const char *name, ipp_tag_t value_tag) {
    return LIBCUPS(ippFindAttribute)(ipp, name, value_tag);
}
int ippGetCount(ipp_attribute_t *attr) {
    return LIBCUPS(ippGetCount)(attr);
}
int ippGetInteger(ipp_attribute_t *attr, int element) {
    return LIBCUPS(ippGetInteger)(attr, element);
}
ipp_tag_t ippGetValueTag(ipp_attribute_t *attr) {
    return LIBCUPS(ippGetValueTag)(attr);
}
// The string belongs to the attribute, so it must be copied before ippDelete() frees the message.
const char *ippGetString(ipp_attribute_t *attr, int element, const char **language) {
    return LIBCUPS(ippGetString)(attr, element, language);
}
void ippDelete(ipp_t *ipp) {
    LIBCUPS(ippDelete)(ipp);
}

// Connections, files and the client's settings.
http_t *httpConnect2(const char *host, int port, http_addrlist_t *addrlist, int family,
                     http_encryption_t encryption, int blocking, int msec, int *cancel) {
    return LIBCUPS(httpConnect2)(host, port, addrlist, family, encryption, blocking, msec, cancel);
}
http_uri_status_t httpSeparateURI(http_uri_coding_t decoding, const char *uri, char *scheme,
                                  int schemelen, char *username, int usernamelen, char *host,
                                  int hostlen, int *port, char *resource, int resourcelen) {
    return LIBCUPS(httpSeparateURI)(decoding, uri, scheme, schemelen, username, usernamelen, host,
                                    hostlen, port, resource, resourcelen);
}
void httpSetTimeout(http_t *http, double timeout, http_timeout_cb_t cb, void *user_data) {
    LIBCUPS(httpSetTimeout)(http, timeout, cb, user_data);
}
void httpClose(http_t *http) {
    LIBCUPS(httpClose)(http);
}
http_status_t cupsGetFd(http_t *http, const char *resource, int fd) {
    return LIBCUPS(cupsGetFd)(http, resource, fd);
}
void cupsSetServer(const char *server) {
    LIBCUPS(cupsSetServer)(server);
}
const char *cupsServer(void) {
    return LIBCUPS(cupsServer)();
}
int ippPort(void) {
    return LIBCUPS(ippPort)();
}
http_encryption_t cupsEncryption(void) {
    return LIBCUPS(cupsEncryption)();
}
void cupsSetPasswordCB2(cups_password_cb2_t cb, void *user_data) {
    LIBCUPS(cupsSetPasswordCB2)(cb, user_data);
}
const char *cupsUser(void) {
    return LIBCUPS(cupsUser)();
}

// The outcome of the last call, per thread.
ipp_status_t cupsLastError(void) {
    return LIBCUPS(cupsLastError)();
}
const char *cupsLastErrorString(void) {
    return LIBCUPS(cupsLastErrorString)();
}
const char *ippErrorString(ipp_status_t error) {
    return LIBCUPS(ippErrorString)(error);
}

} // extern "C"
