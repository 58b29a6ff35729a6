// The raw copy to shared printers, against a private CUPS scheduler whose
// raw queues deliver to a listener of the test on 127.0.0.1.
#include "app/core/copiaspool.h"
#include "dialogs/listadestinos.h"
#include "platform/cups/passwordprompt.h"
#include "platform/cups/printer.h"
#include "platform/rtl/scopedoverride.h"
#include "tests/app/copytestutil.h"
#include "tests/support/cupsfixture.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <thread>
#include <unistd.h>

using namespace quorin;
using namespace std::chrono_literals;
using test::Raised;
using test::raisedBy;
using test::readAll;
using test::SpoolFolder;

namespace {

class CupsCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cups.started()) << cups.error();
        ASSERT_TRUE(cups.addRawQueue("Q", printer.uri())) << cups.error();
    }

    // The job that the scheduler keeps for the last copy: title and state.
    std::pair<std::string, int> lastJob(const char *queue = "Q") {
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        std::pair<std::string, int> last{"", 0};
        int lastId = 0;
        for (int i = 0; i < n; ++i) {
            if (jobs[i].id > lastId) {
                lastId = jobs[i].id;
                last = {jobs[i].title, jobs[i].state};
            }
        }
        cupsFreeJobs(n, jobs);
        return last;
    }
    int lastJobId(const char *queue) {
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
        int lastId = 0;
        for (int i = 0; i < n; ++i)
            lastId = std::max(lastId, jobs[i].id);
        cupsFreeJobs(n, jobs);
        return lastId;
    }

    test::RawListener printer;
    test::PrivateCupsd cups;
};

// What a copy raised: class, message and detail; empty when it printed.
struct Failure {
    std::string className, message, detail;
};
Failure failureOf(const std::string &device) {
    try {
        CopiaSpool(device, "TmpA.IMP");
    } catch (const Exception &e) {
        return {e.className(), e.message(), e.detail()};
    }
    return {};
}

// The copy with `lpoptions` as the user's lpoptions (in the scheduler's own
// HOME). libcups reads HOME once per thread: the copy runs in a thread of
// its own.
Failure copyWithOptions(test::PrivateCupsd &cups, const std::string &queue,
                        const std::string &lpoptions) {
    std::ofstream(cups.userHome() + "/.cups/lpoptions") << lpoptions;
    Failure failure;
    std::thread run([&] {
        cupsSetServer(nullptr);
        ippSetPort(cups.ippPort());
        failure = failureOf("\\\\localhost\\" + queue);
    });
    run.join();
    std::filesystem::remove(cups.userHome() + "/.cups/lpoptions");
    return failure;
}

// An attribute of a job as the scheduler keeps it, its values joined by ",".
std::string jobAttribute(int jobId, const char *name) {
    ipp_t *request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t *response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    std::string value;
    if (ipp_attribute_t *a = response ? ippFindAttribute(response, name, IPP_TAG_ZERO) : nullptr) {
        char text[1024];
        ippAttributeString(a, text, sizeof text);
        value = text;
    }
    ippDelete(response);
    return value;
}

// "595 x 842": the first page's size in points of the PDF `pdf`, as pdfinfo
// gives it.
std::string pageSize(test::PrivateCupsd &cups, const std::string &pdf) {
    const std::string path = cups.folder() + "/pages.pdf";
    std::ofstream(path, std::ios::binary) << pdf;
    std::string info;
    if (FILE *pipe = ::popen(("pdfinfo '" + path + "'").c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            info.append(buffer, n);
        ::pclose(pipe);
    }
    std::smatch match;
    if (!std::regex_search(info, match, std::regex("Page size: +([0-9.]+ x [0-9.]+) pts")))
        return info;
    return match[1];
}

const std::string spoolText = "Linha 1\r\n\n\r\nA\nB\rC\x1a ignored";
const std::string printed = "Linha 1\r\nA\nB\r\nC\r\n";

} // namespace

