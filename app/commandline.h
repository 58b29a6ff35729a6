// The command line: --help and --version, answered the way GNU programs
// answer them, before anything needs a display.
//
// The arguments are read in order, up to a lone "--" (what follows it is an
// operand, never an option). The first argument that is "--help" or
// "--version", or an abbreviation of one of them of at least three
// characters ("--h", "--vers"), decides:
//   --help     the usage text (helpText) on standard output, exit code 0;
//   --version  "quorin VERSION" and the copyright line (versionText) on
//              standard output, exit code 0.
// When writing that text fails (a full disk, a closed pipe), the program
// says "quorin: write error: REASON" on standard error and ends with 1.
// Every other argument is ignored and the program runs its job as usual;
// "--help=x" or "-h" count as other arguments.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace quorin {

enum class InformationOption { None, Help, Version };

// Which of the two options the arguments ask for (argv[0] is the program).
InformationOption informationOption(int argc, const char *const *argv);

std::string helpText();
std::string versionText();

// Writes the answer that the arguments ask for to `out` and returns the exit
// code; none when the program should go on with its job.
std::optional<int> answerInformationOption(int argc, const char *const *argv, std::FILE *out);

} // namespace quorin
