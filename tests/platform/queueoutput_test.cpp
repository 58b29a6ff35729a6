// Which queues get pages, and how a job is followed after it is sent: the
// rules alone, without a scheduler.
#include "platform/cups/jobfollowing.h"
#include "platform/cups/queueoutput.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace quorin;
using namespace quorin::cups;
using Strings = std::vector<std::string>;

namespace {

// Feeds tables of facts to outputFor, which answers Raw or Pages, and tables of job states to
// judge and the message builders. Facts come from real description texts through factsOf, or are
// written out row by row. Job following runs the real followJob against ScriptedWatch, which
// stands in for the scheduler while it lives and supplies both the answers and the clock, so a
// wait up to the limit costs no real time. Each watch must therefore be gone before the next one
// is made.
const Strings everyFormat = {"application/octet-stream", "application/pdf",
                             "application/vnd.cups-raw", "image/pwg-raster", "text/plain"};

// The Foomatic descriptions that Debian ships for the Ghostscript drivers
// `drivers` (tests/support/foomatic-descriptions), as file name and text.
std::vector<std::pair<std::string, std::string>> foomaticDescriptions(const std::string &drivers) {
    // mkdtemp writes the chosen name over the X characters in place, so this has to be a writable
    // array and not a pointer to a literal.
    char tmpl[] = "/tmp/quorin-ppds.XXXXXX";
    // Without a folder the list stays empty, and the size check in the calling test then stops
    // that test.
    if (!::mkdtemp(tmpl))
        return {};
    const std::string folder = tmpl;
    // The shell splits the command at blanks, so "ljet4 pxlmono" reaches the script as two
    // arguments after the folder.
    const std::string command = std::string(QUORIN_SOURCE_DIR) +
                                "/tests/support/foomatic-descriptions " + folder + " " + drivers;
    std::vector<std::pair<std::string, std::string>> out;
    // The script answers with one path on each line. If the pipe cannot be opened, the list stays
    // empty, as above.
    if (FILE *pipe = ::popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string path(line);
            // fgets keeps the line end, and a path with it would name no existing file.
            while (!path.empty() && path.back() == '\n')
                path.pop_back();
            // Takes the whole text at once. A file that cannot be opened still gives an entry,
            // with its name and an empty text.
            std::ifstream in(path, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.emplace_back(std::filesystem::path(path).filename().string(), text.str());
        }
        ::pclose(pipe);
    }
    // The texts are in memory by now, which is why the function returns contents and not paths:
    // the files do not outlive this line.
    std::filesystem::remove_all(folder);
    return out;
}

// What libcups tells of a queue made from the description `ppd`.
QueueFacts factsOf(const std::string &ppd) {
    // Only the fields set below differ from the defaults. Formats and the option are left alone,
    // so the rule has to decide by name, filters and driver.
    QueueFacts f;
    // A description without this keyword leaves the make and model empty.
    const auto at = ppd.find("*NickName:");
    if (at != std::string::npos) {
        // Cuts out what stands between the quotes. In *NickName: "Epson FX-890" the first quote is
        // at 11 and the second at 24, so 24 - 11 - 1 = 12 characters are taken from position 12.
        const auto open = ppd.find('"', at);
        f.makeAndModel = ppd.substr(open + 1, ppd.find('"', open + 1) - open - 1);
    }
    f.hasDescription = true;
    f.filters = descriptionFilters(ppd);
    f.driver = descriptionDriver(ppd);
    return f;
}

} // namespace

