// Spool files for the copy benchmarks: what a printed report looks like.
//
//   writeReport("TmpBench.IMP", 10'000'000);
//
// Pages of 66 lines of 80 to 132 characters (a record number, then words and
// amounts in columns, padded with spaces), every line ended by CR LF, every
// page opened by a form feed; the same bytes for the same size on every run.
// As no line is a lone LF and no Ctrl-Z occurs, the raw copy of such a file
// is the file itself. Stops at the first line that reaches `bytes`; returns
// the size written, or exits the program when the file cannot be written.
#pragma once

#include <cstddef>
#include <string>

std::size_t writeReport(const std::string &path, std::size_t bytes);

// True when both files can be read and hold the same bytes.
bool sameBytes(const std::string &a, const std::string &b);
