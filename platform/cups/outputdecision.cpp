/*
 * Gathers what is known of a print destination and settles whether a job goes out as raw bytes or
 * as pages. decideOutput() sends a plain queue, or a class with its own quorin-output, straight to
 * queueOutput(), and otherwise runs each member of the class through it and compares the results.
 * queueOutput() collects QueueFacts from the local scheduler, replaces them with the far end's for
 * a forwarding queue, and leaves the verdict to outputFor(). Facts that cannot be had raise an
 * exception instead of being guessed, since a wrong guess would print the report in the wrong
 * form.
 */
#include "outputdecision.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/inouterror.h"

#include <cerrno>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace quorin::cups {

namespace {

// An option that is not set and one set to nothing both give "", so an empty quorin-output counts
// as not set.
std::string optionOf(const cups_dest_t *dest, const char *name) {
    const char *value = cupsGetOption(name, dest->num_options, dest->options);
    return value ? value : "";
}

// The words are the values that quorin-output takes, so the list of members in the error for a
// mixed class can be used as settings.
const char *outputName(QueueOutput output) {
    return output == QueueOutput::Raw ? "raw" : "pages";
}

// What a printer description tells: its filters and its Ghostscript device.
struct Description {
    std::vector<std::string> filters;
    std::string driver;
};

// One GET of the printer description at `resource` into a file of memory;
// nullopt with the HTTP status when it did not come whole.
struct DescriptionGet {
    std::optional<Description> description;
    http_status_t status = HTTP_STATUS_ERROR;
};
DescriptionGet getDescription(http_t *http, const std::string &resource) {
    // cupsGetFd writes to a descriptor, and a memory file gives it one without a name in the file
    // system to clean up; the memory goes when the descriptor and the mapping are gone.
    const int fd = ::memfd_create("quorin-description", MFD_CLOEXEC);
    if (fd < 0)
        throw EInOutError::fromErrno(errno);
    DescriptionGet got;
    got.status = cupsGetFd(http, resource.c_str(), fd);
    struct stat st {};
    // The size must be above 0 because mmap refuses an empty range. An empty file thus leaves
    // `description` unset although the status is OK, a case descriptionAt() reports in its own
    // words.
    if (got.status == HTTP_STATUS_OK && ::fstat(fd, &st) == 0 && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        // The mapping starts at offset 0, so the file need not be rewound after cupsGetFd wrote
        // it.
        void *map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            const std::string_view text(static_cast<const char *>(map), size);
            // `text` points into the mapping and ends with munmap; the Description holds strings
            // of its own and outlives it.
            got.description = Description{descriptionFilters(text), descriptionDriver(text)};
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return got;
}

// What the printer description at `resource` of the scheduler on `http`
// tells; nullopt when the queue has none (the scheduler answers 404 Not
// Found). A description that cannot be read is no proof that there is none:
// taken for none, it would send the report's bytes to a page printer. The
// request is made once more (a connection the scheduler has just closed,
// a scheduler under load), then CupsError names the queue and the status.
std::optional<Description> descriptionAt(http_t *http, const std::string &resource,
                                         const JobPlace &place) {
    // Two rounds at most, attempt 0 and attempt 1. A description or a 404 ends the loop in either
    // round; another result is tolerated in the first and raised in the second.
    for (int attempt = 0;; ++attempt) {
        DescriptionGet got = getDescription(http, resource);
        if (got.description)
            return std::move(got.description);
        if (got.status == HTTP_STATUS_NOT_FOUND)
            return std::nullopt;
        if (attempt == 1) {
            // The HTTP request itself succeeded here, so the error's status and text are given
            // explicitly.
            if (got.status == HTTP_STATUS_OK) // an empty file
                throw CupsError::ofStatus(place, "read the printer description " + resource + " of",
                                          IPP_STATUS_ERROR_INTERNAL, "the description is empty");
            throw CupsError::lastRequest(place, "read the printer description " + resource + " of");
        }
    }
}

// A null attribute gives an empty list, and values that are not strings are skipped, so callers
// can pass on what a lookup returned without testing it.
std::vector<std::string> stringsOf(ipp_attribute_t *a) {
    std::vector<std::string> out;
    for (int i = 0; a && i < ippGetCount(a); ++i) {
        if (const char *value = ippGetString(a, i, nullptr))
            out.emplace_back(value);
    }
    return out;
}

// Get-Printer-Attributes of `uri` on `http`; null when refused.
ipp_t *printerAttributes(http_t *http, const std::string &uri, const std::string &resource,
                         std::initializer_list<const char *> names) {
    ipp_t *request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    const std::vector<const char *> wanted(names);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(wanted.size()), nullptr, wanted.data());
    ipp_t *response = cupsDoRequest(http, request, resource.c_str());
    // A refusal also comes as a response, so the status must be looked at.
    // IPP_STATUS_OK_EVENTS_COMPLETE is the highest of the success codes, and anything above it is
    // an error. A response that is returned belongs to the caller, who frees it with ippDelete.
    if (response && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE) {
        ippDelete(response);
        return nullptr;
    }
    return response;
}

// printer-type is a bit mask written as a decimal number, and CUPS_PRINTER_CLASS is its lowest
// bit: "5" (binary 101) is a class, "4" (binary 100) is not. A destination without the option is
// taken for a plain queue.
bool isClass(const cups_dest_t *dest) {
    const std::string type = optionOf(dest, "printer-type");
    return !type.empty() && (std::strtoul(type.c_str(), nullptr, 10) & CUPS_PRINTER_CLASS) != 0;
}

// The output of a queue that is no class (place.queue).
QueueOutput queueOutput(http_t *http, cups_dest_t *dest, cups_dinfo_t *info,
                        const JobPlace &place) {
    const std::string &queue = place.queue;
    QueueFacts facts = localFacts(http, dest, info, place);
    if (facts.outputOption.empty() && !facts.hasDescription) {
        const std::string uri = optionOf(dest, "device-uri");
        if (uri.starts_with("ipp://") || uri.starts_with("ipps://")) {
            std::optional<QueueFacts> far = remoteFacts(uri);
            if (!far)
                throw EPrinter("The queue " + queue + " forwards to " + uri +
                               ", which does not answer: set quorin-output=raw or "
                               "quorin-output=pages for the queue with lpoptions -p " +
                               queue + " -o quorin-output=...");
            // The far end's facts replace the local ones entirely; remoteFacts() leaves
            // outputOption empty, and the local one is known to be empty here.
            return outputFor(queue, *far);
        }
    }
    return outputFor(queue, facts);
}

} // namespace

