// The printer object, against a private CUPS scheduler and a stand-in
// backend.
#include "platform/cups/printer.h"
#include "platform/cups/scheduler.h"
#include "tests/support/cupsfixture.h"
#include "tests/support/fakeprinterbackend.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

using namespace quorin;
using Strings = std::vector<std::string>;

namespace {

// The printer object as a new run finds it: it has asked nothing yet of
// the real backend.
struct NewRun {
    CupsPrinterBackend real;
    ScopedOverride<PrinterBackend> use{real};
};

// Every test starts from a printer object that has asked nothing yet;
// newRun() starts another run.
class PrinterTest : public ::testing::Test {
protected:
    void SetUp() override { run.emplace(); }
    void TearDown() override { run.reset(); }
    void newRun() {
        run.reset();
        run.emplace();
    }
    std::optional<NewRun> run;
};

std::string noDefault() {
    try {
        TPrinter::instance().PrinterIndex();
    } catch (const EPrinter &e) {
        return e.message();
    }
    return "<no EPrinter>";
}

using test::FakePrinterBackend;

} // namespace

TEST_F(PrinterTest, QueuesOfThePrivateSchedulerAndItsDefault) {
    test::PrivateCupsd cups;
    ASSERT_TRUE(cups.started()) << cups.error();
    ASSERT_TRUE(cups.addRawQueue("B", "socket://127.0.0.1:9"));
    ASSERT_TRUE(cups.addRawQueue("A", "socket://127.0.0.1:9"));
    ASSERT_TRUE(cups.setDefault("B"));

    TPrinter &p = TPrinter::instance();
    EXPECT_EQ(p.Printers(), (Strings{"A on \\\\localhost\\A", "B on \\\\localhost\\B"}));
    EXPECT_EQ(p.PrinterIndex(), 1);

    // Built once per run: a queue added later is not seen.
    ASSERT_TRUE(cups.addRawQueue("C", "socket://127.0.0.1:9"));
    ASSERT_TRUE(cups.setDefault("A"));
    EXPECT_EQ(p.Printers().size(), 2u);
    EXPECT_EQ(p.PrinterIndex(), 1);

    // LPDEST comes before the scheduler's default.
    newRun();
    ::setenv("LPDEST", "C", 1);
    EXPECT_EQ(p.Printers().size(), 3u);
    EXPECT_EQ(p.PrinterIndex(), 2);
    ::unsetenv("LPDEST");
}

// The user running the tests may keep lpoptions of their own (a Default
// line, options for a queue of the same name): the private scheduler's
// queues and default are seen as they are, and nothing is written there.
// libcups reads HOME once per thread: the query runs in a thread of its own.
TEST_F(PrinterTest, TheTestersOwnLpoptionsDoNotLeakIn) {
    char tmpl[] = "/tmp/quorin-userhome.XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    const std::string userHome = tmpl;
    std::filesystem::create_directories(userHome + "/.cups");
    const std::string polluted = "Default C\nDest B copies=2\n";
    std::ofstream(userHome + "/.cups/lpoptions") << polluted;
    const char *savedHome = std::getenv("HOME");
    const std::optional<std::string> saved =
        savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
    ::setenv("HOME", userHome.c_str(), 1);
    {
        test::PrivateCupsd cups;
        ASSERT_TRUE(cups.started()) << cups.error();
        ASSERT_TRUE(cups.addRawQueue("B", "socket://127.0.0.1:9"));
        ASSERT_TRUE(cups.addRawQueue("C", "socket://127.0.0.1:9"));
        ASSERT_TRUE(cups.setDefault("B"));
        int index = -2;
        std::thread run([&] {
            CupsPrinterBackend real;
            ScopedOverride<PrinterBackend> use(real);
            TPrinter::instance().Printers();
            index = TPrinter::instance().PrinterIndex();
        });
        run.join();
        EXPECT_EQ(index, 0) << "the tester's Default C was read";
    }
    const char *homeAfter = std::getenv("HOME");
    EXPECT_EQ(std::string(homeAfter ? homeAfter : ""), userHome) << "HOME is given back";
    std::ifstream kept(userHome + "/.cups/lpoptions");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), polluted);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(userHome + "/.cups"),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing is written in the tester's home";
    if (saved)
        ::setenv("HOME", saved->c_str(), 1);
    else
        ::unsetenv("HOME");
    std::filesystem::remove_all(userHome);
}