TEST_F(CupsCopy, QueueGetsTheConvertedBytesAsOneRawJob) {
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, HOST_NAME_MAX);
    std::string upperHost = host;
    for (char &ch : upperHost)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    for (const std::string &device : std::vector<std::string>{
             "\\\\localhost\\Q", "\\\\LOCALHOST\\q", "//localhost/Q", "\\\\" + upperHost + "\\Q"}) {
        SpoolFolder s(spoolText);
        CopiaSpool(device, "TmpA.IMP");
        EXPECT_EQ(printer.waitForJob(), printed) << device;
        EXPECT_EQ(lastJob().first, "TmpA.IMP") << device;
        s.check();
    }
    // A long report goes through whole.
    std::string big, bigOut;
    for (int i = 0; i < 20000; ++i) {
        big += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\r");
        bigOut += "line " + std::to_string(i) + "\r\n";
    }
    SpoolFolder s(big);
    CopiaSpool("\\\\localhost\\Q", "TmpA.IMP");
    EXPECT_EQ(printer.waitForJob(), bigOut);
    s.check();
}

TEST_F(CupsCopy, AnotherServerIsReachedByItsName) {
    // "127.1" is not one of this machine's names as written, so it is a
    // host of its own, reached on IPP_PORT over TCP; the default scheduler
    // is pointed somewhere dead to show it is not used.
    ::setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    cupsSetServer(nullptr);
    ippSetPort(cups.ippPort());
    SpoolFolder s(spoolText);
    CopiaSpool("\\\\127.1\\Q", "TmpA.IMP");
    EXPECT_EQ(printer.waitForJob(), printed);
    EXPECT_EQ(raisedBy([] { CopiaSpool("\\\\localhost\\Q", "TmpA.IMP"); }),
              (Raised{53, "I/O error 53: the print server localhost does not answer"}));
    s.check();
}

TEST_F(CupsCopy, MappedShareWinsOverTheQueue) {
    SpoolFolder s(spoolText);
    s.drive.file("c/spool/mapped.prn", "earlier report");
    s.drive.mkdir("map/unc");
    s.drive.mkdir("map/unc/localhost");
    s.drive.link("map/unc/localhost/q", s.out("mapped.prn"));
    s.drive.use();
    CopiaSpool("\\\\localhost\\Q", "TmpA.IMP");
    EXPECT_EQ(readAll(s.out("mapped.prn")), printed);
    EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
    s.check();
}

TEST_F(CupsCopy, MissingQueueOrSchedulerFailsLikeAnUnopenableDevice) {
    {
        SpoolFolder s(spoolText);
        EXPECT_EQ(raisedBy([] { CopiaSpool("\\\\localhost\\NoSuchQueue", "TmpA.IMP"); }),
                  (Raised{67, "I/O error 67: the print server localhost has no printer queue "
                              "NoSuchQueue"}));
        s.check();
    }
    {
        // The job was created, then the spool file cannot be opened: the
        // job is cancelled, nothing printed.
        SpoolFolder s(spoolText);
        EXPECT_EQ(raisedBy([] { CopiaSpool("\\\\localhost\\Q", "TmpGone.IMP"); }),
                  (Raised{2, "File not found"}));
        EXPECT_EQ(lastJob().second, IPP_JSTATE_CANCELED);
        EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
        s.check();
    }
    {
        SpoolFolder s(spoolText);
        cups.stop();
        EXPECT_EQ(raisedBy([] { CopiaSpool("\\\\localhost\\Q", "TmpA.IMP"); }),
                  (Raised{53, "I/O error 53: the print server localhost does not answer"}));
        // The detail names where the scheduler was looked for.
        const Failure gone = failureOf("\\\\localhost\\Q");
        EXPECT_NE(gone.detail.find(cups.socketPath()), std::string::npos) << gone.detail;
        EXPECT_NE(gone.detail.find("queue Q"), std::string::npos) << gone.detail;
        s.check();
    }
}

