// The rows of the built-in language's symbol table as compile-time data
// (name, procedure number, pointer mask), and the lookups by name that let
// rule bodies name a symbol instead of its number. A name that is not in
// the table, or names a primitive where a procedure is wanted (or the
// reverse), stops the compilation.
//
// Static, read-only data; any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rules/program/procedure_table.h"

namespace lorvana {

inline constexpr std::uint32_t kSymbolRowCount = 881;
inline constexpr std::int32_t kNotAProcedure = -1;

struct SymbolRow {
    const char* name;
    std::int32_t procedure;  // kNotAProcedure for symbol 0 and the primitives
    std::uint32_t mask;
};

namespace symbol_rows_detail {
inline constexpr std::int32_t kNoProcedure = kNotAProcedure;
inline constexpr std::array<SymbolRow, kSymbolRowCount> kRows = {{
#include "rules/program/symbol_table.inc"
}};
}  // namespace symbol_rows_detail

inline constexpr const std::array<SymbolRow, kSymbolRowCount>& kSymbolRows = symbol_rows_detail::kRows;

// The number of the symbol called `name`.
consteval std::uint32_t symbol_named(std::string_view name) {
    for (std::uint32_t s = 0; s < kSymbolRowCount; ++s) {
        if (name == kSymbolRows[s].name) return s;
    }
    throw "no symbol has this name";
}

// The number of the runtime primitive called `name`.
consteval std::uint32_t primitive_symbol(std::string_view name) {
    const std::uint32_t s = symbol_named(name);
    if (s == 0 || kSymbolRows[s].procedure != kNotAProcedure) throw "this symbol is not a runtime primitive";
    return s;
}

// The symbol of the rule procedure called `name`, and its argument count
// (the context included).
struct ProcedureSymbol {
    std::uint32_t symbol;
    std::uint32_t procedure;
    std::uint32_t arguments;
};
consteval ProcedureSymbol procedure_symbol(std::string_view name) {
    const std::uint32_t s = symbol_named(name);
    const std::int32_t p = kSymbolRows[s].procedure;
    if (p == kNotAProcedure) throw "this symbol is not a rule procedure";
    const auto number = static_cast<std::uint32_t>(p);
    return {s, number, kProcedureTable[number].argument_count};
}

// The number of the rule procedure called `name` (its place in the
// procedure table), whether or not a symbol calls it. The lookup for code
// that is already being evaluated as a constant and holds the name in a
// parameter (body_shape): clang 14 does not treat the body of a consteval
// template instantiated from a template argument as a constant context, and
// rejects a consteval call there on the template's parameters.
constexpr std::uint32_t procedure_number_of(std::string_view name) {
    for (std::uint32_t p = 0; p < kProcedureCount; ++p) {
        if (name == kProcedureTable[p].name) return p;
    }
    throw "no rule procedure has this name";
}

// The same number, as a constant of its own: each call is evaluated on its
// own, so that a table of hundreds of them (the body table) stays within
// the compiler's step limit for one constant.
consteval std::uint32_t procedure_numbered(std::string_view name) { return procedure_number_of(name); }

}  // namespace lorvana
