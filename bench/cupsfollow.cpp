// A report printed to a raw queue and to a driverless queue of a private
// CUPS scheduler, beside lp of the same document on the same queue, in the
// same run: how long the job takes to its end, and how long the copy
// (which follows the job to that end before it returns) takes.
//
//   cupsfollow SPOOL-FILE RAW-QUEUE DRIVERLESS-QUEUE [ROUNDS]   (default 3)
//
// CUPS_SERVER and IPP_PORT point at the scheduler (cupsfollow.sh sets it up).
// For each queue, in rounds, each job alone:
//   CopiaSpool  CopiaSpool("\\localhost\QUEUE", spool), from the call until
//               it returns (the job created, sent and followed to its end,
//               or to the follow's limit) and until the scheduler says the
//               job completed (asked every 10 ms);
//   lp          lp -d QUEUE SPOOL-FILE, from the fork until lp exits and
//               until the job completed.
// The first round is not counted; each keeps its fastest time. Exit status 1
// when a job did not complete.
#include "app/core/copiaspool.h"

#include <cups/cups.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int lastJobId(const std::string &queue) {
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int id = 0;
    for (int i = 0; i < n; ++i)
        id = std::max(id, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return id;
}

int jobState(const std::string &queue, int id) {
    cups_job_t *jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    int state = 0;
    for (int i = 0; i < n; ++i)
        if (jobs[i].id == id)
            state = jobs[i].state;
    cupsFreeJobs(n, jobs);
    return state;
}

// Waits for job `id` to end; its final state, or 0 after a minute.
int waitForEnd(const std::string &queue, int id) {
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    while (Clock::now() < deadline) {
        const int state = jobState(queue, id);
        if (state >= IPP_JSTATE_CANCELED)
            return state;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

struct Times {
    double returns = 1e18; // the call or the program was done
    double ended = 1e18;   // the scheduler says the job completed
};

// The copy: until it returns, and until its job completed.
Times timeCopy(const std::string &queue, const std::string &spool) {
    const auto start = Clock::now();
    quorin::CopiaSpool("\\\\localhost\\" + queue, spool);
    Times t;
    t.returns = msSince(start);
    if (waitForEnd(queue, lastJobId(queue)) != IPP_JSTATE_COMPLETED)
        throw std::runtime_error("the copy's job did not complete");
    t.ended = msSince(start);
    return t;
}

// lp: from the fork until it exits, and until its job completed.
Times timeLp(const std::string &queue, const std::string &spool) {
    const int before = lastJobId(queue);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execlp("lp", "lp", "-d", queue.c_str(), spool.c_str(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("lp failed");
    Times t;
    t.returns = msSince(start);
    int id = lastJobId(queue);
    while (id == before) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        id = lastJobId(queue);
    }
    if (waitForEnd(queue, id) != IPP_JSTATE_COMPLETED)
        throw std::runtime_error("lp's job did not complete");
    t.ended = msSince(start);
    return t;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: cupsfollow SPOOL-FILE RAW-QUEUE DRIVERLESS-QUEUE [ROUNDS]\n");
        return 2;
    }
    const std::string spool = argv[1];
    const int rounds = argc == 5 ? std::max(2, std::atoi(argv[4])) : 3;
    std::printf("%-12s %-10s %12s %12s\n", "queue", "job", "returns", "job ended");
    try {
        for (const std::string &queue : {std::string(argv[2]), std::string(argv[3])}) {
            Times copy, lp;
            for (int round = 0; round < rounds; ++round) {
                const Times c = timeCopy(queue, spool);
                const Times l = timeLp(queue, spool);
                if (round > 0) {
                    copy = {std::min(copy.returns, c.returns), std::min(copy.ended, c.ended)};
                    lp = {std::min(lp.returns, l.returns), std::min(lp.ended, l.ended)};
                }
            }
            std::printf("%-12s %-10s %9.0f ms %9.0f ms\n", queue.c_str(), "CopiaSpool",
                        copy.returns, copy.ended);
            std::printf("%-12s %-10s %9.0f ms %9.0f ms\n", queue.c_str(), "lp", lp.returns,
                        lp.ended);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "cupsfollow: %s\n", e.what());
        return 1;
    }
    return 0;
}
