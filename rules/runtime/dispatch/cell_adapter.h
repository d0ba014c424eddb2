// Cell adapters: the symbol form of a runtime function that takes the rule
// program's variables as typed values. The rules pass the address of each
// variable's cell (a global's or a local's: {type, value}); the adapter
// resolves every cell into the value it holds (resolve_ref) before the
// call, so the function reads the variable's value and not the cell's
// first bytes. A null cell stays null.
//
// No state of its own; the thread that runs the context's rules (a token
// cell is read through the stream schema of the language in force).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "rules/runtime/language/language_record.h"
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/dispatch/symbol_adapter.h"
#include "rules/runtime/core/typed_value.h"

namespace lorvana {

template <auto F>
struct CellAdapter;

template <typename R, typename... A, R (*F)(RuleContext*, A...)>
struct CellAdapter<F> {
    static_assert(sizeof...(A) > 0, "a cell adapter resolves at least one cell");
    static_assert((std::is_same_v<A, const TypedValue*> && ...), "every operand is a variable's value");

    static std::uint64_t call(const std::uint64_t* args) {
        return call_with(args, std::index_sequence_for<A...>{});
    }

private:
    template <std::size_t... I>
    static std::uint64_t call_with(const std::uint64_t* args, std::index_sequence<I...>) {
        constexpr std::size_t n = sizeof...(A);
        TypedValue values[n] = {};
        const TypedValue* operands[n] = {};
        for (std::size_t k = 0; k < n; ++k) {
            void* cell = symbol_argument<void*>(args[1 + k]);
            if (cell == nullptr) continue;
            values[k] = resolve_ref(cell);
            operands[k] = &values[k];
        }
        return symbol_answer<R>(F(symbol_argument<RuleContext*>(args[0]), operands[I]...));
    }
};

// The symbol-table entry of function F, whose operands are variable cells.
template <auto F>
inline constexpr SymbolFunction cell_adapter = &CellAdapter<F>::call;

}  // namespace lorvana