// The queues that the printer object offers, each chosen as the print
// options dialog derives its device name: every one prints on its own queue,
// never on another that shares a prefix with it.
TEST_F(CupsCopy, EveryOfferedQueueReceivesItsOwnReport) {
    const std::string prefix38 = "Relatorios_Financeiros_Filial_Sao_Paul";
    const std::vector<std::string> queues = {prefix38, prefix38 + "o_Centro", std::string(100, 'R'),
                                             "a:b"};
    std::vector<std::unique_ptr<test::RawListener>> listeners;
    for (const std::string &queue : queues) {
        listeners.push_back(std::make_unique<test::RawListener>());
        ASSERT_TRUE(cups.addRawQueue(queue, listeners.back()->uri())) << cups.error();
    }
    // A new run: the printer object asks the scheduler.
    CupsPrinterBackend real;
    ScopedOverride<PrinterBackend> newRun(real);
    const std::vector<std::string> &entries = TPrinter::instance().Printers();
    for (std::size_t q = 0; q < queues.size(); ++q) {
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](const std::string &e) {
            return e.starts_with(queues[q] + " on ");
        });
        ASSERT_NE(entry, entries.end()) << queues[q];
        const std::string device = ListaDestinos::DeviceName(*entry);
        SpoolFolder s("report for " + queues[q] + "\r\n");
        CopiaSpool(device, "TmpA.IMP");
        EXPECT_EQ(listeners[q]->waitForJob(), "report for " + queues[q] + "\r\n")
            << *entry << " -> " << device;
        for (std::size_t other = 0; other < queues.size(); ++other)
            if (other != q) {
                EXPECT_EQ(listeners[other]->pendingJobs(), 0u)
                    << *entry << " reached " << queues[other];
            }
        s.check();
    }
}

// Refusals say their cause in words, and their detail gives what an
// administrator looks for: the operation, the scheduler's address, the
// queue, the IPP status and libcups' own text.
TEST_F(CupsCopy, ARefusingQueueIsNamedWithTheSchedulersWords) {
    ASSERT_TRUE(cups.addRawQueue("Closed", printer.uri())) << cups.error();
    ASSERT_TRUE(cups.reject("Closed")) << cups.error();
    SpoolFolder s(spoolText);
    EXPECT_EQ(raisedBy([] { CopiaSpool("\\\\localhost\\Closed", "TmpA.IMP"); }),
              (Raised{21, "I/O error 21: the printer queue Closed does not accept jobs now"}));
    const Failure f = failureOf("\\\\localhost\\Closed");
    EXPECT_EQ(f.detail, "create a job on the queue Closed at " + cups.socketPath() +
                            ": server-error-not-accepting-jobs (0x0506): Destination \"Closed\" "
                            "is not accepting jobs.");
    EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
    s.check();
}

// A job that waits on a stopped queue is said at once with the queue's own
// message, and cancelled: nothing prints later unannounced.
TEST_F(CupsCopy, AStoppedQueueIsSaidAndItsJobCancelled) {
    ASSERT_TRUE(cups.disable("Q", "Out of paper")) << cups.error();
    SpoolFolder s(spoolText);
    const auto started = std::chrono::steady_clock::now();
    const Failure f = failureOf("\\\\localhost\\Q");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 8s) << "said before the follow's limit";
    const int job = lastJobId("Q");
    EXPECT_EQ(f.className, "EPrinter");
    EXPECT_EQ(f.message, "Printing on the queue Q failed (job " + std::to_string(job) +
                             " waiting on a stopped queue, now cancelled): Out of paper");
    EXPECT_NE(f.detail.find("printer-state 5 (stopped)"), std::string::npos) << f.detail;
    EXPECT_EQ(lastJob().second, IPP_JSTATE_CANCELED);
    EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
    s.check();
}

