// The suite's print settings, as the print options dialog writes them on OK
// and reads them when it is shown. One process-wide instance, ConfImpressao,
// zero at start, never loaded or saved.
//
// Codes are one capital letter of the option's caption, 0 meaning not chosen:
//   CodCompressao     SI (15) "Compactada", DC2 (18) "Normal"; empty = none
//   ModoImpressao     'G' "Grafico", 'T' "Texto"
//   DestinoImpressao  'I' printer, 'V' "VISUALIZAR"
//   Orientacao        'R' "Retrato", 'P' "Paisagem"
//   LinhasPagina      lines per page, 0 = not set (the dialog shows 66)
//
// BufferLinhas is a fixed table of 1,500,000 line texts kept for the suite's
// report writers. It costs nothing at start: every entry is a null TextRef,
// so the whole record is one zero-filled block (the texts here are TextRefs
// too, for that reason) that the process never touches until an entry is
// assigned. Every entry is released at exit.
#pragma once

#include "shared/textref.h"

#include <cstdint>

namespace quorin {

// The destination list's entry for viewing on screen ('V'): recognised by its
// text, byte for byte, wherever it stands in the list.
inline constexpr const char *Visualizar = "VISUALIZAR";

inline constexpr char SI = '\x0F';
inline constexpr char DC2 = '\x12';
inline constexpr std::size_t BufferLinhasSize = 1500000;

struct TConfImpressao {
    TextTable<BufferLinhasSize> BufferLinhas;
    TextRef CodCompressao;
    char ModoImpressao = 0;
    char DestinoImpressao = 0;
    char Orientacao = 0;
    std::int32_t LinhasPagina = 0;
};

extern constinit TConfImpressao ConfImpressao;

} // namespace quorin
