// ReportPrinter: the report viewer's Print…, the way the program's job
// prints a report (spooljob.h), for the report the viewer shows.
//
//   1. the print options dialog "Tipo de Impressão" without its option
//      groups, its destinations built as for the job (the printer list file
//      or the CUPS queues, dialogs/listadestinos.h); closed without OK, or
//      "VISUALIZAR" chosen (the report is on the screen already): nothing
//      more;
//   2. the copies dialog "Quantidade de Copias" (1 to 99); closed without
//      OK: nothing is printed;
//   3. the report copied to the chosen device ("LPT1" when it has no name)
//      that many times, each copy as CopiaSpool copies a spool file
//      (copiaspool.h): a port, a file, or a CUPS queue, which gets the bytes
//      or the pages as its rule says, with its own options (character set,
//      media). Each copy is a job of its own; a file destination holds one
//      copy at the end.
// A failure (EInOutError, EPrinter) stops there and is raised.
#pragma once

#include <string>

class QWidget;

namespace quorin {

class ReportPrinter {
public:
    // `path`: the report's Linux path. `parent` is the viewer's window.
    static void print(QWidget *parent, const std::string &path);
};

} // namespace quorin
