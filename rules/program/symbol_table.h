// The SymbolTable of the built-in language: the 881 runtime symbols that
// compiled bodies call by number. Symbol 0 ("setjmp3") has no function; 148
// symbols are runtime primitives, called through their typed adapters with
// the arguments their pointer masks convert; the other 732 are procedures,
// whose function is the adapter of the procedure's entry stub and whose
// mask is 0.
//
// A primitive that is not built yet is a placeholder: it aborts the
// running rules and says so under RUVEL_RULE_TRACE.
//
// Static, read-only data; any thread.
#pragma once

#include <cstdint>

#include "rules/program/procedure_table.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana {

inline constexpr std::uint32_t kSymbolCount = 881;
inline constexpr std::uint32_t kPrimitiveCount = 148;
inline constexpr std::uint32_t kProcedureSymbolCount = 732;
inline constexpr std::int32_t kNoProcedure = -1;

// Mask bit k: argument k is a region value turned into a pointer; bit 31:
// the answer is a pointer turned back into a region value.
inline constexpr std::uint32_t kMaskAnswersPointer = 0x80000000u;

struct SymbolTable {
    const char* const* names;        // kSymbolCount names
    const SymbolFunction* functions; // kSymbolCount functions (null for symbol 0)
    const std::uint32_t* masks;      // kSymbolCount masks, the start of the program image
};

const SymbolTable& symbol_table();

// The rule program image: the symbol masks, then the bytecode area
// (kBytecodeAreaSize bytes, none here).
inline constexpr std::uint32_t kProgramImageWords = kSymbolCount + kBytecodeAreaSize / 4;

// The arrays themselves, for the language record's static fields.
struct SymbolArrays {
    const char* names[kSymbolCount];
    SymbolFunction functions[kSymbolCount];
    std::uint32_t program_image[kProgramImageWords];
};
extern const SymbolArrays kSymbolArrays;

// The procedure number of symbol `symbol`, or kNoProcedure for symbol 0, a
// primitive or a number outside the table.
std::int32_t symbol_procedure(std::uint32_t symbol);

// True when symbol `symbol` is a primitive still standing in as a
// placeholder.
bool primitive_placeholder(std::uint32_t symbol);

// The stand-in of primitive `symbol`: what its row holds while it is not
// built (it aborts the rules, saying so when the trace is on). Null for
// symbol 0, a procedure symbol or a number outside the table. A test puts
// it in a replaced row to see a primitive as if it were missing.
SymbolFunction unbuilt_primitive_stand_in(std::uint32_t symbol);

}  // namespace lorvana
