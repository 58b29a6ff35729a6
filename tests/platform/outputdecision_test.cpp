// The facts of a queue as the scheduler answers for its printer description:
// a scheduler of the test's own that answers each request with the next
// answer of a script.
#include "platform/cups/cupserror.h"
#include "platform/cups/outputdecision.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

using namespace quorin::cups;

namespace {

// An HTTP server on 127.0.0.1 that answers the requests it gets, in order,
// with `answers` (each a whole response), and counts them.
class ScriptedServer {
public:
    explicit ScriptedServer(std::deque<std::string> answers) : m_answers(std::move(answers)) {
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(m_listenFd, 4) != 0 ||
            ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listenFd);
    }
    int port() const { return m_port; }
    int requests() const { return m_requests; }

private:
    // Waits for `fd` to be readable, looking at m_stop every 50 ms.
    bool readable(int fd) {
        while (!m_stop) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) > 0)
                return true;
        }
        return false;
    }
    void run() {
        while (readable(m_listenFd)) {
            const int conn = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                continue;
            std::string in;
            char buffer[4096];
            while (readable(conn)) {
                const ssize_t n = ::read(conn, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                in.append(buffer, static_cast<std::size_t>(n));
                // A GET has no body: a request ends with its blank line.
                for (auto end = in.find("\r\n\r\n"); end != std::string::npos;
                     end = in.find("\r\n\r\n")) {
                    in.erase(0, end + 4);
                    ++m_requests;
                    std::string answer = "HTTP/1.1 500 Internal Server Error\r\n"
                                         "Content-Length: 0\r\n\r\n";
                    if (!m_answers.empty()) {
                        answer = m_answers.front();
                        m_answers.pop_front();
                    }
                    (void)!::write(conn, answer.data(), answer.size());
                }
            }
            ::close(conn);
        }
    }

    int m_listenFd = -1;
    int m_port = 0;
    std::deque<std::string> m_answers;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::string answer(const std::string &status, const std::string &body = "") {
    return "HTTP/1.1 " + status +
           "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\n\r\n" + body;
}

const std::string driverless = "*PPD-Adobe: \"4.3\"\n"
                               "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n";

} // namespace

// A queue without a printer description is told by 404 Not Found; any other
// failure to read one is asked once more and then named, never taken for
// "no description" (a driverless queue would get the report's raw bytes).
TEST(QueueFacts, ThePrinterDescriptionAsTheSchedulerAnswers) {
    const std::string ok = answer("200 OK", driverless), missing = answer("404 Not Found"),
                      broken = answer("500 Internal Server Error"), empty = answer("200 OK");
    struct Case {
        const char *what;
        std::deque<std::string> answers;
        bool hasDescription;
        const char *error; // in the detail of the CupsError raised; null: none
        int requests;
    } cases[] = {
        {"a description", {ok}, true, nullptr, 1},
        {"none: a raw queue", {missing}, false, nullptr, 1},
        {"a failed read, then the description", {broken, ok}, true, nullptr, 2},
        {"an empty file, then the description", {empty, ok}, true, nullptr, 2},
        {"two failed reads",
         {broken, broken},
         false,
         "read the printer description /printers/Laser.ppd of",
         2},
        {"two empty files", {empty, empty}, false, "the description is empty", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.answers);
        ASSERT_NE(server.port(), 0);
        http_t *http = httpConnect2("127.0.0.1", server.port(), nullptr, AF_INET,
                                    HTTP_ENCRYPTION_NEVER, 1, 5000, nullptr);
        ASSERT_NE(http, nullptr);
        char name[] = "Laser";
        cups_dest_t dest{name, nullptr, 0, 0, nullptr};
        const JobPlace place{"localhost", "127.0.0.1:" + std::to_string(server.port()), "Laser", 0};
        try {
            const QueueFacts facts = localFacts(http, &dest, nullptr, place);
            EXPECT_EQ(c.error, nullptr) << "no error raised";
            EXPECT_EQ(facts.hasDescription, c.hasDescription);
            if (c.hasDescription) {
                EXPECT_EQ(facts.filters,
                          std::vector<std::string>{"application/vnd.cups-pdf application/pdf 0 -"});
            }
        } catch (const CupsError &e) {
            ASSERT_NE(c.error, nullptr) << e.message() << "\n" << e.detail();
            EXPECT_NE(e.detail().find(c.error), std::string::npos) << e.detail();
            EXPECT_NE(e.detail().find("Laser"), std::string::npos) << e.detail();
        }
        EXPECT_EQ(server.requests(), c.requests);
        httpClose(http);
    }
}