// Every dot-matrix description of another maker that Debian ships, on the
// Ghostscript drivers of ESC/P, NEC P6, IBM ProPrinter and Oki Microline
// printers, gets the bytes; laser, PCL and inkjet descriptions get pages.
TEST(QueueOutputRule, EveryInstalledFoomaticDotMatrixDescriptionGetsTheBytes) {
    const auto impact = foomaticDescriptions(
        "epson eps9mid eps9high epsonc lq850 ap3250 necp6 ibmpro okiibm oki182");
    // An assertion and not an expectation: with an empty list the loop below would pass without
    // checking anything, and front() further down would have no element to give.
    ASSERT_GT(impact.size(), 40u) << "foomatic-db-compressed-ppds is installed";
    Strings names;
    for (const auto &[name, ppd] : impact) {
        names.push_back(name);
        EXPECT_EQ(outputFor("Q", factsOf(ppd)), QueueOutput::Raw)
            << name << " (" << factsOf(ppd).makeAndModel << ", " << factsOf(ppd).driver << ")";
    }
    // The count alone could be reached by a few of the drivers, so models of five of them are
    // looked for by name.
    for (const char *model :
         {"Panasonic-KX-P1124-epson.ppd", "Oki-ML_320-okiibm.ppd", "NEC-PinWriter_P6-necp6.ppd",
          "Star-LC24-200-epsonc.ppd", "IBM-ProPrinterII-ibmpro.ppd"})
        EXPECT_NE(std::find(names.begin(), names.end(), model), names.end()) << model;
    // A Raw answer does not show by itself that a driver was read from the text, so one shipped
    // description is looked at directly.
    EXPECT_EQ(factsOf(impact.front().second).driver.empty(), false);

    const auto pages = foomaticDescriptions("ljet4 pxlmono stcolor cdj550");
    // The same guard as for the first list: no descriptions must not count as success.
    ASSERT_GT(pages.size(), 40u);
    for (const auto &[name, ppd] : pages)
        EXPECT_EQ(outputFor("Q", factsOf(ppd)), QueueOutput::Pages) << name;
}

// The driver is the word after -sDEVICE= in the command line, ended by a blank or by a percent
// sign.
TEST(QueueOutputRule, DriverOfADescription) {
    // The command runs over several lines, joined by && at the line end, and the device stands on
    // the second. Of "okiibm%A%Z" only "okiibm" is kept, as the % opens a placeholder.
    EXPECT_EQ(descriptionDriver("*FoomaticRIPCommandLine: \"gs -q -dBATCH -dNOPA&&\n"
                                "USE -sDEVICE=okiibm%A%Z -sOutputFile=- -&&\n\""),
              "okiibm");
    EXPECT_EQ(descriptionDriver("*FoomaticRIPCommandLine: \"gs -sDEVICE=eps9high -\""), "eps9high");
    // A text without a command line gives an empty driver and no error.
    EXPECT_EQ(descriptionDriver("*ModelName: \"Generic PostScript Printer\""), "");
}

