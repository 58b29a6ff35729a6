// The facts of a queue as the scheduler answers for its printer description:
// a scheduler of the test's own that answers each request with the next
// answer of a script.
#include "platform/cups/cupserror.h"
#include "platform/cups/outputdecision.h"
#include "tests/support/cupsfixture.h"

#include <cups/cups.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <deque>
#include <thread>

using namespace quorin::cups;

namespace {

// One answer of a scripted server: an HTTP status and body, or, when
// `ippStatus` is set, an IPP response of that status (to the request's id)
// with no attributes but the two every response has.
struct Answer {
    std::string status;
    std::string body = {};
    int ippStatus = -1;

    std::string toRequest(const std::string &request) const {
        std::string content = body, type = "text/plain";
        if (ippStatus >= 0) {
            type = "application/ipp";
            auto attribute = [](char tag, const std::string &name, const std::string &value) {
                std::string a(1, tag);
                a += char(name.size() >> 8), a += char(name.size() & 0xff), a += name;
                a += char(value.size() >> 8), a += char(value.size() & 0xff), a += value;
                return a;
            };
            content = std::string("\x02\x00", 2);
            content += char(ippStatus >> 8), content += char(ippStatus & 0xff);
            content += request.size() >= 8 ? request.substr(4, 4) : std::string(4, '\0');
            content += '\x01'; // operation-attributes-tag
            content += attribute('\x47', "attributes-charset", "utf-8");
            content += attribute('\x48', "attributes-natural-language", "en");
            content += '\x03'; // end-of-attributes-tag
        }
        return "HTTP/1.1 " + status + "\r\nContent-Type: " + type +
               "\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n" + content;
    }
};

// An HTTP server on 127.0.0.1 that answers the requests it gets, in order,
// with `answers` (500 Internal Server Error once they are used up), and
// counts them.
class ScriptedServer {
public:
    explicit ScriptedServer(std::deque<Answer> answers) : m_answers(std::move(answers)) {
        m_listenFd = quorin::test::listenOnLoopback(m_port);
        if (m_listenFd >= 0)
            m_thread = std::thread([this] { run(); });
    }
    ~ScriptedServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listenFd >= 0)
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
            bool continued = false;
            while (readable(conn)) {
                const ssize_t n = ::read(conn, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                in.append(buffer, static_cast<std::size_t>(n));
                for (auto end = in.find("\r\n\r\n"); end != std::string::npos;
                     end = in.find("\r\n\r\n")) {
                    const std::string head = lowered(in.substr(0, end));
                    const auto length = head.find("content-length:");
                    const std::size_t bodySize =
                        length == std::string::npos ? 0 : std::stoul(head.substr(length + 15));
                    if (in.size() < end + 4 + bodySize) {
                        if (!continued && head.find("expect: 100-continue") != std::string::npos) {
                            const std::string go = "HTTP/1.1 100 Continue\r\n\r\n";
                            (void)!::write(conn, go.data(), go.size());
                            continued = true;
                        }
                        break; // the body is still coming
                    }
                    const std::string body = in.substr(end + 4, bodySize);
                    in.erase(0, end + 4 + bodySize);
                    continued = false;
                    ++m_requests;
                    Answer next{"500 Internal Server Error"};
                    if (!m_answers.empty()) {
                        next = m_answers.front();
                        m_answers.pop_front();
                    }
                    const std::string answer = next.toRequest(body);
                    (void)!::write(conn, answer.data(), answer.size());
                }
            }
            ::close(conn);
        }
    }

    static std::string lowered(std::string text) {
        for (char &c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    int m_listenFd = -1;
    int m_port = 0;
    std::deque<Answer> m_answers;
    std::atomic<int> m_requests{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

const std::string driverless = "*PPD-Adobe: \"4.3\"\n"
                               "*cupsFilter2: \"application/vnd.cups-pdf application/pdf 0 -\"\n";

} // namespace

// A queue without a printer description is told by 404 Not Found; any other
// failure to read one is asked once more and then named, never taken for
// "no description" (a driverless queue would get the report's raw bytes).
TEST(QueueFacts, ThePrinterDescriptionAsTheSchedulerAnswers) {
    const Answer ok{"200 OK", driverless}, missing{"404 Not Found"},
        broken{"500 Internal Server Error"}, empty{"200 OK"};
    struct Case {
        const char *what;
        std::deque<Answer> answers;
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

// A class is judged by its members: when the scheduler does not tell them,
// the job is refused with the scheduler's words, not judged as a queue
// without a description (which would get the report's raw bytes).
TEST(QueueFacts, AClassWhoseMembersAreNotToldIsNamed) {
    ScriptedServer server({{"200 OK", "", 0x0500}, {"404 Not Found"}});
    ASSERT_NE(server.port(), 0);
    http_t *http = httpConnect2("127.0.0.1", server.port(), nullptr, AF_INET, HTTP_ENCRYPTION_NEVER,
                                1, 5000, nullptr);
    ASSERT_NE(http, nullptr);
    char name[] = "Office", typeName[] = "printer-type", classType[] = "1";
    cups_option_t type{typeName, classType};
    cups_dest_t dest{name, nullptr, 0, 1, &type};
    const JobPlace place{"localhost", "127.0.0.1:" + std::to_string(server.port()), "Office", 0};
    try {
        const QueueOutput output = decideOutput(http, &dest, nullptr, place);
        ADD_FAILURE() << "judged " << (output == QueueOutput::Raw ? "raw" : "pages");
    } catch (const CupsError &e) {
        EXPECT_NE(e.detail().find("ask for the members of the queue Office"), std::string::npos)
            << e.detail();
        EXPECT_NE(e.detail().find("server-error-internal-error"), std::string::npos) << e.detail();
    }
    EXPECT_EQ(server.requests(), 1);
    httpClose(http);
}
