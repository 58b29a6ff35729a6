// quorin --render REPORT OUT.pdf [--charset NAME] [--media NAME]
// [--forms-per-sheet N]: writes the
// pages that a page printer gets for a report, without a display.
//
// The arguments are read in order up to a lone "--" (what follows is an
// operand). When one of them is "--render", the program renders and exits
// instead of running its job; --help and --version are still answered first
// (commandline.h). Then:
//   REPORT, OUT.pdf   the first two operands; OUT.pdf "-" is standard output
//   --charset NAME    the character set of the bytes 0x80-0xFF, as
//                     pages::charsetByName() takes it (windows-1252, cp437,
//                     cp850, cp860); windows-1252 by default
//   --media NAME      the page size, a name pages::mediaSize() knows (a PWG
//                     name such as iso_a4_210x297mm, or A4, Letter, ...); A4
//                     by default
//   --forms-per-sheet N   at most N short forms (labels) one under another
//                     on a sheet (reportdocument.h); 1: each on its own
//                     sheet; 0, the default: as many as fit
// All also as --charset=NAME, --media=NAME, --forms-per-sheet=N. The pages are written as PDF
// straight from their layout: no display, no platform plugin.
//
// Exit codes and messages on standard error, as GNU tools give them:
//   0  OUT.pdf written
//   1  "quorin: REPORT: No such file or directory" (any error opening or
//      reading REPORT, with the system's text), "quorin: OUT.pdf: REASON"
//      (writing it), "quorin: invalid character set 'X'", "quorin: invalid
//      media 'X'", "quorin: missing operand after '--render'", "quorin: extra
//      operand 'X'", "quorin: option '--media' requires an argument",
//      "quorin: unrecognized option 'X'" (the usage errors followed by "Try
//      'quorin --help' for more information."), or the message of any other
//      failure (a font file that cannot be loaded); "quorin: 'R' and 'O' are
//      the same file" when OUT.pdf is REPORT under any name or link (standard
//      output too), "quorin: REPORT: File cut short while it was read" when
//      another program shortens REPORT while it is read.
//
// REPORT is read whole through the file layer (platform/fs/inputfile.h), as
// the viewer reads it: shared with other readers, refused to a program
// writing it, never mapped, never written. OUT.pdf, a file, is written under
// a temporary name in its folder and renamed into place once whole: on any
// failure the name is left as it was (missing, or the old file). Standard
// output, a device (/dev/full) or a pipe is written straight.
#pragma once

#include <optional>

namespace quorin {

// Whether the arguments ask for --render.
bool asksForRender(int argc, const char *const *argv);

// Renders as the arguments ask and returns the exit code; none when they do
// not ask for --render. `argc` and `argv` are those of main (the
// QCoreApplication takes them).
std::optional<int> runRenderCommand(int &argc, char **argv);

} // namespace quorin
