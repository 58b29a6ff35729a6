// The one test entry: gives the tests a home of their own, creates the
// application object the tests of this executable need (none of the logic
// tests need windows), then runs GoogleTest.
#include <gtest/gtest.h>

#ifdef QUORIN_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Nothing of the user running the tests reaches them, and nothing they write
// lands in the user's files: HOME (so ~/.cups/lpoptions, ~/.cups/client.conf,
// the program's own settings), the XDG folders and the CUPS user are the
// tests' own, and the user's default printer choice (LPDEST, PRINTER) is
// dropped. The folder goes when the tests end. False (with the reason on
// standard error) when the folder cannot be made.
class PrivateHome {
public:
    bool make() {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorin-test-home-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::fprintf(stderr, "cannot make a private home from %s: %s\n", pattern.c_str(),
                         std::strerror(errno));
            return false;
        }
        m_root = pattern;
        const struct {
            const char *variable, *folder;
        } places[] = {
            {"XDG_CONFIG_HOME", "/.config"}, {"XDG_DATA_HOME", "/.local/share"},
            {"XDG_CACHE_HOME", "/.cache"},   {"XDG_STATE_HOME", "/.local/state"},
            {"XDG_RUNTIME_DIR", "/run"},
        };
        ::setenv("HOME", m_root.c_str(), 1);
        for (const auto &p : places) {
            const std::string path = m_root + p.folder;
            std::error_code error;
            std::filesystem::create_directories(path, error);
            ::chmod(path.c_str(), 0700);
            ::setenv(p.variable, path.c_str(), 1);
        }
        const passwd *user = ::getpwuid(::geteuid());
        ::setenv("CUPS_USER", user ? user->pw_name : std::to_string(::geteuid()).c_str(), 1);
        ::unsetenv("LPDEST");
        ::unsetenv("PRINTER");
        m_owner = ::getpid();
        return true;
    }
    ~PrivateHome() {
        // A test's child that ends through exit() must not take the folder
        // from under its parent.
        if (!m_root.empty() && ::getpid() == m_owner) {
            std::error_code error;
            std::filesystem::remove_all(m_root, error);
        }
    }

private:
    std::string m_root;
    pid_t m_owner = 0;
};

} // namespace

int main(int argc, char **argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the cases (ctest finding them) needs no application object,
    // and so no display.
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    PrivateHome home;
    if (!home.make())
        return 1;
    int result = 0;
    {
        TestApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
