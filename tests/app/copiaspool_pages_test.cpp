// The copy to shared printers that are page printers, against a private CUPS
// scheduler: driverless printers played by ippeveprinter, a PostScript
// queue, a 24-pin and a raw queue delivering to listeners of the test, and
// the per-queue options kept with lpoptions.
#include "app/core/copiaspool.h"
#include "platform/pages/pdfexport.h"
#include "platform/rtl/exceptions.h"
#include "tests/app/copytestutil.h"
#include "tests/support/cupsfixture.h"

#include <QBuffer>
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

using namespace quorin;
using namespace std::chrono_literals;
using test::readAll;
using test::SpoolFolder;

namespace {

// A report as the suite writes it: reset, condensed, bold, an accented
// Windows-1252 letter and a form feed.
const std::string report = "\x1b@\x0f"
                           "RELATORIO DE VENDAS\r\n"
                           "\x12\x1b"
                           "EFilial Centro\x1b"
                           "F\r\n"
                           "Descri\xe7\xe3o      Valor\r\n"
                           "\x0c";

// What a program prints on standard output, run through the shell.
std::string outputOf(const std::string &command) {
    std::string text;
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

std::string pdfText(const std::string &path) {
    return outputOf("pdftotext -layout -enc UTF-8 '" + path + "' -");
}

// "612 x 792": the first page's size in points, as pdfinfo gives it.
std::string pdfPageSize(const std::string &path) {
    const std::string info = outputOf("pdfinfo '" + path + "'");
    std::smatch match;
    if (!std::regex_search(info, match, std::regex("Page size: +([0-9.]+ x [0-9.]+) pts")))
        return "";
    return match[1];
}

// What CopiaSpool raised, as its class and message; empty when it printed.
std::string failureOf(const std::string &device) {
    try {
        CopiaSpool(device, "TmpA.IMP");
    } catch (const Exception &e) {
        return std::string(e.className()) + ": " + e.message();
    }
    return "";
}

class PagesCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cups.started()) << cups.error();
        // Qt sets up its fonts at their first use, which must be on the
        // application's thread, as in the program; the copies with options
        // below draw their pages on a thread of their own.
        QBuffer warmUp;
        warmUp.open(QIODevice::WriteOnly);
        pages::writePdf("x", {}, warmUp);
    }

    // Copies the report to \\localhost\QUEUE with `lpoptions` as the user's
    // lpoptions file. libcups reads HOME once per thread: the copy runs in a
    // thread of its own.
    std::string copyWithOptions(const std::string &queue, const std::string &lpoptions) {
        const std::string home = cups.folder() + "/home";
        std::filesystem::create_directories(home + "/.cups");
        std::ofstream(home + "/.cups/lpoptions") << lpoptions;
        const char *saved = std::getenv("HOME");
        const std::string savedHome = saved ? saved : "";
        ::setenv("HOME", home.c_str(), 1);
        std::string failure;
        std::thread run([&] {
            cupsSetServer(nullptr);
            ippSetPort(cups.ippPort());
            failure = failureOf("\\\\localhost\\" + queue);
        });
        run.join();
        if (saved)
            ::setenv("HOME", savedHome.c_str(), 1);
        else
            ::unsetenv("HOME");
        return failure;
    }

    test::PrivateCupsd cups;
};

} // namespace

// A driverless printer that takes PDF gets the report's pages: its text has
// the report's lines in their columns and no control byte; the page is the
// queue's default media (Letter for ippeveprinter).
TEST_F(PagesCopy, DriverlessPdfPrinterGetsThePages) {
    const auto printer = cups.startDriverless("Driverless", "application/pdf");
    ASSERT_TRUE(printer) << cups.error();
    ASSERT_TRUE(cups.addQueue("Driverless", printer->uri, "everywhere")) << cups.error();
    SpoolFolder s(report);
    EXPECT_EQ(failureOf("\\\\localhost\\Driverless"), "");
    const auto document = test::waitForDocument(printer->spool, ".pdf");
    ASSERT_TRUE(document) << "no document kept in " << printer->spool;
    const std::string text = pdfText(*document);
    EXPECT_NE(text.find("RELATORIO DE VENDAS"), std::string::npos) << text;
    EXPECT_NE(text.find("Filial Centro"), std::string::npos) << text;
    // The columns stay on one line, in their order (CUPS' PDF filter may
    // scale the page, so the spaces between them are not counted).
    EXPECT_TRUE(std::regex_search(text, std::regex("Descri\u00e7\u00e3o +Valor"))) << text;
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    EXPECT_EQ(text.find('\x0f'), std::string::npos) << text;
    EXPECT_EQ(pdfPageSize(*document), "612 x 792");
    s.check();
}

// The first page of a PDF as a grey picture, one pixel a point: its rows,
// each `width` bytes (0 black, 255 white). Empty when it cannot be made.
struct Picture {
    int width = 0, height = 0;
    std::string pixels;
    bool ink(int x, int y) const { return std::uint8_t(pixels[std::size_t(y * width + x)]) < 160; }
};

