// Which queues get pages, and how a job is followed after it is sent: the
// rules alone, without a scheduler.
#include "platform/cups/jobfollowing.h"
#include "platform/cups/queueoutput.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/scopedoverride.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <deque>

using namespace quorin;
using namespace quorin::cups;
using Strings = std::vector<std::string>;

namespace {

const Strings everyFormat = {"application/octet-stream", "application/pdf",
                             "application/vnd.cups-raw", "image/pwg-raster", "text/plain"};

} // namespace

TEST(QueueOutputRule, EachKindOfQueue) {
    const QueueOutput Raw = QueueOutput::Raw, Pages = QueueOutput::Pages;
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
    for (const Case &c : cases)
        EXPECT_EQ(outputFor("Q", c.facts), c.expected) << c.what;
}

TEST(QueueOutputRule, UnknownOptionValueNamesQueueAndValue) {
    for (const char *value : {"text", "raw ", "page"}) {
        try {
            outputFor("Laser", {"Generic PostScript Printer", true, {}, {}, value});
            ADD_FAILURE() << value;
        } catch (const EPrinter &e) {
            EXPECT_EQ(e.message(), std::string("The option quorin-output=") + value +
                                       " of the queue Laser is neither raw nor pages");
        }
    }
}

TEST(QueueOutputRule, FiltersOfADescription) {
    const std::string ppd = "*PPD-Adobe: \"4.3\"\r\n"
                            "*ModelName: \"Epson 24-Pin Series\"\n"
                            "*cupsFilter: \"application/vnd.cups-raster 50 rastertoepson\"\n"
                            "*% *cupsFilter: \"text/plain 0 commented\"\n"
                            "*cupsFilter2: \"application/pdf application/pdf 10 -\"\r"
                            "*cupsFilter2 \"no colon 0 -\"\n"
                            "*cupsFilter: \"unterminated 0 x\n"
                            "*cupsFilter: \"last 0 y\"";
    EXPECT_EQ(descriptionFilters(ppd),
              (Strings{"application/vnd.cups-raster 50 rastertoepson",
                       "application/pdf application/pdf 10 -", "last 0 y"}));
    EXPECT_EQ(descriptionFilters(""), Strings{});
}

TEST(JobFollowing, JudgeEachState) {
    struct Case {
        JobStatus status;
        JobOutcome outcome;
    } cases[] = {
        {{IPP_JSTATE_PENDING, 0, "", ""}, JobOutcome::UnderWay},
        {{IPP_JSTATE_HELD, 0, "", "job-hold-until-specified"}, JobOutcome::UnderWay},
        {{IPP_JSTATE_PROCESSING, 0, "Sending data", ""}, JobOutcome::UnderWay},
        {{IPP_JSTATE_STOPPED, 0, "Paused", ""}, JobOutcome::UnderWay},
        {{IPP_JSTATE_COMPLETED, 0, "", "job-completed-successfully"}, JobOutcome::Printed},
        {{IPP_JSTATE_COMPLETED, 2, "Ready", ""}, JobOutcome::Printed},
        {{IPP_JSTATE_COMPLETED, 0, "Unable to add document to print job.", ""}, JobOutcome::Failed},
        {{IPP_JSTATE_ABORTED, 0, "", "aborted-by-system"}, JobOutcome::Failed},
        {{IPP_JSTATE_CANCELED, 3, "", "job-canceled-by-user"}, JobOutcome::Failed},
    };
    for (const Case &c : cases)
        EXPECT_EQ(judge(c.status), c.outcome) << c.status.state << " " << c.status.printerMessage;
    EXPECT_EQ(failureMessage("Laser", 12,
                             {IPP_JSTATE_COMPLETED, 0, "Unable to add document to print job.", ""}),
              "Printing on the queue Laser failed (job 12 completed): Unable to add document to "
              "print job.");
    EXPECT_EQ(failureMessage("Q", 3, {IPP_JSTATE_ABORTED, 0, "", "aborted-by-system"}),
              "Printing on the queue Q failed (job 3 aborted): aborted-by-system");
    EXPECT_EQ(failureMessage("Q", 4, {IPP_JSTATE_CANCELED, 0, "", ""}),
              "Printing on the queue Q failed (job 4 cancelled): no reason given");
}

namespace {

// The scheduler's answers in turn, on a clock that moves only when paused.
struct ScriptedWatch : JobWatch {
    explicit ScriptedWatch(std::deque<std::optional<JobStatus>> answers)
        : answers(std::move(answers)) {}
    std::optional<JobStatus> status(http_t *, int) override {
        ++asked;
        if (answers.empty())
            return JobStatus{IPP_JSTATE_PROCESSING, 0, "", ""};
        auto next = answers.front();
        answers.pop_front();
        return next;
    }
    std::chrono::steady_clock::time_point now() override { return clock; }
    void pause(std::chrono::milliseconds length) override {
        EXPECT_GT(length.count(), 0);
        clock += length;
        waited += length;
    }
    std::deque<std::optional<JobStatus>> answers;
    std::chrono::steady_clock::time_point clock{};
    std::chrono::milliseconds waited{0};
    int asked = 0;
    ScopedOverride<JobWatch> use{*this};
};

std::string followed(ScriptedWatch &) {
    try {
        followJob(nullptr, "Q", 7);
    } catch (const EPrinter &e) {
        return e.message();
    }
    return "";
}

} // namespace

TEST(JobFollowing, StopsAtTheEndOrAtTheLimit) {
    const JobStatus pending{IPP_JSTATE_PENDING, 0, "", ""};
    const JobStatus processing{IPP_JSTATE_PROCESSING, 0, "", ""};
    {
        ScriptedWatch watch({pending, processing, JobStatus{IPP_JSTATE_COMPLETED, 1, "", ""}});
        EXPECT_EQ(followed(watch), "");
        EXPECT_EQ(watch.asked, 3);
    }
    {
        ScriptedWatch watch({pending, JobStatus{IPP_JSTATE_ABORTED, 0, "Printer gone", ""}});
        EXPECT_EQ(followed(watch), "Printing on the queue Q failed (job 7 aborted): Printer gone");
    }
    {
        // Under way all along: queued after the limit, never later.
        ScriptedWatch watch({});
        EXPECT_EQ(followed(watch), "");
        EXPECT_EQ(watch.waited, FollowLimit);
        EXPECT_GT(watch.asked, 2);
    }
    {
        // Held until the limit, then its last answer counts: still queued.
        ScriptedWatch watch({JobStatus{IPP_JSTATE_HELD, 0, "", ""}});
        EXPECT_EQ(followed(watch), "");
    }
    {
        // The scheduler stops telling: counted as queued at once.
        ScriptedWatch watch({pending, std::nullopt});
        EXPECT_EQ(followed(watch), "");
        EXPECT_EQ(watch.asked, 2);
    }
}
