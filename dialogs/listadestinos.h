// ListaDestinos: building the destination list of the print options dialog.
//
// A destination pair is a display text at index i of the display list
// (ComboBox1) and a device name at index i of the device list (ComboBox2).
// The display list ends with "VISUALIZAR" (viewing on screen), which has no
// device name, so after a complete build the device list holds one entry
// fewer. The printer copy list (the hidden ListBox1) holds the system's
// printer list while the pairs are built from it.
//
// FormShow runs the three phases at fixed points of its steps; one object
// lives for one run of FormShow and carries the source flag between them:
//
//   Phase1()  clears the display and device lists; when a regular file
//             "C:\Printers.txt" exists (a folder, a FIFO or a device of that
//             name counts as absent), sets the source flag and
//             loads the display list, then the device list, from it (the file
//             is read twice, whole each time).
//   Phase2()  (FormShow calls it only when FromFile() is false) clears the
//             display and device lists; replaces the printer copy list by
//             the system list (TPrinter::instance().Printers()); selects
//             the default printer in it (PrinterIndex(): may throw, and the
//             display and device lists then stay empty); then adds the pairs
//             of the copy (AddPairs).
//   Phase3()  appends "VISUALIZAR" to the display list only.
//
// Pairs of a list of entries (AddPairs): for each entry e of the list, in
// its order, e is appended to the display list and DeviceName(e) to the
// device list, whatever the text (a printer list of any origin). The entries
// are counted in 16 bits: the loop runs from 0 up to Count() - 1 taken as a
// signed 16-bit value, so a list of more than 32,768 entries wraps that bound.
//
// Nothing here catches: a failure ends FormShow where it came.
//
// Loading a list from the file (LoadFromFile):
//   - the file is opened through the file layer, allowing others to read it
//     but not write it; when it cannot be opened: EFOpenError "Cannot open
//     file C:\Printers.txt" (the name as given); a read failure is the I/O
//     error of its errno (EInOutError);
//   - a file larger than FileSizeMax (1 MB: tens of thousands of
//     destinations, more than any site keeps) is not loaded: EReadError
//     "Cannot load C:\Printers.txt: it is larger than 1 MB"; reading stops
//     there, so nothing grows without bound;
//   - the whole content is read, then the list is cleared and one entry is
//     added per line (SplitLines): a UTF-8 byte-order mark at the very start
//     (a file saved as UTF-8 by Notepad) is no part of the first line, so its
//     entry reaches its port; a line ends at CR, LF or CR LF; a NUL byte
//     ends the text; bytes are kept as they are (nothing trimmed, empty lines
//     give empty entries); a last line without a break is an entry; a break
//     at the very end adds no empty entry; an empty file gives no entry.
//
// Device name of a system entry (DeviceName):
//   p = PosicaoTexto(e, " on ") (0 when there is none, with that function's
//   own search bound); d = at most 50 characters of e from position p + 4
//   (1-based; empty past the end); every ':' removed.
//     "Laser on LPT1:"           -> "LPT1"
//     "Fax on desk on LPT1:"     -> "desk on LPT1"
//     "Arquivo on C:\saida.prn"  -> "C\saida.prn"
//     "HP LaserJet 4"            -> "LaserJet 4"   (no " on ": from the 4th)
//     "QUEUE on \\localhost\QUEUE" -> "\\localhost\QUEUE"
#pragma once

#include "platform/cups/printer.h"
#include "platform/widgets/stringslist.h"
#include "shared/confimpressao.h"

#include <string>
#include <string_view>
#include <vector>

namespace quorin {

class ListaDestinos {
public:
    static constexpr const char *PrinterListFile = "C:\\Printers.txt";
    static constexpr const char *Preview = Visualizar;
    // At most this many characters of an entry make its device name; the
    // printer object's entries are built to come through it (one rule).
    static constexpr std::size_t DeviceNameMax = TPrinter::PortTextMax;
    static constexpr std::size_t FileSizeMax = 1024 * 1024;

    ListaDestinos(StringsList &display, StringsList &devices, StringsList &printerCopy);

    void Phase1();
    void Phase2();
    void Phase3();
    // The source flag: Phase1 loaded the lists from the printer list file.
    bool FromFile() const { return m_fromFile; }

    static std::string DeviceName(std::string_view entry);
    static constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";
    static void AddPairs(const StringsList &entries, StringsList &display, StringsList &devices);
    static std::vector<std::string> SplitLines(std::string_view content);
    static void LoadFromFile(StringsList &list, std::string_view winName);

private:
    StringsList &m_display;
    StringsList &m_devices;
    StringsList &m_printerCopy;
    bool m_fromFile = false;
};

} // namespace quorin
