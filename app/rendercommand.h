// quorin --render REPORT OUT.pdf [--charset NAME] [--media NAME] [--pins N]
// [--forms-per-sheet N]: writes the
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
//   --forms-per-sheet N   at most N short forms (labels) one under another
//                     on a sheet (reportdocument.h); 1: each on its own
//                     sheet; 0, the default: as many as fit
// The pages are written as PDF straight from their layout: no display, no
// platform plugin.
//
// Exit codes and messages on standard error, as GNU tools give them:
//   0  OUT.pdf written
//   1  "quorin: REPORT: No such file or directory" (any error opening or
//      reading REPORT, with the system's text), "quorin: OUT.pdf: REASON"
//      (writing it), "quorin: 'R' and 'O' are the same file" when OUT.pdf is
//      REPORT under any name or link (standard output too), "quorin: REPORT:
//      File cut short while it was read" when another program shortens
//      REPORT while it is read, or the message of any other failure (a font
//      file that cannot be loaded); the usage errors are the command line's.
//
// REPORT is read whole through the file layer (platform/fs/inputfile.h), as
// the viewer reads it: shared with other readers, refused to a program
// writing it, never mapped, never written. OUT.pdf, a file, is written under
// a temporary name in its folder and renamed into place once whole: on any
// failure the name is left as it was (missing, or the old file). Standard
// output, a device (/dev/full) or a pipe is written straight.
#pragma once

#include "app/commandline.h"

namespace quorin {

// Renders as the command line (mode Render) asks and returns the exit code.
// `argv` is main's (the QCoreApplication takes its program name).
int runRenderCommand(const CommandLine &line, char **argv);

} // namespace quorin