// A page queue whose filter fails: the job stops with CUPS' "Filter
// failed", which the box says.
TEST_F(CupsCopy, AFailingFilterIsSaid) {
    const std::string ppd = cups.folder() + "/failing.ppd";
    std::ofstream(ppd)
        << "*PPD-Adobe: \"4.3\"\n"
           "*FormatVersion: \"4.3\"\n"
           "*FileVersion: \"1.0\"\n"
           "*LanguageVersion: English\n"
           "*LanguageEncoding: ISOLatin1\n"
           "*PCFileName: \"FAILING.PPD\"\n"
           "*Manufacturer: \"Test\"\n"
           "*Product: \"(Failing Laser)\"\n"
           "*ModelName: \"Failing Laser\"\n"
           "*ShortNickName: \"Failing Laser\"\n"
           "*NickName: \"Failing Laser\"\n"
           "*PSVersion: \"(3010.000) 0\"\n"
           "*LanguageLevel: \"3\"\n"
           "*ColorDevice: False\n"
           "*DefaultColorSpace: Gray\n"
           "*FileSystem: False\n"
           "*Throughput: \"1\"\n"
           "*cupsFilter2: \"application/pdf application/vnd.cups-raw 0 /bin/false\"\n"
           "*OpenUI *PageSize/Media Size: PickOne\n"
           "*OrderDependency: 10 AnySetup *PageSize\n"
           "*DefaultPageSize: A4\n"
           "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
           "*CloseUI: *PageSize\n"
           "*DefaultImageableArea: A4\n"
           "*ImageableArea A4/A4: \"18 18 577 824\"\n"
           "*DefaultPaperDimension: A4\n"
           "*PaperDimension A4/A4: \"595 842\"\n";
    ASSERT_TRUE(cups.addQueue("Failing", printer.uri(), ppd)) << cups.error();
    SpoolFolder s(spoolText);
    const Failure f = failureOf("\\\\localhost\\Failing");
    EXPECT_EQ(f.className, "EPrinter");
    EXPECT_TRUE(f.message.starts_with("Printing on the queue Failing failed (job ")) << f.message;
    EXPECT_NE(f.message.find("Filter failed"), std::string::npos) << f.message;
    EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
    s.check();
}

// An empty report prints nothing and says nothing, as on a port.
TEST_F(CupsCopy, AnEmptyReportPrintsNothing) {
    SpoolFolder s("");
    EXPECT_EQ(failureOf("\\\\localhost\\Q").message, "");
    EXPECT_EQ(lastJob().second, IPP_JSTATE_CANCELED);
    EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
    s.check();
}

// The queue's and the user's options reach the job as lp sends them; a
// wrong quorin-charset stops the copy on a raw queue too.
TEST_F(CupsCopy, TheUsersOptionsReachTheJob) {
    SpoolFolder s(spoolText);
    EXPECT_EQ(copyWithOptions(cups, "Q", "Dest Q copies=2 job-priority=80\n").message, "");
    const int job = lastJobId("Q");
    EXPECT_EQ(jobAttribute(job, "copies"), "2");
    EXPECT_EQ(jobAttribute(job, "job-priority"), "80");
    ASSERT_TRUE(printer.waitForJob());
    EXPECT_EQ(copyWithOptions(cups, "Q", "Dest Q quorin-charset=latin9\n").message,
              "The option quorin-charset=latin9 of the queue Q is none of windows-1252, cp437, "
              "cp850, cp860");
    s.check();
}

// A page printer's job gets the user's copies, number-up and media; sides
// only where the printer can print both sides (this one's duplex unit is not
// installed, so libcups' check leaves it out, and the scheduler's default
// stays).
TEST_F(CupsCopy, APagePrinterTakesTheUsersOptions) {
    test::RawListener laser;
    ASSERT_TRUE(cups.addQueue("Office", laser.uri(), "drv:///sample.drv/generic.ppd"))
        << cups.error();
    SpoolFolder s(spoolText);
    EXPECT_EQ(copyWithOptions(cups, "Office",
                              "Dest Office copies=2 sides=two-sided-long-edge number-up=2 "
                              "media=iso_a4_210x297mm\n")
                  .message,
              "");
    const int job = lastJobId("Office");
    EXPECT_EQ(jobAttribute(job, "copies"), "2");
    EXPECT_NE(jobAttribute(job, "sides"), "two-sided-long-edge");
    EXPECT_EQ(jobAttribute(job, "number-up"), "2");
    EXPECT_EQ(jobAttribute(job, "media"), "iso_a4_210x297mm");
    const auto postscript = laser.waitForJob(60s);
    ASSERT_TRUE(postscript);
    EXPECT_EQ(postscript->substr(0, 4), "%!PS");
    s.check();
}

