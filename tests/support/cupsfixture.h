// Test helpers for printing: a private CUPS scheduler and a raw listener.
//
//   quorin::test::RawListener printer;               // 127.0.0.1:<free port>
//   quorin::test::PrivateCupsd cups;                 // started, env pointed at it
//   ASSERT_TRUE(cups.started()) << cups.error();
//   cups.addRawQueue("Q", printer.uri());
//   cups.setDefault("Q");
//   ... print to \\localhost\Q ...
//   EXPECT_EQ(printer.waitForJob(), "A\r\nB\r\n");
//
// PrivateCupsd runs tests/support/private-cupsd (see there) in a temporary
// folder of its own: cupsd in the foreground with its own configuration,
// spool and logs, listening on DIR/cups.sock and on 127.0.0.1 only. While it
// lives, the process's CUPS_SERVER is the socket and IPP_PORT its TCP port
// (libcups is told to read them again), LPDEST and PRINTER are unset and
// HOME is DIR/home (userHome(): libcups reads the user's lpoptions there,
// never those of the user running the tests); all five are restored and the
// scheduler stopped when it goes away. Needs root
// (or a cupsd that can run as the caller); started() says whether it runs
// and error() why not.
//
// startDriverless() plays a driverless (IPP Everywhere) printer with
// ippeveprinter on the loopback addresses (with a private D-Bus system bus);
// waitForDocument() waits for a document it kept.
//
// RawListener accepts connections on 127.0.0.1 (what a socket:// queue's
// backend opens) and keeps each connection's bytes as one job, complete
// when the sender closes; listenOnLoopback() is its listening socket, for
// other servers of the tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorin::test {

// A TCP socket listening on 127.0.0.1 at a port the system picks, its
// number put in `port`; -1 when none can be made.
int listenOnLoopback(int &port);

class RawListener {
public:
    RawListener();
    ~RawListener();
    RawListener(const RawListener &) = delete;
    RawListener &operator=(const RawListener &) = delete;

    int port() const { return m_port; }
    std::string uri() const; // socket://127.0.0.1:PORT

    // The bytes of the next complete job (in arrival order), or nullopt
    // when none has come within `timeout`.
    std::optional<std::string>
    waitForJob(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Jobs completed so far and not yet taken.
    std::size_t pendingJobs();

private:
    void run();

    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<std::string> m_jobs;
};

// The path of the first file in `folder` whose name ends in `suffix`, once
// one is there and its size has not changed between two looks; nullopt
// when none has come within `timeout`.
std::optional<std::string>
waitForDocument(const std::string &folder, const std::string &suffix,
                std::chrono::milliseconds timeout = std::chrono::seconds(60));

class PrivateCupsd {
public:
    // `wantsLogin`: every job needs a user name and password (Basic).
    explicit PrivateCupsd(bool wantsLogin = false);
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd &) = delete;
    PrivateCupsd &operator=(const PrivateCupsd &) = delete;

    bool started() const { return m_started; }
    const std::string &error() const { return m_error; }

    const std::string &folder() const { return m_dir; }
    // The HOME libcups sees while the scheduler lives; its .cups folder is
    // there.
    std::string userHome() const { return m_dir + "/home"; }
    std::string socketPath() const { return m_dir + "/cups.sock"; }
    int ippPort() const { return m_port; }

    // Each returns false (and sets error()) when the script fails.
    bool addRawQueue(const std::string &name, const std::string &uri);
    // A queue made with lpadmin -m MODEL ("everywhere",
    // "drv:///sample.drv/epson24.ppd", ...).
    bool addQueue(const std::string &name, const std::string &uri, const std::string &model);
    // A driverless printer (ippeveprinter) taking `formats`, which keeps the
    // documents it gets; stopped with the scheduler.
    struct Driverless {
        std::string uri;   // ipp://localhost:PORT/ipp/print
        std::string spool; // where its documents are kept
    };
    std::optional<Driverless> startDriverless(const std::string &name, const std::string &formats);
    bool setDefault(const std::string &name);
    // Stops the queue (its printer-state-message becomes `reason`), or makes
    // it refuse new jobs.
    bool disable(const std::string &name, const std::string &reason);
    bool reject(const std::string &name);
    // Makes the queues `members` the members of the class `name`.
    bool addClass(const std::string &name, const std::vector<std::string> &members);
    bool removeQueue(const std::string &name);
    // Stops the scheduler (the environment keeps pointing at its socket, so
    // libcups then finds no scheduler).
    void stop();

    // The script's path.
    static std::string script();
    // Runs the script with `args`; its standard output in `out`.
    static int runScript(const std::vector<std::string> &args, std::string *out = nullptr);

private:
    // Prints the scheduler's, the bus's and the driverless printers' logs
    // to standard error; the destructor does it when the test failed.
    void printLogs() const;

    bool m_started = false;
    bool m_stopped = false;
    std::string m_error;
    std::string m_dir;
    int m_port = 0;
    std::map<std::string, std::optional<std::string>> m_savedEnv;
};

} // namespace quorin::test
