// The suite's common settings: the chosen destination and the number of
// copies. One process-wide instance, ConfGeral, zero at start, never loaded
// or saved; fields are read and assigned directly.
//
//   NomeImpressora   display text of the destination chosen in the print
//                    options dialog ("VISUALIZAR" for viewing)
//   PortaImpressora  device or file the report is copied to ("LPT1", a
//                    shared-printer path, a file name)
//   QtdCopias        count stored by the copies dialog; 0 until confirmed
#pragma once

#include <cstdint>
#include <string>

namespace quorin {

struct TConfGeral {
    std::string NomeImpressora;
    std::string PortaImpressora;
    std::int32_t QtdCopias = 0;
};

extern TConfGeral ConfGeral;

} // namespace quorin
