// quorin --render REPORT OUT.pdf [--charset NAME] [--media NAME]: writes the
// pages that a page printer gets for a report, without a display.
//
// The command line (commandline.h) gives:
//   REPORT, OUT.pdf   the two operands; OUT.pdf "-" is standard output
//   --charset NAME    the character set of the bytes 0x80-0xFF
//                     (windows-1252, the default, cp437, cp850, cp860)
//   --media NAME      the page size, a name pages::mediaSize() knows (a PWG
//                     name such as iso_a4_210x297mm, or A4, Letter, ...); A4
//                     by default
//   --pins N          the printer the report was written for: 9 or 24 pins
//                     (its units, platform/pages/escpinterpreter.h); 24 by
//                     default
// The pages are written as PDF straight from their layout: no display, no
// platform plugin.
//
// Exit codes and messages on standard error, as GNU tools give them:
//   0  OUT.pdf written
//   1  "quorin: REPORT: No such file or directory" (any error opening or
//      reading REPORT, with the system's text), "quorin: OUT.pdf: REASON"
//      (writing it), or the message of any other failure (a font file that
//      cannot be loaded); the usage errors are the command line's.
// On a failure OUT.pdf may be left incomplete.
#pragma once

#include "app/commandline.h"

namespace quorin {

// Renders as the command line (mode Render) asks and returns the exit code.
// `argv` is main's (the QCoreApplication takes its program name).
int runRenderCommand(const CommandLine &line, char **argv);

} // namespace quorin