Picture firstPage(const std::string &pdf) {
    const std::string prefix = pdf + ".page";
    outputOf("pdftoppm -gray -r 72 -f 1 -l 1 -singlefile '" + pdf + "' '" + prefix + "'");
    const std::string data = readAll(prefix + ".pgm");
    Picture p;
    int maxValue = 0, used = 0;
    if (std::sscanf(data.c_str(), "P5 %d %d %d%n", &p.width, &p.height, &maxValue, &used) != 3)
        return {};
    p.pixels = data.substr(std::size_t(used) + 1);
    if (p.pixels.size() < std::size_t(p.width * p.height))
        return {};
    return p;
}

// A driverless printer declares edges it cannot print on (a quarter inch
// each, in media-col-database): the report's full 11-inch form on its Letter
// sheet keeps every dot of ink inside them, the acute over the first line's
// O included, which stands above the tops of the capitals beside it.
TEST_F(PagesCopy, InkStaysInsideTheMarginsThePrinterDeclares) {
    const auto printer = cups.startDriverless("Margens", "application/pdf");
    ASSERT_TRUE(printer) << cups.error();
    ASSERT_TRUE(cups.addQueue("Margens", printer->uri, "everywhere")) << cups.error();
    // RELAT\xd3RIO: the capital O acute of Windows-1252.
    SpoolFolder s("RELAT\xd3RIO DE VENDAS\r\nlinha 2\r\n");
    EXPECT_EQ(failureOf("\\\\localhost\\Margens"), "");
    const auto document = test::waitForDocument(printer->spool, ".pdf");
    ASSERT_TRUE(document) << "no document kept in " << printer->spool;
    EXPECT_EQ(pdfPageSize(*document), "612 x 792");
    EXPECT_NE(pdfText(*document).find("RELAT\u00d3RIO"), std::string::npos) << pdfText(*document);
    const Picture page = firstPage(*document);
    ASSERT_EQ(page.width, 612);
    ASSERT_EQ(page.height, 792);
    const int margin = 18; // 635 hundredths of a millimetre
    int top = page.height, inkAtTop = -1, capitalTop = page.height, capitalColumn = -1;
    for (int y = 0; y < page.height; ++y) {
        for (int x = 0; x < page.width; ++x) {
            if (!page.ink(x, y))
                continue;
            const bool inside =
                x >= margin && x < page.width - margin && y >= margin && y < page.height - margin;
            EXPECT_TRUE(inside) << "ink at " << x << "," << y << ", inside the printer's margin";
            if (!inside)
                return;
            if (y < top)
                top = y, inkAtTop = x;
            if (capitalColumn < 0 || x < capitalColumn)
                capitalColumn = x; // the leftmost: the R's stem
        }
    }
    ASSERT_GE(capitalColumn, 0) << "nothing was drawn";
    for (int y = 0; y < page.height && capitalTop == page.height; ++y) {
        for (int x = capitalColumn; x < capitalColumn + 4; ++x)
            if (page.ink(x, y))
                capitalTop = y;
    }
    // The acute is the topmost ink, above the R, and further right.
    EXPECT_LT(top, capitalTop) << "no accent above the first line's capitals";
    EXPECT_GT(inkAtTop, capitalColumn + 20);
    s.check();
}

// A driverless printer that takes only PWG raster gets a page of it, made
// by CUPS from the pages.
TEST_F(PagesCopy, DriverlessRasterPrinterGetsAPage) {
    const auto printer = cups.startDriverless("Raster", "image/pwg-raster");
    ASSERT_TRUE(printer) << cups.error();
    ASSERT_TRUE(cups.addQueue("Raster", printer->uri, "everywhere")) << cups.error();
    SpoolFolder s(report);
    EXPECT_EQ(failureOf("\\\\localhost\\Raster"), "");
    const auto document = test::waitForDocument(printer->spool, ".pwg");
    ASSERT_TRUE(document) << "no document kept in " << printer->spool;
    EXPECT_EQ(readAll(*document).substr(0, 4), "RaS2");
    s.check();
}

// A queue made from a PostScript description gets PostScript, not the
// report's control bytes; a 24-pin and a raw queue get the bytes exactly.
TEST_F(PagesCopy, PostScriptQueueGetsPostScriptDotMatrixAndRawGetBytes) {
    test::RawListener laser, dotMatrix, raw;
    ASSERT_TRUE(cups.addQueue("Laser", laser.uri(), "drv:///sample.drv/generic.ppd"))
        << cups.error();
    ASSERT_TRUE(cups.addQueue("Matricial", dotMatrix.uri(), "drv:///sample.drv/epson24.ppd"))
        << cups.error();
    ASSERT_TRUE(cups.addRawQueue("Bruta", raw.uri())) << cups.error();
    SpoolFolder s(report);

    EXPECT_EQ(failureOf("\\\\localhost\\Laser"), "");
    const auto postscript = laser.waitForJob(60s);
    ASSERT_TRUE(postscript);
    EXPECT_EQ(postscript->substr(0, 4), "%!PS") << postscript->substr(0, 200);
    EXPECT_EQ(postscript->find("\x1b@"), std::string::npos);

    EXPECT_EQ(failureOf("\\\\localhost\\Matricial"), "");
    // The copy ends the last line (the form feed) with CR LF.
    EXPECT_EQ(dotMatrix.waitForJob(), report + "\r\n");
    EXPECT_EQ(failureOf("\\\\localhost\\Bruta"), "");
    EXPECT_EQ(raw.waitForJob(), report + "\r\n");
    s.check();
}

