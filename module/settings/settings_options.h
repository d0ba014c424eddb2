// The options word: the three text options of the settings file, one bit
// each. The speech job builds the word from the settings record and the
// text preparation tests its bits.
#pragma once

#include <cstdint>

namespace lorvana {

using SettingsOptions = std::uint32_t;

// "FalaMelhorada": word fixes (punctuation, respellings, acronyms).
inline constexpr SettingsOptions kOptionFalaMelhorada = 1u << 0;
// "NumerosPorDigitos": long digit runs are read digit by digit.
inline constexpr SettingsOptions kOptionNumerosPorDigitos = 1u << 1;
// "SepararPalavras": words run together in camel case are split.
inline constexpr SettingsOptions kOptionSepararPalavras = 1u << 2;

}  // namespace lorvana
