// The suite's text utilities. Texts are 8-bit strings, compared by their byte
// codes only (no letter-case or locale rules); positions are 1-based.
//
// RemoveCaractere(text, c): text without any occurrence of c.
//
// PosicaoTexto(searched, sought): the 1-based position of the first occurrence
// of sought in searched, trying the start positions 1 to n - m only (n and m
// the two lengths): an occurrence that ends with the last character of the
// searched text is never found, and n <= m gives 0. Other programs of the
// suite rely on that bound, so it stays.
//
//   PosicaoTexto("Laser on LPT1:", " on ") == 6
//   PosicaoTexto("Laser on ", " on ")      == 0
//   PosicaoTexto("abc", "")                == 1
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorin {

std::string RemoveCaractere(std::string_view text, char c);
std::int32_t PosicaoTexto(std::string_view searched, std::string_view sought);

} // namespace quorin