TEST_F(PrinterTest, NoQueuesOrNoDefaultIsNoDefaultPrinter) {
    test::PrivateCupsd cups;
    ASSERT_TRUE(cups.started()) << cups.error();
    EXPECT_EQ(TPrinter::instance().Printers(), Strings{});
    EXPECT_EQ(noDefault(), "There is no default printer currently selected");

    ASSERT_TRUE(cups.addRawQueue("A", "socket://127.0.0.1:9"));
    newRun();
    EXPECT_EQ(TPrinter::instance().Printers(), Strings{"A on \\\\localhost\\A"});
    EXPECT_EQ(noDefault(), "There is no default printer currently selected");
}

TEST_F(PrinterTest, UnreachableSchedulerIsASystemError) {
    test::PrivateCupsd cups;
    ASSERT_TRUE(cups.started()) << cups.error();
    cups.stop();
    EXPECT_EQ(TPrinter::instance().Printers(), Strings{});
    try {
        TPrinter::instance().PrinterIndex();
        ADD_FAILURE() << "no exception";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.errorCode(), static_cast<int>(IPP_STATUS_ERROR_SERVICE_UNAVAILABLE));
        // The box keeps the system error's form and names the scheduler
        // that does not answer.
        EXPECT_EQ(e.message(), "Win32 Error.  Code: 1282.\nThe print scheduler (CUPS) at " +
                                   cups.socketPath() + " does not answer");
    }
    // A scheduler named by host: host and port.
    ::setenv("CUPS_SERVER", "127.0.0.1", 1);
    cupsSetServer(nullptr);
    ippSetPort(cups.ippPort());
    EXPECT_EQ(cups::schedulerAddress(), "127.0.0.1:" + std::to_string(cups.ippPort()));
    ::setenv("CUPS_SERVER", "printsrv:6310", 1);
    cupsSetServer(nullptr);
    EXPECT_EQ(cups::schedulerAddress(), "printsrv:6310");
}