// quorin-output=raw on a driverless queue: the printer refuses the bytes,
// and the copy says so, naming the queue and the scheduler's reason.
TEST_F(PagesCopy, DriverlessQueueForcedToRawFailsWithTheReason) {
    const auto printer = cups.startDriverless("Forced", "application/pdf");
    ASSERT_TRUE(printer) << cups.error();
    ASSERT_TRUE(cups.addQueue("Forced", printer->uri, "everywhere")) << cups.error();
    SpoolFolder s(report);
    const std::string failure = copyWithOptions("Forced", "Dest Forced quorin-output=raw\n");
    EXPECT_TRUE(failure.starts_with("EPrinter: Printing on the queue Forced failed (job "))
        << failure;
    EXPECT_TRUE(failure.ends_with(" completed): Unable to add document to print job.")) << failure;
    s.check();
}

// A queue made with no model that sends straight to a driverless printer
// (lpadmin -v ipp://printer/ipp/print, no -m): the printer itself is asked
// what it takes, and gets pages; it lists application/octet-stream only to
// type what it gets, and refuses the report's bytes.
TEST_F(PagesCopy, AQueueWithNoModelToADriverlessPrinterGetsPages) {
    const auto printer = cups.startDriverless("Direta", "application/pdf");
    ASSERT_TRUE(printer) << cups.error();
    ASSERT_TRUE(cups.addRawQueue("Direta", printer->uri)) << cups.error();
    SpoolFolder s(report);
    EXPECT_EQ(failureOf("\\\\localhost\\Direta"), "");
    const auto document = test::waitForDocument(printer->spool, ".pdf");
    ASSERT_TRUE(document) << "no document kept in " << printer->spool;
    EXPECT_NE(pdfText(*document).find("RELATORIO DE VENDAS"), std::string::npos)
        << pdfText(*document);
    s.check();
}

// quorin-output=pages on a raw queue: a PDF arrives, of A4 pages (the
// queue names no media), in the character set that quorin-charset names.
TEST_F(PagesCopy, RawQueueForcedToPagesGetsAPdf) {
    test::RawListener listener;
    ASSERT_TRUE(cups.addRawQueue("Bruta", listener.uri())) << cups.error();
    // 0x82 is e acute in code page 850 and a low quotation mark in
    // Windows-1252.
    SpoolFolder s("Relat\x82rio\r\n");
    const std::string pdfPath = cups.folder() + "/got.pdf";
    for (const auto &[options, word] :
         {std::pair<std::string, std::string>{"Dest Bruta quorin-output=pages\n", "Relat\u201ario"},
          {"Dest Bruta quorin-output=pages quorin-charset=CP850\n", "Relat\u00e9rio"},
          {"Dest Bruta quorin-output=pages quorin-pins=9\n", "Relat\u201ario"}}) {
        EXPECT_EQ(copyWithOptions("Bruta", options), "") << options;
        const auto job = listener.waitForJob();
        ASSERT_TRUE(job) << options;
        EXPECT_EQ(job->substr(0, 5), "%PDF-") << options;
        std::ofstream(pdfPath, std::ios::binary) << *job;
        EXPECT_NE(pdfText(pdfPath).find(word), std::string::npos) << options << pdfText(pdfPath);
        EXPECT_EQ(pdfPageSize(pdfPath), "595 x 842") << options;
    }
    // An unknown value stops the copy before anything is printed.
    EXPECT_EQ(copyWithOptions("Bruta", "Dest Bruta quorin-output=pages quorin-charset=latin9\n"),
              "EPrinter: The option quorin-charset=latin9 of the queue Bruta is none of "
              "windows-1252, cp437, cp850, cp860");
    EXPECT_EQ(copyWithOptions("Bruta", "Dest Bruta quorin-output=pages quorin-pins=12\n"),
              "EPrinter: The option quorin-pins=12 of the queue Bruta is none of 9, 24");
    EXPECT_EQ(copyWithOptions("Bruta", "Dest Bruta quorin-output=paginas\n"),
              "EPrinter: The option quorin-output=paginas of the queue Bruta is neither raw nor "
              "pages");
    EXPECT_EQ(listener.waitForJob(2s), std::nullopt);
    s.check();
}

// An empty report makes no job on a page printer either: no blank sheet,
// nothing said, as on a raw queue and on a port.
TEST_F(PagesCopy, AnEmptyReportMakesNoSheet) {
    test::RawListener listener;
    ASSERT_TRUE(cups.addRawQueue("Bruta", listener.uri())) << cups.error();
    SpoolFolder s("");
    EXPECT_EQ(copyWithOptions("Bruta", "Dest Bruta quorin-output=pages\n"), "");
    EXPECT_EQ(listener.waitForJob(2s), std::nullopt);
    s.check();
}
