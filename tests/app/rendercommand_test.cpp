// quorin --render in-process, where a second program shortens the report
// while it is read: the render fails, the report is not touched by it and no
// PDF, whole or half, is left under the output's name.
#include "app/rendercommand.h"
#include "platform/fs/os.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace quorin;

namespace {

std::string contents(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void put(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> names(const std::string &folder) {
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Reads as the system does, and cuts the file `path` down to `keep` bytes
// after the first read of it, as another program truncating it would.
class TruncatingOs : public fs::Os {
public:
    TruncatingOs(std::string path, off_t keep) : m_path(std::move(path)), m_keep(keep) {}
    ssize_t read(int fd, void *buffer, std::size_t size) override {
        const ssize_t n = fs::Os::read(fd, buffer, size);
        if (!m_done && n > 0) {
            m_done = true;
            EXPECT_EQ(0, ::truncate(m_path.c_str(), m_keep));
        }
        return n;
    }

private:
    std::string m_path;
    off_t m_keep;
    bool m_done = false;
};

// Runs the command with `args`; its standard error in `error`.
int render(std::vector<std::string> args, std::string &error) {
    args.insert(args.begin(), {"quorin", "--render"});
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    std::fflush(stderr);
    char name[] = "/tmp/quorin-render-stderr.XXXXXX";
    const int capture = ::mkstemp(name);
    ::unlink(name);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(capture, STDERR_FILENO);
    std::optional<int> code;
    try {
        code = runRenderCommand(parseCommandLine(argc, argv.data()), argv.data());
    } catch (const UsageError &e) {
        code = reportUsageError(e);
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    error.clear();
    char buffer[4096];
    ::lseek(capture, 0, SEEK_SET);
    for (ssize_t n; (n = ::read(capture, buffer, sizeof buffer)) > 0;)
        error.append(buffer, std::size_t(n));
    ::close(capture);
    return code.value_or(-1);
}

// A report of many lines, far longer than one read of the file layer.
std::string longReport() {
    std::string report = "\x1b@";
    for (int i = 0; i < 3000; ++i)
        report += "Linha " + std::to_string(i) + " do relatorio de vendas\r\n";
    return report;
}

} // namespace

TEST(RenderCommand, ReportCutShortWhileReadLeavesNoOutput) {
    // Table: with no output yet, and over a PDF of an earlier run.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "over an earlier PDF" : "no earlier PDF");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const std::string dir = folder.path().toStdString();
        const std::string report = dir + "/r.IMP", pdf = dir + "/r.pdf";
        put(report, longReport());
        if (earlier)
            put(pdf, "%PDF-1.4 earlier run\n");
        const std::vector<std::string> before = names(dir);

        TruncatingOs cutting(report, 1000);
        std::string error;
        int code;
        {
            ScopedOverride<fs::Os> use(cutting);
            code = render({report, pdf}, error);
        }
        EXPECT_EQ(1, code);
        EXPECT_EQ("quorin: " + report + ": File cut short while it was read\n", error);
        EXPECT_EQ(longReport().substr(0, 1000), contents(report)) << "the report was written";
        EXPECT_EQ(before, names(dir)) << "a file was left or removed";
        if (earlier) {
            EXPECT_EQ("%PDF-1.4 earlier run\n", contents(pdf));
        }
    }
}

TEST(RenderCommand, WholeReportReplacesAnEarlierPdf) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    const std::string report = dir + "/r.IMP", pdf = dir + "/r.pdf";
    put(report, longReport());
    put(pdf, "%PDF-1.4 earlier run\n");
    std::string error;
    EXPECT_EQ(0, render({report, pdf}, error));
    EXPECT_EQ("", error);
    const std::string written = contents(pdf);
    EXPECT_EQ("%PDF-", written.substr(0, 5));
    EXPECT_NE(std::string::npos, written.rfind("%%EOF"));
    EXPECT_EQ((std::vector<std::string>{"r.IMP", "r.pdf"}), names(dir));
    EXPECT_EQ(longReport(), contents(report));
}