// The rows fill QueueFacts by position: name, whether there is a description, filters, formats,
// option. Fields left out at the end take their defaults. Several neighbouring fields have the
// same type, so a new order in QueueFacts could still compile here and quietly change what the
// rows mean.
TEST(QueueOutputRule, EachKindOfQueue) {
    const QueueOutput Raw = QueueOutput::Raw, Pages = QueueOutput::Pages;
    // Many rows differ from a neighbour in one fact. Without a description, PDF and URF give
    // Pages, but PDF with octet-stream gives Raw. For a printer itself octet-stream no longer
    // decides when PDF or PWG raster is there too. "Epson FX-890" is a family with a number and
    // gives Raw, while "Epson LX" gives Pages. text/plain counts as the source of a filter, not as
    // its destination.
    struct Case {
        const char *what;
        QueueFacts facts;
        QueueOutput expected;
    } cases[] = {
        {"raw queue", {"Local Raw Printer", false, {}, everyFormat, ""}, Raw},
        {"no description, formats unknown", {"", false, {}, {}, ""}, Raw},
        {"no description, takes only documents",
         {"Brand Laser", false, {}, {"application/pdf", "image/urf"}, ""},
         Pages},
        {"no description, takes octet-stream",
         {"Brand Laser", false, {}, {"application/pdf", "application/octet-stream"}, ""},
         Raw},
        {"a driverless printer itself, which types what it gets",
         {"Brand Laser", false, {}, {"application/octet-stream", "image/pwg-raster"}, "", "", true},
         Pages},
        {"a printer itself that takes PDF",
         {"Brand Laser", false, {}, {"application/octet-stream", "application/pdf"}, "", "", true},
         Pages},
        {"a printer itself that takes only bytes",
         {"Brand Matrix", false, {}, {"application/octet-stream", "text/plain"}, "", "", true},
         Raw},
        {"a printer itself, told to take raw",
         {"Brand Laser", false, {}, {"image/urf"}, "raw", "", true},
         Raw},
        {"CUPS 24-pin driver",
         {"Epson 24-Pin Series",
          true,
          {"application/vnd.cups-raster 50 rastertoepson"},
          everyFormat,
          ""},
         Raw},
        {"9-pin named only", {"Epson 9-Pin Series", true, {}, everyFormat, ""}, Raw},
        {"Epson LQ family",
         {"EPSON LQ-590 - CUPS+Gutenprint v5.3.4", true, {}, everyFormat, ""},
         Raw},
        {"Epson FX family", {"Epson FX-890", true, {}, everyFormat, ""}, Raw},
        {"dot matrix in the name", {"Oki Microline dot-matrix", true, {}, everyFormat, ""}, Raw},
        {"rastertoepson under a path",
         {"Some Model",
          true,
          {"application/vnd.cups-raster 0 /usr/lib/cups/filter/rastertoepson"},
          everyFormat,
          ""},
         Raw},
        {"text-only description",
         {"Generic Text-Only Printer",
          true,
          {"application/vnd.cups-banner 0 textonly", "application/pdf 0 pdftoopvp"},
          everyFormat,
          ""},
         Raw},
        {"filter that takes text itself", {"Line printer", true, {"text/plain 0 -"}, {}, ""}, Raw},
        {"textonly filter", {"Line printer", true, {"application/pdf 0 textonly"}, {}, ""}, Raw},
        {"driverless (IPP Everywhere)",
         {"Quorin Test Driverless",
          true,
          {"application/vnd.cups-pdf application/pdf 10 -",
           "image/pwg-raster image/pwg-raster 100 -"},
          everyFormat,
          ""},
         Pages},
        {"PostScript", {"Generic PostScript Printer", true, {}, everyFormat, ""}, Pages},
        {"PCL laser",
         {"HP LaserJet Series PCL 4/5",
          true,
          {"application/vnd.cups-raster 50 rastertohp"},
          everyFormat,
          ""},
         Pages},
        {"Epson inkjet", {"Epson Stylus Photo R300", true, {}, everyFormat, ""}, Pages},
        {"Epson word but no family", {"Epson LX", true, {}, everyFormat, ""}, Pages},
        {"text/plain as a destination only",
         {"Brand Laser", true, {"application/pdf text/plain 10 pdftotext"}, {}, ""},
         Pages},
        {"raw forced to pages", {"Local Raw Printer", false, {}, everyFormat, "pages"}, Pages},
        {"driverless forced to raw", {"Quorin Test", true, {}, everyFormat, "raw"}, Raw},
        {"24-pin forced to pages", {"Epson 24-Pin Series", true, {}, everyFormat, "PAGES"}, Pages},
        {"option case ignored", {"Generic PostScript Printer", true, {}, {}, "Raw"}, Raw},
    };
    // With a description, the formats do not decide: the PostScript row offers octet-stream in
    // everyFormat and still gets Pages. The option outranks all other facts, so the raw queue
    // turns to Pages and the driverless one to Raw.
    for (const Case &c : cases)
        EXPECT_EQ(outputFor("Q", c.facts), c.expected) << c.what;
}

// Apart from upper and lower case the value has to match exactly: "raw " is not trimmed and "page"
// is not taken as a short form of "pages".
TEST(QueueOutputRule, UnknownOptionValueNamesQueueAndValue) {
    for (const char *value : {"text", "raw ", "page"}) {
        try {
            // This call has to throw. If it returns, the failure is recorded and the loop goes on
            // with the next value.
            outputFor("Laser", {"Generic PostScript Printer", true, {}, {}, value});
            ADD_FAILURE() << value;
        } catch (const EPrinter &e) {
            // The value is quoted unchanged, so "raw " leaves two blanks before "of" in the
            // message.
            EXPECT_EQ(e.message(), std::string("The option quorin-output=") + value +
                                       " of the queue Laser is neither raw nor pages");
        }
    }
}

// An entry counts when its keyword opens the line, a colon follows and the closing quote comes
// before the line end. The text mixes the line ends CR LF, LF and CR alone, and its last line has
// none.
TEST(QueueOutputRule, FiltersOfADescription) {
    const std::string ppd = "*PPD-Adobe: \"4.3\"\r\n"
                            "*ModelName: \"Epson 24-Pin Series\"\n"
                            "*cupsFilter: \"application/vnd.cups-raster 50 rastertoepson\"\n"
                            "*% *cupsFilter: \"text/plain 0 commented\"\n"
                            "*cupsFilter2: \"application/pdf application/pdf 10 -\"\r"
                            "*cupsFilter2 \"no colon 0 -\"\n"
                            "*cupsFilter: \"unterminated 0 x\n"
                            "*cupsFilter: \"last 0 y\"";
    // Both keywords feed one list in the order of the text. The commented line and the one without
    // a colon are passed over, and the unterminated one does not swallow the line after it, so
    // "last 0 y" is still found.
    EXPECT_EQ(descriptionFilters(ppd),
              (Strings{"application/vnd.cups-raster 50 rastertoepson",
                       "application/pdf application/pdf 10 -", "last 0 y"}));
    EXPECT_EQ(descriptionFilters(""), Strings{});
}

