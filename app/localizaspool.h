// LocalizaSpool: finds the spool file to print.
//
// The spool directory is "C:\", or "C:\RODEDOROD\" when that directory
// exists, or the first line of the pointer file "C:\QuoRin.txt" when that file
// exists. The process enters it (for the rest of the run) and the last
// Tmp*.IMP name there, in case-blind alphabetical order, is returned bare, or
// none when there is no such file.
//
// While it works, a file list "FL1" sits on the owner form, showing the
// directory the program was started in with the mask "*.*". When entering the
// spool directory fails, the list stays there (the form shows it after the
// error box); otherwise it is removed again.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace quorin {

std::optional<std::string> LocalizaSpool(QWidget *owner);

} // namespace quorin
