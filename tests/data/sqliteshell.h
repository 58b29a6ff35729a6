// SqliteShell: another program on the database file, the sqlite3 shell,
// given statements one batch at a time while it keeps running (so it can
// hold a transaction open between batches).
//
//   test::SqliteShell shell(temp.morvelPath(), temp.path("shell.out"));
//   shell.run("BEGIN EXCLUSIVE;");  // returns once the shell has done it
//   ...
//   shell.run("COMMIT;");
//
// run() waits, with a deadline, until the shell has printed a mark after
// the batch, and fails the test when it does not, or when the batch wrote
// an error. The shell is told to quit and waited for when it goes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace quorin::test {

class SqliteShell {
public:
    SqliteShell(const std::string &file, std::string output) : m_output(std::move(output)) {
        const std::string command =
            "exec sqlite3 -batch -bail '" + file + "' > '" + m_output + "' 2>&1";
        m_pipe = ::popen(command.c_str(), "w");
        EXPECT_NE(m_pipe, nullptr) << command;
    }
    ~SqliteShell() {
        if (!m_pipe)
            return;
        std::fputs(".quit\n", m_pipe);
        ::pclose(m_pipe);
    }
    SqliteShell(const SqliteShell &) = delete;
    SqliteShell &operator=(const SqliteShell &) = delete;

    // Runs `sql` in the shell and waits until it is done.
    void run(const std::string &sql) {
        ASSERT_NE(m_pipe, nullptr);
        const std::string mark = "@@done " + std::to_string(++m_batches);
        std::fputs((sql + "\n.print '" + mark + "'\n").c_str(), m_pipe);
        std::fflush(m_pipe);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        std::string text;
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(m_output);
            text.assign(std::istreambuf_iterator<char>(in), {});
            if (text.find(mark) != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_NE(text.find(mark), std::string::npos) << "the shell did not finish: " << sql << "\n"
                                                      << text;
        EXPECT_EQ(text.find("rror"), std::string::npos) << text;
    }

private:
    std::FILE *m_pipe = nullptr;
    std::string m_output;
    int m_batches = 0;
};

} // namespace quorin::test
