// Windows-style name masks and case-blind name comparison.
//
// A mask matches a whole file name, letter case ignored:
//   *   any run of characters, including none
//   ?   exactly one character
//   any other character stands for itself.
// As on Windows, a mask ending in ".*" also matches a name without any dot
// ("*.*" matches every name, "Tmp*.*" matches "Tmp1"). Short 8.3 aliases do
// not exist here, so they are never matched.
//
// Names are byte strings. A character is one UTF-8 sequence when the name is
// valid UTF-8 there, else one byte; letters are compared after Unicode simple
// case folding (ASCII names take a byte-only fast path).
//
//   matchesMask("tmp001.imp", "Tmp*.IMP") -> true
//   matchesMask("Tmp.IMP",    "Tmp*.IMP") -> true      (* may be empty)
//   matchesMask("Tmp1.IMPX",  "Tmp*.IMP") -> false
//   matchesMask("Tmp1.TXT",   "Tmp?.*")   -> true
#pragma once

#include <string_view>

namespace quorin::fs {

bool matchesMask(std::string_view name, std::string_view mask);

// True when a and b differ at most in letter case.
bool caseBlindEqual(std::string_view a, std::string_view b);

// True when the text holds a wildcard character (* or ?).
bool hasWildcard(std::string_view text);

} // namespace quorin::fs