// A class is judged by its members: two raw members get the bytes; a raw
// and a page-printer member would each need their own output, so the job is
// refused with a box that says to set quorin-output on the class; set so,
// the class gets what it names.
TEST_F(CupsCopy, AClassIsJudgedByItsMembers) {
    test::RawListener second;
    ASSERT_TRUE(cups.addRawQueue("Q2", second.uri())) << cups.error();
    ASSERT_TRUE(cups.addClass("Both", {"Q", "Q2"})) << cups.error();
    SpoolFolder s(spoolText);
    EXPECT_EQ(failureOf("\\\\localhost\\Both").message, "");
    const auto job = printer.pendingJobs() ? printer.waitForJob(1s) : second.waitForJob();
    EXPECT_EQ(job, printed);

    test::RawListener laser;
    ASSERT_TRUE(cups.addQueue("Office", laser.uri(), "drv:///sample.drv/generic.ppd"))
        << cups.error();
    ASSERT_TRUE(cups.addClass("Mixed", {"Q", "Office"})) << cups.error();
    const Failure mixed = failureOf("\\\\localhost\\Mixed");
    EXPECT_EQ(mixed.className, "EPrinter");
    EXPECT_EQ(mixed.message, "The class Mixed has members that take different output (Q: raw, "
                             "Office: pages): set quorin-output=raw or quorin-output=pages for "
                             "the class with lpoptions -p Mixed -o quorin-output=...");
    EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
    // Set for the class, its option decides (either member takes a PDF).
    EXPECT_EQ(copyWithOptions(cups, "Mixed", "Dest Mixed quorin-output=pages\n").message, "");
    s.check();
}

// A queue with no model that forwards to another scheduler's page printer
// is judged by that queue's own description: the far printer gets pages.
TEST_F(CupsCopy, AForwardingQueueIsJudgedByTheFarQueue) {
    char tmpl[] = "/tmp/quorin-farcupsd.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string farDir = tmpl;
    struct Stop {
        std::string dir;
        ~Stop() {
            test::PrivateCupsd::runScript({"stop", dir});
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } stop{farDir};
    std::string out;
    ASSERT_EQ(test::PrivateCupsd::runScript({"start", farDir}, &out), 0) << out;
    const int farPort = std::atoi(out.c_str() + out.find("IPP_PORT=") + 9);
    test::RawListener laser;
    ASSERT_EQ(test::PrivateCupsd::runScript(
                  {"queue", farDir, "Laser", laser.uri(), "drv:///sample.drv/generic.ppd"}),
              0);

    ASSERT_TRUE(
        cups.addRawQueue("Fwd", "ipp://127.0.0.1:" + std::to_string(farPort) + "/printers/Laser"))
        << cups.error();
    SpoolFolder s(spoolText);
    EXPECT_EQ(failureOf("\\\\localhost\\Fwd").message, "");
    const auto postscript = laser.waitForJob(60s);
    ASSERT_TRUE(postscript);
    EXPECT_EQ(postscript->substr(0, 4), "%!PS") << "the far queue's pages, not the bytes";

    // The far scheduler gone: the box names quorin-output.
    test::PrivateCupsd::runScript({"stop", farDir});
    EXPECT_EQ(failureOf("\\\\localhost\\Fwd").message,
              "The queue Fwd forwards to ipp://127.0.0.1:" + std::to_string(farPort) +
                  "/printers/Laser, which does not answer: set quorin-output=raw or "
                  "quorin-output=pages for the queue with lpoptions -p Fwd -o quorin-output=...");
    s.check();
}

// The administrator's /etc/cups/lpoptions sets quorin-output for every user
// (CUPS_SERVERROOT stands for /etc/cups here); a user's own lpoptions wins.
TEST_F(CupsCopy, TheSystemsLpoptionsSetTheOutputForEveryone) {
    const std::string serverRoot = cups.folder() + "/etc-cups";
    std::filesystem::create_directories(serverRoot);
    std::ofstream(serverRoot + "/lpoptions") << "Dest Q quorin-output=pages\n";
    const char *saved = std::getenv("CUPS_SERVERROOT");
    const std::optional<std::string> savedRoot =
        saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("CUPS_SERVERROOT", serverRoot.c_str(), 1);
    SpoolFolder s(spoolText);
    EXPECT_EQ(copyWithOptions(cups, "Q", "").message, "");
    const auto pages = printer.waitForJob();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->substr(0, 5), "%PDF-");
    EXPECT_EQ(pageSize(cups, *pages), "595 x 842") << "A4 when nobody names a media";
    // The user's media is the pages' media.
    EXPECT_EQ(copyWithOptions(cups, "Q", "Dest Q media=na_letter_8.5x11in\n").message, "");
    const auto letter = printer.waitForJob();
    ASSERT_TRUE(letter);
    EXPECT_EQ(pageSize(cups, *letter), "612 x 792");
    EXPECT_EQ(copyWithOptions(cups, "Q", "Dest Q quorin-output=raw\n").message, "");
    EXPECT_EQ(printer.waitForJob(), printed);
    if (savedRoot)
        ::setenv("CUPS_SERVERROOT", savedRoot->c_str(), 1);
    else
        ::unsetenv("CUPS_SERVERROOT");
    s.check();
}