// A queue without a description leaves hasDescription false and the filters and driver empty; an
// unreadable one does not get that far, as descriptionAt() throws.
QueueFacts localFacts(http_t *http, cups_dest_t *dest, cups_dinfo_t *info, const JobPlace &place) {
    QueueFacts f;
    f.makeAndModel = optionOf(dest, "printer-make-and-model");
    f.outputOption = optionOf(dest, "quorin-output");
    if (auto description =
            descriptionAt(http, "/printers/" + std::string(dest->name) + ".ppd", place)) {
        f.hasDescription = true;
        f.filters = std::move(description->filters);
        f.driver = std::move(description->driver);
    }
    // The attribute belongs to `info`, so it is not freed here; its values are copied out.
    if (ipp_attribute_t *formats = cupsFindDestSupported(http, dest, info, "document-format"))
        f.documentFormats = stringsOf(formats);
    return f;
}

// Opens a connection of its own, asks for the printer's attributes and, for a CUPS queue, its
// description, then closes the connection. A URI that cannot be split, a failed connection, a
// refused question and an unreadable description all give nullopt, which queueOutput() turns into
// a refusal of the job.
std::optional<QueueFacts> remoteFacts(const std::string &uri) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    // Values below HTTP_URI_STATUS_OK are errors, among them a part too long for its buffer; the
    // values above it are mere warnings and pass.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                        host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return std::nullopt;
    const http_encryption_t encryption =
        std::string_view(scheme) == "ipps" ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
    http_t *http = httpConnect2(host, port, nullptr, AF_UNSPEC, encryption, 1,
                                static_cast<int>(RemoteQuestionLimit.count()), nullptr);
    if (!http)
        return std::nullopt;
    // The connection above takes its limit in milliseconds, this call in seconds: 5000 ms becomes
    // 5.0. With no callback to ask for more time, a wait that runs out fails the request.
    httpSetTimeout(http, std::chrono::duration<double>(RemoteQuestionLimit).count(), nullptr,
                   nullptr);
    std::optional<QueueFacts> facts;
    if (ipp_t *response = printerAttributes(
            http, uri, resource, {"printer-make-and-model", "document-format-supported"})) {
        QueueFacts f;
        if (ipp_attribute_t *a = ippFindAttribute(response, "printer-make-and-model", IPP_TAG_ZERO))
            if (const char *text = ippGetString(a, 0, nullptr))
                f.makeAndModel = text;
        // The strings are copied before ippDelete, which frees the text that ippGetString points
        // to.
        f.documentFormats =
            stringsOf(ippFindAttribute(response, "document-format-supported", IPP_TAG_ZERO));
        ippDelete(response);
        const std::string_view path(resource);
        // Tells a scheduler from a device by the path: /printers/Laser and /classes/Office are a
        // CUPS server's, while /ipp/print is the printer's own.
        f.printerItself = !path.starts_with("/printers/") && !path.starts_with("/classes/");
        bool answered = true;
        if (path.starts_with("/printers/")) {
            // 10 is the length of "/printers/", so "/printers/Laser" gives the queue name "Laser",
            // and its description is asked for at "/printers/Laser.ppd". The last field is 0
            // because no job exists there.
            const JobPlace far{host, std::string(host) + ":" + std::to_string(port),
                               std::string(path.substr(10)), 0};
            try {
                if (auto description = descriptionAt(http, std::string(path) + ".ppd", far)) {
                    f.hasDescription = true;
                    f.filters = std::move(description->filters);
                    f.driver = std::move(description->driver);
                }
            } catch (const CupsError &) {
                answered = false; // as a far end that does not answer
            }
        }
        if (answered)
            facts = std::move(f);
    }
    httpClose(http);
    return facts;
}