namespace {

// Builds a status in one expression for the tables. The default printer state 0 is none of the IPP
// states, which start at 3 (idle), so a row that leaves it out says nothing about the queue.
JobStatus js(int state, int impressions, std::string printerMessage, std::string reasons,
             int printerState = 0, std::string queueMessage = "", std::string queueReasons = "") {
    JobStatus s;
    s.state = state;
    s.impressions = impressions;
    s.printerMessage = std::move(printerMessage);
    s.reasons = std::move(reasons);
    s.printerState = printerState;
    s.queueMessage = std::move(queueMessage);
    s.queueReasons = std::move(queueReasons);
    return s;
}

} // namespace

// The job state alone does not settle the outcome. A held job is under way when it waits for a
// time, but has failed when it lacks credentials or its printer is stopped. A completed job has
// failed when its reasons name an error, or when no impressions go with the message that the
// document could not be added; with one impression, or with a reason of success, it counts as
// printed.
TEST(JobFollowing, JudgeEachState) {
    struct Case {
        JobStatus status;
        JobOutcome outcome;
    } cases[] = {
        {js(IPP_JSTATE_PENDING, 0, "", ""), JobOutcome::UnderWay},
        {js(IPP_JSTATE_HELD, 0, "", "job-hold-until-specified"), JobOutcome::UnderWay},
        {js(IPP_JSTATE_PROCESSING, 0, "Sending data", ""), JobOutcome::UnderWay},
        {js(IPP_JSTATE_HELD, 0, "", "job-hold-until-specified", IPP_PSTATE_STOPPED, "", ""),
         JobOutcome::Failed},
        {js(IPP_JSTATE_HELD, 0, "", "auth-info-required"), JobOutcome::Failed},
        {js(IPP_JSTATE_STOPPED, 0, "Paused", ""), JobOutcome::Failed},
        {js(IPP_JSTATE_PENDING, 0, "", "printer-stopped"), JobOutcome::Failed},
        {js(IPP_JSTATE_PENDING, 0, "", "none", IPP_PSTATE_STOPPED, "Filter failed", "other"),
         JobOutcome::Failed},
        {js(IPP_JSTATE_PROCESSING, 0, "", "", IPP_PSTATE_PROCESSING, "Sending data", ""),
         JobOutcome::UnderWay},
        {js(IPP_JSTATE_COMPLETED, 1, "INFO: harmless backend news", "job-completed-successfully"),
         JobOutcome::Printed},
        {js(IPP_JSTATE_COMPLETED, 1, "", "job-completed-with-errors"), JobOutcome::Failed},
        {js(IPP_JSTATE_COMPLETED, 0, "", "document-format-error"), JobOutcome::Failed},
        {js(IPP_JSTATE_COMPLETED, 0, "", "job-completed-successfully"), JobOutcome::Printed},
        {js(IPP_JSTATE_COMPLETED, 2, "Ready", ""), JobOutcome::Printed},
        {js(IPP_JSTATE_COMPLETED, 0, "Unable to add document to print job.", ""),
         JobOutcome::Failed},
        {js(IPP_JSTATE_ABORTED, 0, "", "aborted-by-system"), JobOutcome::Failed},
        {js(IPP_JSTATE_CANCELED, 3, "", "job-canceled-by-user"), JobOutcome::Failed},
    };
    // The state goes out as a number, for example 9 for completed, with the printer's message to
    // tell rows of the same state apart.
    for (const Case &c : cases)
        EXPECT_EQ(judge(c.status), c.outcome) << c.status.state << " " << c.status.printerMessage;
    // The job's own message is the first choice for the text after the colon; the next two checks
    // take away first the message, then the reasons too.
    EXPECT_EQ(
        failureMessage("Laser", 12,
                       js(IPP_JSTATE_COMPLETED, 0, "Unable to add document to print job.", "")),
        "Printing on the queue Laser failed (job 12 completed): Unable to add document to "
        "print job.");
    // With an empty message the reasons are given as the scheduler spells them.
    EXPECT_EQ(failureMessage("Q", 3, js(IPP_JSTATE_ABORTED, 0, "", "aborted-by-system")),
              "Printing on the queue Q failed (job 3 aborted): aborted-by-system");
    // Nothing at all still gives a complete sentence, not one that ends at the colon.
    EXPECT_EQ(failureMessage("Q", 4, js(IPP_JSTATE_CANCELED, 0, "", "")),
              "Printing on the queue Q failed (job 4 cancelled): no reason given");
    // The scheduler's own words, the job's first, then the queue's.
    EXPECT_EQ(failureMessage("Q", 5,
                             js(IPP_JSTATE_PENDING, 0, "", "none", IPP_PSTATE_STOPPED,
                                "Filter failed", "other")),
              "Printing on the queue Q failed (job 5 waiting on a stopped queue, now "
              "cancelled): Filter failed");
    // All the sources are filled here, and the job's message wins over its reasons and over the
    // queue's "Stopped".
    EXPECT_EQ(failureMessage("Q", 6,
                             js(IPP_JSTATE_STOPPED, 0, "Print job canceled at printer.",
                                "processing-to-stop-point", IPP_PSTATE_STOPPED, "Stopped", "")),
              "Printing on the queue Q failed (job 6 stopped, now cancelled): Print job "
              "canceled at printer.");
    // "now cancelled" is added for jobs that could still print later: waiting, held or stopped.
    // Aborted, cancelled and completed jobs have ended, so their messages go without it.
    EXPECT_EQ(failureMessage("Q", 7, js(IPP_JSTATE_HELD, 0, "", "auth-info-required")),
              "Printing on the queue Q failed (job 7 held, now cancelled): auth-info-required");
    // This reason also changes the words for the state: "completed with errors", where job 12
    // above is plainly "completed".
    EXPECT_EQ(failureMessage("Q", 8, js(IPP_JSTATE_COMPLETED, 1, "", "job-completed-with-errors")),
              "Printing on the queue Q failed (job 8 completed with errors): "
              "job-completed-with-errors");
    // What an administrator needs: where, and every state the scheduler told.
    EXPECT_EQ(failureDetail({"localhost", "/run/cups/cups.sock", "Q", 5},
                            js(IPP_JSTATE_STOPPED, 0, "", "none", IPP_PSTATE_STOPPED,
                               "Filter failed", "other")),
              "follow job 5 on the queue Q at /run/cups/cups.sock: job-state 6 "
              "(processing-stopped), job-state-reasons none, job-impressions-completed 0, "
              "job-printer-state-message \"\", printer-state 5 (stopped), printer-state-message "
              "\"Filter failed\", printer-state-reasons other");
}

