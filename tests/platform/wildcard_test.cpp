/*
 * Tests file mask matching and the case-blind comparison of names. Both fold letters beyond ASCII
 * and keep bytes that are not valid UTF-8 distinct from each other. The mask table covers
 * whole-name matching and the wildcards; the second test compares plain names, where no character
 * is a wildcard.
 */
#include "platform/fs/wildcard.h"

#include <gtest/gtest.h>

using quorin::fs::caseBlindEqual;
using quorin::fs::matchesMask;

namespace {

struct MaskCase {
    const char *name;
    const char *mask;
    bool matches;
};

// A mask must cover the name to its end: in "Tmp.IMP.IMP" the * has to take the first ".IMP" so
// that the last one meets the mask. The long run of a's has no c, so trying every split between
// the stars would take far too long.
TEST(Wildcard, MasksMatchWholeNamesCaseBlind) {
    const MaskCase cases[] = {
        {"Tmp0001.IMP", "Tmp*.IMP", true},
        {"tmp001.imp", "Tmp*.IMP", true},
        {"TMP002.IMP", "Tmp*.IMP", true},
        {"Tmp.IMP", "Tmp*.IMP", true}, // * may stand for nothing
        {"Tmp.IMP.IMP", "Tmp*.IMP", true},
        {"Tmp1.IMPX", "Tmp*.IMP", false}, // no 8.3 alias matching
        {"xTmp1.IMP", "Tmp*.IMP", false},
        {"Report.IMP", "Tmp*.IMP", false},
        {"Tmp1.TXT", "Tmp*.IMP", false},
        {"Tmp1.IM", "Tmp*.IMP", false},
        {"Tmp", "Tmp*.IMP", false},
        {"Tmp1.IMP", "Tmp?.IMP", true},
        {"Tmp12.IMP", "Tmp?.IMP", false},
        {"Tmp.IMP", "Tmp?.IMP", false},
        {"README", "*.*", true}, // "*.*" takes names without a dot
        {"a.b.c", "*.*", true},
        {"Tmp1", "Tmp*.*", true},
        {"Tmp1", "Tmp*.IMP", false},
        {"", "*", true},
        {"abc", "", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*c", false}, // no blow-up
        {"Tmpé.IMP", "TMPÉ.imp", true},                              // non-ASCII letters fold
        {"Tmpé.IMP", "Tmp?.IMP", true},                              // ? is one character
        {"Tmp\xff.IMP", "Tmp?.IMP", true},                           // a stray byte too
        {"Tmp\xff.IMP", "Tmp\xfe.IMP", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(matchesMask(c.name, c.mask), c.matches) << c.name << " ~ " << c.mask;
}

// Lengths must agree, and "\xff" and "\xfe" must not both turn into one replacement character and
// compare equal.
TEST(Wildcard, CaseBlindEquality) {
    EXPECT_TRUE(caseBlindEqual("RODEDOROD", "rodedorod"));
    EXPECT_TRUE(caseBlindEqual("Ação", "AÇÃO"));
    EXPECT_FALSE(caseBlindEqual("abc", "abcd"));
    EXPECT_FALSE(caseBlindEqual("a_c", "a-c"));
    EXPECT_FALSE(caseBlindEqual("\xff", "\xfe"));
}

} // namespace
