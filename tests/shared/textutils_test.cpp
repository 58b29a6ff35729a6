#include "shared/textutils.h"

#include <gtest/gtest.h>

using namespace quorin;

struct PosCase {
    std::string searched, sought;
    int expected;
};

TEST(PosicaoTexto, SearchBoundAndMatches) {
    const PosCase cases[] = {
        {"Laser on LPT1:", " on ", 6},
        {"Fax on desk on LPT1:", " on ", 4}, // the lowest position wins
        {" on LPT1", " on ", 1},             // at the very start
        {"Laser on ", " on ", 0},            // only as the last m characters
        {"xx on ", " on ", 0},
        {"xx on y", " on ", 3}, // last tried position n - m
        {" on ", " on ", 0},    // equal texts
        {"on", " on ", 0},      // shorter than sought
        {"abc", "", 1},         // empty sought
        {"", "", 0},
        {"Laser ON LPT1", " on ", 0},      // letter case matters
        {"a\xE9on\xE9x", "\xE9on\xE9", 2}, // codes above 127 compared as bytes
        {std::string("a\0b\0c", 5), std::string("\0c", 2), 0},
        {std::string("a\0b\0cd", 6), std::string("\0c", 2), 4},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PosicaoTexto(c.searched, c.sought), c.expected)
            << "searched '" << c.searched << "' sought '" << c.sought << "'";
}

TEST(RemoveCaractere, RemovesOnlyThatExactCode) {
    struct Case {
        std::string text;
        char c;
        std::string expected;
    } const cases[] = {
        {"", ':', ""},
        {"LPT1", ':', "LPT1"},
        {":::", ':', ""},
        {"C:\\saida.prn", ':', "C\\saida.prn"},
        {"a\xE9"
         "b\xC9",
         '\xE9', "ab\xC9"},
        {"aAa", 'a', "A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RemoveCaractere(c.text, c.c), c.expected) << c.text;
}