namespace {

// The scheduler's answers in turn, on a clock that moves only when paused.
struct ScriptedWatch : JobWatch {
    // In the initializer the inner name is the parameter and the outer one the member, so the
    // script is moved into the watch.
    explicit ScriptedWatch(std::deque<std::optional<JobStatus>> answers)
        : answers(std::move(answers)) {}
    // Counts the question, then hands out the next answer. An entry of nullopt plays a scheduler
    // that gives no answer.
    std::optional<JobStatus> status(http_t *, std::string_view, int) override {
        ++asked;
        // A script that has run out means a job that goes on processing, so an empty script never
        // ends by itself and only the limit stops the following.
        if (answers.empty())
            return js(IPP_JSTATE_PROCESSING, 0, "", "");
        auto next = answers.front();
        answers.pop_front();
        return next;
    }
    // Only notes the request, as queue and job in one text such as "Q/7"; the answers that follow
    // are not changed by it.
    void cancel(http_t *, std::string_view queue, int jobId) override {
        cancelled.push_back(std::string(queue) + "/" + std::to_string(jobId));
    }
    std::chrono::steady_clock::time_point now() override { return clock; }
    // Moves the clock on instead of sleeping. A pause of zero would leave the time where it is,
    // and a loop that waits for the limit would never reach it, hence the check.
    void pause(std::chrono::milliseconds length) override {
        EXPECT_GT(length.count(), 0);
        clock += length;
        waited += length;
        pauses.push_back(length.count());
    }
    std::deque<std::optional<JobStatus>> answers;
    // Starts at the clock's epoch. Only differences matter, since time moves by pauses alone.
    std::chrono::steady_clock::time_point clock{};
    std::chrono::milliseconds waited{0};
    std::vector<long> pauses; // in milliseconds
    int asked = 0;
    std::vector<std::string> cancelled;
    // followJob is given no watch, so this member is what puts this object in its place. Being
    // declared last, it is set up after the fields that status() and pause() use and goes away
    // before them.
    ScopedOverride<JobWatch> use{*this};
};

// Turns the result into text: the message of the exception, or an empty string when followJob
// returns normally. The parameter is not used, but it makes the caller have a watch in place.
std::string followed(ScriptedWatch &) {
    try {
        // The null connection does no harm because ScriptedWatch ignores it. Job 7 on queue Q is
        // what the expected messages and "Q/7" refer to.
        followJob(nullptr, {"localhost", "/run/cups/cups.sock", "Q", 7});
    } catch (const EPrinter &e) {
        return e.message();
    }
    return "";
}

} // namespace