// Options that lpoptions keeps for the default queue leave it the default
// (libcups' destination list drops its default mark for such a line).
// libcups reads HOME once per thread: the run is in a thread of its own.
TEST_F(PrinterTest, DefaultQueueWithOptionsInLpoptions) {
    test::PrivateCupsd cups;
    ASSERT_TRUE(cups.started()) << cups.error();
    ASSERT_TRUE(cups.addRawQueue("A", "socket://127.0.0.1:9"));
    ASSERT_TRUE(cups.addRawQueue("Laser", "socket://127.0.0.1:9"));
    ASSERT_TRUE(cups.setDefault("Laser"));
    const std::string home = cups.folder() + "/home";
    std::filesystem::create_directories(home + "/.cups");
    const char *savedHome = std::getenv("HOME");
    const std::string saved = savedHome ? savedHome : "";
    ::setenv("HOME", home.c_str(), 1);
    struct Case {
        const char *lpoptions;
        int index; // -1: no default printer
    } cases[] = {
        {"Dest Laser media=A4\n", 1},
        {"Dest Laser quorin-output=pages quorin-charset=cp850\n", 1},
        {"Default A\nDest Laser media=A4\n", 0},
        {"Dest A sides=one-sided\n", 1},
    };
    for (const Case &c : cases) {
        std::ofstream(home + "/.cups/lpoptions") << c.lpoptions;
        int index = -2;
        std::thread run([&] {
            CupsPrinterBackend real;
            ScopedOverride<PrinterBackend> use(real);
            TPrinter::instance().Printers();
            try {
                index = TPrinter::instance().PrinterIndex();
            } catch (const EPrinter &) {
                index = -1;
            }
        });
        run.join();
        EXPECT_EQ(index, c.index) << c.lpoptions;
    }
    if (savedHome)
        ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

TEST_F(PrinterTest, EntriesAndDefaultFromTheBackend) {
    struct Case {
        const char *what;
        std::vector<PrinterBackend::Destination> list;
        std::optional<std::string> def;
        Strings entries;
        int index; // -1: no default printer
    };
    const Case cases[] = {
        {"remote scheduler",
         {{"Laser", "printsrv"}, {"Fax", "printsrv"}},
         "Fax",
         {"Laser on \\\\printsrv\\Laser", "Fax on \\\\printsrv\\Fax"},
         1},
        {"default not among the entries",
         {{"Laser", "localhost"}},
         "Gone",
         {"Laser on \\\\localhost\\Laser"},
         -1},
        {"default differs in letter case",
         {{"Laser", "localhost"}},
         "laser",
         {"Laser on \\\\localhost\\Laser"},
         -1},
        {"empty list", {}, "Laser", {}, -1},
        {"name holding \" on \"",
         {{"Fax on desk", "localhost"}},
         "Fax on desk",
         {"Fax on desk on \\\\localhost\\Fax on desk"},
         0},
    };
    for (const auto &c : cases) {
        FakePrinterBackend backend(c.list, c.def);
        FakePrinterBackend *seen = &backend;
        EXPECT_EQ(TPrinter::instance().Printers(), c.entries) << c.what;
        if (c.index < 0) {
            EXPECT_EQ(noDefault(), "There is no default printer currently selected") << c.what;
            EXPECT_EQ(noDefault(), "There is no default printer currently selected") << c.what;
        } else {
            EXPECT_EQ(TPrinter::instance().PrinterIndex(), c.index) << c.what;
            EXPECT_EQ(TPrinter::instance().PrinterIndex(), c.index) << c.what;
        }
        EXPECT_EQ(seen->listCalls, 1) << c.what;
        EXPECT_EQ(seen->defaultCalls, 1) << c.what;
    }
}

// Every entry's port comes through the dialog's device-name rule (at most 50
// characters, colons removed) and leads back to its own queue.
TEST_F(PrinterTest, PortsThatTheDestinationListCanCarry) {
    const std::string prefix38 = "Relatorios_Financeiros_Filial_Sao_Paul";
    const std::string long46 = prefix38 + "o_Centro";
    const std::string name100(100, 'Q');
    const std::string farServer = "impressoras-do-departamento-financeiro.example.org";
    FakePrinterBackend backend({{prefix38, "localhost"},
                                {long46, "localhost"},
                                {name100, "localhost"},
                                {"a:b", "localhost"},
                                {"Laser", farServer},
                                {"Laser", "fe80::1"},
                                {"Fax", "printsrv"}},
                               "Fax");
    TPrinter &p = TPrinter::instance();
    EXPECT_EQ(p.destinationForPort("CUPS2"), std::nullopt) << "nothing handed out yet";
    EXPECT_EQ(p.Printers(),
              (Strings{prefix38 + " on \\\\localhost\\" + prefix38, // 50: whole
                       long46 + " on CUPS2:", name100 + " on CUPS3:", "a:b on CUPS4:",
                       "Laser on CUPS5:", "Laser on CUPS6:", "Fax on \\\\printsrv\\Fax"}));
    const struct {
        const char *port;
        std::optional<std::string> queue, server;
    } ports[] = {
        {"CUPS2", long46, "localhost"},
        {"cups3", name100, "localhost"},
        {"CUPS4:", "a:b", "localhost"},
        {"CUPS5", "Laser", farServer},
        {"CUPS6", "Laser", "fe80::1"},
        {"CUPS1", std::nullopt, std::nullopt}, // its path is its port
        {"CUPS7", std::nullopt, std::nullopt},
        {"CUPS8", std::nullopt, std::nullopt},
        {"CUPS", std::nullopt, std::nullopt},
        {"LPT1", std::nullopt, std::nullopt},
    };
    for (const auto &c : ports) {
        const auto found = p.destinationForPort(c.port);
        EXPECT_EQ(found ? std::optional<std::string>(found->name) : std::nullopt, c.queue)
            << c.port;
        EXPECT_EQ(found ? std::optional<std::string>(found->server) : std::nullopt, c.server)
            << c.port;
    }
}

TEST_F(PrinterTest, FailedListQueryShowsAtTheDefaultSearch) {
    FakePrinterBackend backend;
    backend.failList = true;
    EXPECT_EQ(TPrinter::instance().Printers(), Strings{});
    try {
        TPrinter::instance().PrinterIndex();
        ADD_FAILURE() << "no exception";
    } catch (const EOSError &e) {
        EXPECT_EQ(e.message(), "Win32 Error.  Code: 1282.\nService Unavailable");
    }
}
