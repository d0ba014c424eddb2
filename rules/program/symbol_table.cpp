#include "rules/program/symbol_table.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "rules/program/entry_stubs.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/dispatch/cell_adapter.h"
#include "rules/runtime/scans/chstream.h"
#include "rules/runtime/logical_files/command_record.h"
#include "rules/runtime/context/context_symbols.h"
#include "rules/runtime/dictionaries/dictionaries.h"
#include "rules/runtime/output/durations.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/scans/fences.h"
#include "rules/runtime/scans/loop_primitives.h"
#include "rules/runtime/values/numeric_primitives.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/pointers/pointer_registry.h"
#include "rules/runtime/dispatch/procedure_frame.h"
#include "rules/runtime/pointers/pta_compare.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/context/rule_callbacks.h"
#include "rules/runtime/dispatch/rule_placeholders.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/scans/scan_primitives.h"
#include "rules/runtime/output/stream_array.h"
#include "rules/runtime/dispatch/symbol_adapter.h"
#include "rules/runtime/dictionaries/user_dictionary_calls.h"
#include "rules/runtime/values/value_compare.h"
#include "rules/runtime/value_io/value_io.h"
#include "rules/runtime/values/value_primitives.h"
#include "rules/runtime/edits/variable_edit_primitives.h"

namespace lorvana {
namespace {

using SymbolEntry = SymbolRow;
// Both headers state the row count and the "no procedure" value for themselves; this keeps them
// equal, so the rows can be read under either set of names.
static_assert(kSymbolRowCount == kSymbolCount && kNotAProcedure == kNoProcedure);
constexpr const std::array<SymbolEntry, kSymbolCount>& kSymbols = kSymbolRows;

struct BuiltPrimitive {
    std::uint32_t symbol;
    SymbolFunction function;
};

// The closing entry bounds the list: loops stop one short of it, and the check of each entry
// against its successor holds the last real symbol below kSymbolCount. It also keeps the array
// from being empty when the include adds nothing.
constexpr BuiltPrimitive kBuiltPrimitives[] = {
#include "rules/program/written_primitives.inc"
    {kSymbolCount, nullptr},  // end of the list
};

constexpr bool tables_agree() {
    std::uint32_t primitives = 0;
    std::uint32_t procedures = 0;
    // Symbol 0 is left out of both counts, so 148 primitives and 732 procedures make 880, one less
    // than the 881 rows.
    for (std::uint32_t s = 1; s < kSymbolCount; ++s) {
        const SymbolEntry& e = kSymbols[s];
        if (e.procedure == kNoProcedure) {
            ++primitives;
            continue;
        }
        ++procedures;
        // The range test has to come before the next line, which uses the procedure number as an
        // index.
        if (e.mask != 0 || e.procedure < 0 || e.procedure >= static_cast<std::int32_t>(kProcedureCount)) return false;
        if (std::string_view(e.name) != kProcedureTable[e.procedure].name) return false;
    }
    for (std::size_t i = 0; i + 1 < std::size(kBuiltPrimitives); ++i) {
        const std::uint32_t s = kBuiltPrimitives[i].symbol;
        // Strictly ascending numbers rule out duplicates, so a primitive cannot be listed with two
        // functions.
        if (s >= kBuiltPrimitives[i + 1].symbol || kSymbols[s].procedure != kNoProcedure || s == 0) return false;
    }
    return kSymbols[0].procedure == kNoProcedure && primitives == kPrimitiveCount &&
           procedures == kProcedureSymbolCount;
}
static_assert(tables_agree(), "symbol table: names, procedure numbers, masks and built primitives agree");

// One instance per primitive: a SymbolFunction receives only the argument words, so the symbol has
// to be part of the function itself for the abort to name it. The first argument word carries the
// rule context.
template <std::uint32_t S>
std::uint64_t unbuilt_primitive(const std::uint64_t* args) {
    return abort_unbuilt_primitive(symbol_argument<RuleContext*>(args[0]), kSymbols[S].name);
}

// The symbol's place in the list of built primitives, or -1. Found by
// number: a function address compared in a constant expression is not a
// constant under the sanitizers.
constexpr int built_primitive_index(std::uint32_t symbol) {
    for (std::size_t i = 0; i + 1 < std::size(kBuiltPrimitives); ++i) {
        if (kBuiltPrimitives[i].symbol == symbol) return static_cast<int>(i);
    }
    return -1;
}

// What the row of primitive S holds while it is not built; null for a
// symbol that is no primitive.
template <std::uint32_t S>
constexpr SymbolFunction stand_in_function() {
    if constexpr (S == 0 || kSymbols[S].procedure != kNoProcedure) {
        return nullptr;
    } else {
        return &unbuilt_primitive<S>;
    }
}

// The order of the tests matters. The cast to unsigned is reached only for a real procedure
// number, since -1 would turn into 4294967295, and the list of built primitives is searched only
// for primitives.
template <std::uint32_t S>
constexpr SymbolFunction symbol_function() {
    constexpr SymbolEntry e = kSymbols[S];
    if constexpr (S == 0) {
        return nullptr;
    } else if constexpr (e.procedure != kNoProcedure) {
        return typed_adapter<entry_stub<static_cast<std::uint32_t>(e.procedure)>>;
    } else if constexpr (built_primitive_index(S) >= 0) {
        return kBuiltPrimitives[built_primitive_index(S)].function;
    } else {
        return stand_in_function<S>();
    }
}

template <std::size_t... S>
constexpr std::array<SymbolFunction, kSymbolCount> make_stand_ins(std::index_sequence<S...>) {
    return {{stand_in_function<S>()...}};
}

constexpr std::array<SymbolFunction, kSymbolCount> kStandIns = make_stand_ins(std::make_index_sequence<kSymbolCount>{});

// The same pack S is expanded three times, which keeps name, function and mask of a symbol at one
// index.
template <std::size_t... S>
constexpr SymbolArrays make_arrays(std::index_sequence<S...>) {
    // The bytecode area after the masks is empty.
    return {{kSymbols[S].name...}, {symbol_function<S>()...}, {kSymbols[S].mask...}};
}

}  // namespace

constexpr SymbolArrays kSymbolArrays = make_arrays(std::make_index_sequence<kSymbolCount>{});

namespace {
constexpr SymbolTable kSymbolTable = {kSymbolArrays.names, kSymbolArrays.functions, kSymbolArrays.program_image};
}  // namespace

const SymbolTable& symbol_table() { return kSymbolTable; }

// The parameter is unsigned, so one comparison covers every number outside the table; symbol 0
// gets kNoProcedure from its own row.
std::int32_t symbol_procedure(std::uint32_t symbol) {
    return symbol < kSymbolCount ? kSymbols[symbol].procedure : kNoProcedure;
}

// The bound is tested before the row is read. The list of built primitives is searched from the
// start on each call.
bool primitive_placeholder(std::uint32_t symbol) {
    return symbol != 0 && symbol < kSymbolCount && kSymbols[symbol].procedure == kNoProcedure &&
           built_primitive_index(symbol) < 0;
}

SymbolFunction unbuilt_primitive_stand_in(std::uint32_t symbol) {
    return symbol < kSymbolCount ? kStandIns[symbol] : nullptr;
}

}  // namespace lorvana