// Each case has its own block so that its watch, and with it the override, ends before the next
// one starts. The number of questions shows that the following stopped where it should, which the
// empty message alone would not.
TEST(JobFollowing, StopsAtTheEndOrAtTheLimit) {
    const JobStatus pending = js(IPP_JSTATE_PENDING, 0, "", "");
    const JobStatus processing = js(IPP_JSTATE_PROCESSING, 0, "", "");
    {
        // Three answers and three questions: a fourth would have been told "processing" and led on
        // to the limit.
        ScriptedWatch watch({pending, processing, js(IPP_JSTATE_COMPLETED, 1, "", "")});
        EXPECT_EQ(followed(watch), "");
        EXPECT_EQ(watch.asked, 3);
    }
    {
        ScriptedWatch watch({pending, js(IPP_JSTATE_ABORTED, 0, "Printer gone", "")});
        EXPECT_EQ(followed(watch), "Printing on the queue Q failed (job 7 aborted): Printer gone");
        EXPECT_TRUE(watch.cancelled.empty()) << "an aborted job has ended already";
    }
    {
        // A queue that stops the job (a filter that failed): said at once,
        // and the job cancelled so that it does not print later unannounced.
        ScriptedWatch watch({pending, js(IPP_JSTATE_PENDING, 0, "", "none", IPP_PSTATE_STOPPED,
                                         "Filter failed", "other")});
        EXPECT_EQ(followed(watch), "Printing on the queue Q failed (job 7 waiting on a stopped "
                                   "queue, now cancelled): Filter failed");
        EXPECT_EQ(watch.cancelled, std::vector<std::string>{"Q/7"});
        // The second answer ends it; no further question is put after the job is cancelled.
        EXPECT_EQ(watch.asked, 2);
    }
    {
        // Under way all along: queued after the limit, never later. The
        // first questions come quickly, then five a second.
        ScriptedWatch watch({});
        EXPECT_EQ(followed(watch), "");
        // The sum has to meet the limit exactly. The first three pauses make 175 ms and the later
        // ones come in steps of 200, so a limit that does not fit these steps needs a shorter last
        // pause.
        EXPECT_EQ(watch.waited, FollowLimit);
        // Has to stop the test, since the next check reads five elements from the start.
        ASSERT_GT(watch.pauses.size(), 5u);
        // The pause doubles until it reaches 200 ms and stays there: after 100 comes 200, and then
        // 200 again instead of 400.
        EXPECT_EQ(std::vector<long>(watch.pauses.begin(), watch.pauses.begin() + 5),
                  (std::vector<long>{25, 50, 100, 200, 200}));
        // One question comes before the first pause and one after each, the last of them at the
        // limit itself.
        EXPECT_EQ(watch.asked, int(watch.pauses.size()) + 1);
    }
    {
        // Held until the limit, then its last answer counts: still queued.
        ScriptedWatch watch({js(IPP_JSTATE_HELD, 0, "", "job-hold-until-specified")});
        // After its one scripted answer the watch reports processing, so this too runs to the
        // limit, and a job that has not failed is left in the queue.
        EXPECT_EQ(followed(watch), "");
        EXPECT_TRUE(watch.cancelled.empty());
    }
    {
        // The scheduler stops telling: counted as queued at once.
        ScriptedWatch watch({pending, std::nullopt});
        // A missing answer is not a failure: no exception comes, and the second question is the
        // last.
        EXPECT_EQ(followed(watch), "");
        EXPECT_EQ(watch.asked, 2);
    }
}
