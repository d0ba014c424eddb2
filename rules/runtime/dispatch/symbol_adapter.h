// Typed adapters: every runtime symbol is called through one uniform
// signature (SymbolFunction), and its adapter turns the argument words into
// the function's own parameter types and its answer into a 64-bit word.
// Calling a function through a pointer cast to another function type would
// be undefined, and a 32-bit answer could arrive with garbage above it.
//
// Argument words arrive already converted by the symbol's pointer mask: a
// pointer parameter's word holds an address (0 for null), any other
// parameter's word holds the 32-bit value in its low half. Answers: a
// pointer as its address, a signed integer sign-extended, an unsigned one
// zero-extended, void as 0.
//
// No state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "rules/runtime/language/language_record.h"

namespace lorvana {

template <typename T>
T symbol_argument(std::uint64_t word) {
    if constexpr (std::is_pointer_v<T>) {
        return reinterpret_cast<T>(static_cast<std::uintptr_t>(word));
    } else {
        static_assert(std::is_integral_v<T>, "symbol parameters are integers or pointers");
        return static_cast<T>(word);
    }
}

template <typename R>
std::uint64_t symbol_answer(R answer) {
    if constexpr (std::is_pointer_v<R>) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(answer));
    } else if constexpr (std::is_signed_v<R>) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(answer));
    } else {
        static_assert(std::is_integral_v<R>, "symbol answers are integers or pointers");
        return static_cast<std::uint64_t>(answer);
    }
}

template <auto F>
struct SymbolAdapter;

template <typename R, typename... A, R (*F)(A...)>
struct SymbolAdapter<F> {
    static std::uint64_t call(const std::uint64_t* args) {
        return call_with(args, std::index_sequence_for<A...>{});
    }

private:
    template <std::size_t... I>
    static std::uint64_t call_with([[maybe_unused]] const std::uint64_t* args,
                                   std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            F(symbol_argument<A>(args[I])...);
            return 0;
        } else {
            return symbol_answer<R>(F(symbol_argument<A>(args[I])...));
        }
    }
};

// The adapter of function F, as the symbol table holds it.
template <auto F>
inline constexpr SymbolFunction typed_adapter = &SymbolAdapter<F>::call;

}  // namespace lorvana
