// The raw copy to shared printers, against a private CUPS scheduler whose
// raw queues deliver to a listener of the test on 127.0.0.1.
#include "app/core/copiaspool.h"
#include "dialogs/listadestinos.h"
#include "platform/cups/printer.h"
#include "platform/rtl/scopedoverride.h"
#include "tests/app/copytestutil.h"
#include "tests/support/cupsfixture.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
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
    std::pair<std::string, int> lastJob() {
        cups_job_t *jobs = nullptr;
        const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "Q", 0, CUPS_WHICHJOBS_ALL);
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

    test::RawListener printer;
    test::PrivateCupsd cups;
};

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
              (Raised{53, "I/O error 53"}));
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
                  (Raised{67, "I/O error 67"}));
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
                  (Raised{53, "I/O error 53"}));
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