// A dot-matrix printer of another maker on its Foomatic description gets
// the report's bytes exactly, not a Ghostscript bitmap.
TEST_F(CupsCopy, AFoomaticDotMatrixQueueGetsTheBytes) {
    test::RawListener oki;
    ASSERT_TRUE(cups.addQueue(
        "Oki", oki.uri(), "foomatic-db-compressed-ppds:0/ppd/foomatic-ppd/Oki-ML_320-okiibm.ppd"))
        << cups.error();
    const std::string report = "\x1b@\x0fRELAT\xd3RIO\r\n\x12Linha 2\r\n\x0c";
    SpoolFolder s(report);
    EXPECT_EQ(failureOf("\\\\localhost\\Oki").message, "");
    EXPECT_EQ(oki.waitForJob(), report + "\r\n");
    s.check();
}

namespace {

// A prompt that notes who was asked for and cancels.
struct CancellingPrompt : cups::PasswordPrompt {
    std::optional<std::string> ask(const std::string &server, const std::string &user,
                                   const std::string &queue) override {
        asked.push_back(server + "|" + user + "|" + queue);
        return std::nullopt;
    }
    std::vector<std::string> asked;
};

} // namespace

// A scheduler that wants a login for jobs: the program's prompt is asked
// (never the terminal); cancelled, the job is not sent, and the box says so.
TEST(CupsLogin, ALoginIsAskedOfThePromptAndCancelSendsNothing) {
    test::RawListener printer;
    test::PrivateCupsd cups(true);
    ASSERT_TRUE(cups.started()) << cups.error();
    ASSERT_TRUE(cups.addRawQueue("Q", printer.uri())) << cups.error();
    CancellingPrompt prompt;
    ScopedOverride<cups::PasswordPrompt> use(prompt);
    SpoolFolder s(spoolText);
    // Over TCP ("127.1" is a host of its own), where no peer credentials
    // stand for a login.
    const Raised expected{5, "File access denied: no password was given for the print server "
                             "127.1, so the report was not sent"};
    EXPECT_EQ(raisedBy([] { CopiaSpool("\\\\127.1\\Q", "TmpA.IMP"); }), expected);
    ASSERT_FALSE(prompt.asked.empty());
    EXPECT_EQ(prompt.asked.front(), std::string("127.1|") + cupsUser() + "|Q");
    EXPECT_EQ(printer.waitForJob(1s), std::nullopt);
    s.check();
}
