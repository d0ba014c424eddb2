// A symbol call whose caller knows which runtime function the row holds in
// the built-in language, and the row's pointer mask there: when the
// language in force holds exactly that function's typed adapter and that
// mask in the row and no trace is on, the function is called at once with
// the arguments the mask converts, as the adapter would call it; otherwise
// (another function or mask in the row, such as a test's recorder;
// tracing; no language in force) the call takes call_symbolN's path with
// the same arguments. The answer is the same either way, mask bit 31
// included.
//
// The symbol table is still read on every call, so a row whose function
// is replaced is called as replaced; what is saved is the padded argument
// array and the adapter's indirect call in between.
//
//     call_symbol_direct<&fence, 0x5>(kSymbolFence, ctx_word, count, list)
//
// takes its words in argument order (the context's region value first),
// exactly as many as the function has parameters.
//
// Threads: the thread that runs the rules. No lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/dispatch/symbol_adapter.h"
#include "rules/runtime/dispatch/symbol_call.h"
#include "rules/runtime/language/language_record.h"

namespace lorvana {

// True when row `row` of the language in force holds typed_adapter<F> with
// pointer mask `Mask` and no trace is on: the caller may then do what that
// adapter does with F itself. Any other row, a trace or no language in
// force goes through the table (call_symbol_through_table).
template <auto F, std::uint32_t Mask>
inline bool row_holds_direct(std::uint32_t row) {
    const LanguageRecord* language = language_in_force();
    return language != nullptr && rule_trace_level() == 0 && language->symbol_functions[row] == typed_adapter<F> &&
           language->program_image[row] == Mask;
}

namespace direct_symbol_call_detail {

// call_symbolN by N (0 to 25).
using CallSymbol = std::uint64_t (*)(std::uint32_t, const std::uint32_t*, std::int32_t);
inline constexpr std::array<CallSymbol, 26> kCallSymbol = {
    &call_symbol0,  &call_symbol1,  &call_symbol2,  &call_symbol3,  &call_symbol4,  &call_symbol5,
    &call_symbol6,  &call_symbol7,  &call_symbol8,  &call_symbol9,  &call_symbol10, &call_symbol11,
    &call_symbol12, &call_symbol13, &call_symbol14, &call_symbol15, &call_symbol16, &call_symbol17,
    &call_symbol18, &call_symbol19, &call_symbol20, &call_symbol21, &call_symbol22, &call_symbol23,
    &call_symbol24, &call_symbol25,
};

// Argument word K as call_symbolN converts it: a region value turned into
// an address where the mask says so (0 stays null).
template <std::uint32_t Mask, std::size_t K>
std::uint64_t masked_word(std::uint32_t value) {
    if constexpr (K < 31 && (Mask & (1u << K)) != 0) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(region_address(value)));
    } else {
        return value;
    }
}

template <std::uint32_t Mask>
std::uint64_t masked_answer(std::uint64_t answer) {
    if constexpr ((Mask & 0x80000000u) == 0) {
        return answer;
    } else {
        return region_value(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(answer)));
    }
}

template <std::size_t>
using Word = std::uint32_t;

// The table's path: call_symbolN with the words last first.
template <typename... W>
[[gnu::cold]] std::uint64_t through_table(std::uint32_t row, W... w) {
    constexpr auto count = static_cast<std::int32_t>(sizeof...(W));
    const std::uint32_t in_order[count] = {w...};
    std::uint32_t values[count];
    for (std::int32_t k = 0; k < count; ++k) values[count - 1 - k] = in_order[k];
    return kCallSymbol[static_cast<std::size_t>(count)](row, values, count);
}

template <auto F, std::uint32_t Mask, typename Indices>
struct DirectCall;

template <typename R, typename... A, R (*F)(A...), std::uint32_t Mask, std::size_t... I>
struct DirectCall<F, Mask, std::index_sequence<I...>> {
    // Out of line and shared by every call of F: the callers pass their
    // words in registers.
    [[gnu::noinline]] static std::uint64_t call(std::uint32_t row, Word<I>... w) {
        if (row_holds_direct<F, Mask>(row)) [[likely]] {
            if constexpr (std::is_void_v<R>) {
                F(symbol_argument<A>(masked_word<Mask, I>(w))...);
                return masked_answer<Mask>(0);
            } else {
                return masked_answer<Mask>(symbol_answer<R>(F(symbol_argument<A>(masked_word<Mask, I>(w))...)));
            }
        }
        return through_table(row, w...);
    }
};

template <typename F>
struct Arity;
template <typename R, typename... A>
struct Arity<R (*)(A...)> {
    static constexpr std::size_t value = sizeof...(A);
};

}  // namespace direct_symbol_call_detail

// Row `row` called through the table (call_symbolN, N the number of words)
// with `words` in argument order: the path of a row that row_holds_direct
// refuses.
template <typename... W>
std::uint64_t call_symbol_through_table(std::uint32_t row, W... words) {
    static_assert(sizeof...(W) >= 1 && sizeof...(W) <= 25);
    return direct_symbol_call_detail::through_table(row, static_cast<std::uint32_t>(words)...);
}

// Row `row`, which holds typed_adapter<F> and mask `Mask` in the built-in
// language, called with `words` in argument order; the answer as
// call_symbolN gives it.
template <auto F, std::uint32_t Mask, typename... W>
std::uint64_t call_symbol_direct(std::uint32_t row, W... words) {
    constexpr std::size_t arity = direct_symbol_call_detail::Arity<decltype(F)>::value;
    static_assert(sizeof...(W) == arity, "a direct symbol call passes every argument of its function");
    static_assert(arity >= 1 && arity <= 25);
    return direct_symbol_call_detail::DirectCall<F, Mask, std::make_index_sequence<arity>>::call(
        row, static_cast<std::uint32_t>(words)...);
}

}  // namespace lorvana
