// Which queues get the report's bytes and which get its pages.
//
// The suite's reports are written for dot-matrix printers (8-bit text with
// ESC/P control codes). A queue whose printer reads them as they are keeps
// getting the bytes unchanged, as one raw job; every other queue gets the
// report drawn as pages (platform/pages), as an application/pdf job that CUPS
// turns into what its printer takes. outputFor() decides, from what libcups
// tells about the queue, first rule that applies:
//
//   1. The queue's own option quorin-output, kept with lpoptions
//      (/etc/cups/lpoptions or ~/.cups/lpoptions, "Dest Q quorin-output=raw"):
//      "raw" or "pages" (ASCII case ignored) is what the queue gets. Any other
//      value fails with EPrinter, naming the queue, the value and the two
//      that are taken.
//   2. A queue without a printer description (a raw queue; CUPS calls its
//      make and model "Local Raw Printer"): raw, unless the formats it takes
//      are known and hold neither application/octet-stream nor
//      application/vnd.cups-raw (a printer that takes only documents), or
//      they are a driverless printer's own (a queue that sends straight to
//      an IPP printer, not to another scheduler's queue) and hold
//      image/pwg-raster, image/urf or application/pdf: such a printer lists
//      application/octet-stream only to type the documents it gets itself,
//      and refuses the report's bytes.
//   3. A description of a dot-matrix printer: its make and model names
//      9-pin, 24-pin or dot matrix, or one of Epson's dot-matrix families
//      (FX, LX, LQ, DFX, DLQ, SQ followed by "-"), or one of its filters is
//      rastertoepson (CUPS' own 9/24-pin driver), or the Ghostscript device
//      it drives the printer with (Foomatic's -sDEVICE=) is one for impact
//      printers that speak a language the report is written in or that
//      their printers take as it is: ESC/P 9- and 24-pin (epson, eps9mid,
//      eps9high, epsonc, lq850, ap3250), NEC's 24-pin P6 (necp6), IBM
//      ProPrinter (ibmpro) and the Oki Microline IBM and Epson emulations
//      (okiibm, oki182): raw.
//   4. A description of a text-only printer: its make and model says
//      "text-only" or "text only", or one of its filters takes text/plain
//      itself or is the textonly filter: raw.
//   5. Any other queue (driverless/IPP Everywhere, PostScript, PCL, inkjet
//      and laser drivers, PDF): pages.
//
// Filters are the values of the description's *cupsFilter
// ("source/type cost program") and *cupsFilter2
// ("source/type dest/type cost program") lines.
//
// The character set of the pages comes from the queue's option
// quorin-charset (windows-1252, cp437, cp850 or cp860; Windows-1252 when it is
// not set), the printer model the reports were written for from quorin-pins
// (9 or 24; 24 when it is not set); they mean nothing for raw output.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorin::cups {

// What libcups tells about a queue, as far as the rule looks at it.
struct QueueFacts {
    std::string makeAndModel;                 // printer-make-and-model
    bool hasDescription = false;              // the queue has a PPD
    std::vector<std::string> filters;         // its cupsFilter/cupsFilter2 values
    std::vector<std::string> documentFormats; // document-format-supported; may be empty
    std::string outputOption;                 // quorin-output, empty when not set
    std::string driver = {};                  // its Ghostscript device, if named
    bool printerItself = false;               // asked of an IPP printer, not of a queue
};

enum class QueueOutput { Raw, Pages };

QueueOutput outputFor(std::string_view queue, const QueueFacts &facts);

// The values of the *cupsFilter and *cupsFilter2 lines of a printer
// description's text, without their quotes, in the order of the text.
std::vector<std::string> descriptionFilters(std::string_view ppd);

// The Ghostscript device a printer description drives its printer with: the
// first "-sDEVICE=" value of its text (Foomatic's *FoomaticRIPCommandLine;
// "-sDEVICE=okiibm%A%Z" gives "okiibm"); empty when it names none.
std::string descriptionDriver(std::string_view ppd);

} // namespace quorin::cups
