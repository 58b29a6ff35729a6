// What the page tests share: their fixtures' folder, reading a file whole,
// and running the PDF tools (poppler's pdftotext, pdfinfo, pdftoppm, ...).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace quorin::pagetest {

inline const std::string kFixtures = QUORIN_SOURCE_DIR "/tests/pages/fixtures/";

inline std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The standard output of a shell command (and its standard error too when
// `withErrors`); fails the test when the command fails.
inline std::string run(const std::string &command, bool withErrors = false) {
    std::string out;
    FILE *pipe = ::popen((withErrors ? command + " 2>&1" : command).c_str(), "r");
    if (!pipe) {
        ADD_FAILURE() << "cannot run " << command;
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    EXPECT_EQ(::pclose(pipe), 0) << command << (withErrors ? "\n" + out : std::string());
    return out;
}

} // namespace quorin::pagetest