QueueOutput decideOutput(http_t *http, cups_dest_t *dest, cups_dinfo_t *info,
                         const JobPlace &place) {
    // The class's own setting is tested first, so it also spares the questions about its members.
    if (!isClass(dest) || !optionOf(dest, "quorin-output").empty())
        return queueOutput(http, dest, info, place);

    // A class whose members are not told cannot be judged by them, nor by
    // its own facts (it has no printer description: it would get raw bytes).
    ipp_t *response =
        printerAttributes(http, "ipp://localhost/classes/" + place.queue, "/", {"member-names"});
    if (!response)
        throw CupsError::lastRequest(place, "ask for the members of");
    const std::vector<std::string> members =
        stringsOf(ippFindAttribute(response, "member-names", IPP_TAG_ZERO));
    ippDelete(response);
    std::optional<QueueOutput> common;
    std::string seen;
    bool differ = false;
    for (const std::string &member : members) {
        // The copy keeps the rest of the place and changes the queue, so an error names the member
        // that caused it, not the class.
        JobPlace memberPlace = place;
        memberPlace.queue = member;
        cups_dest_t *memberDest = cupsGetNamedDest(http, member.c_str(), nullptr);
        if (!memberDest)
            throw CupsError::lastRequest(memberPlace, "look up the class member");
        cups_dinfo_t *memberInfo = cupsCopyDestInfo(http, memberDest);
        std::optional<QueueOutput> output;
        // The libcups objects have no destructors, so they are freed by hand on both ways out, and
        // the exception then goes on unchanged.
        try {
            output = queueOutput(http, memberDest, memberInfo, memberPlace);
        } catch (...) {
            if (memberInfo)
                cupsFreeDestInfo(memberInfo);
            cupsFreeDests(1, memberDest);
            throw;
        }
        if (memberInfo)
            cupsFreeDestInfo(memberInfo);
        cupsFreeDests(1, memberDest);
        seen += (seen.empty() ? "" : ", ") + member + ": " + outputName(*output);
        // `common` keeps the first member's output, as value_or changes nothing once it is set.
        // With raw, then pages, the second round finds raw against pages and sets `differ`; the
        // loop still runs on, so that the message lists every member.
        if (common && *common != *output)
            differ = true;
        common = common.value_or(*output);
    }
    if (differ)
        throw EPrinter("The class " + place.queue + " has members that take different output (" +
                       seen + "): set quorin-output=raw or quorin-output=pages for the class " +
                       "with lpoptions -p " + place.queue + " -o quorin-output=...");
    if (common)
        return *common;
    return queueOutput(http, dest, info, place);
}

} // namespace quorin::cups
