/*
 * Calls a runtime symbol by its row in the tables of the language in force. program_image[row] is
 * a mask telling which arguments and whether the answer are pointers; region values are turned
 * into addresses on the way in and a pointer answer back into a region value on the way out. The
 * numbered call_symbol functions take their values last argument first, the call_symbol_r ones in
 * argument order. Both leave the direct path for a traced variant whenever the trace level is not
 * 0, and the traced variants end in call_symbol_n.
 */
#include "rules/runtime/dispatch/symbol_call.h"

#include <cstdio>
#include <cstring>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/dispatch/procedure_dispatch.h"
#include "rules/runtime/dispatch/procedure_record.h"

namespace lorvana {
namespace {

// Size of every argument array here, not only of the traced ones. It exceeds the widest call of
// 25, so the words left over can be zero.
inline constexpr std::int32_t kTracedSlots = 32;
inline constexpr std::int32_t kWideCallArguments = 25;
inline constexpr std::uint32_t kAnswersPointer = 0x80000000u;

// Bit k of the mask marks argument k as a pointer, and bit 31 is kept for the answer. With mask
// 0x80000005, arguments 0 and 2 and the answer are pointers. The test k < 31 keeps the answer's
// bit from being taken for an argument and the shift within 32 bits. Other values are
// zero-extended; the adapter's cast to the parameter type brings a negative number back.
std::uint64_t argument_word(std::uint32_t value, std::uint32_t mask, std::int32_t k) {
    if (k < 31 && (mask & (1u << k)) != 0) {
        return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(region_address(value)));
    }
    return value;
}

// An answer that is not a pointer passes through with all 64 bits, so a sign-extended -1 stays
// intact. A pointer answer shrinks to its 32-bit region value.
std::uint64_t answer_word(std::uint64_t answer, std::uint32_t mask) {
    if ((mask & kAnswersPointer) == 0) return answer;
    return region_value(reinterpret_cast<const void*>(static_cast<std::uintptr_t>(answer)));
}

// Prints the values before translation, marking pointers with @, for example "  name(@00001000,
// 00000005)". Flushing at once keeps the line even if the call that follows does not return.
void trace_call_line(const char* name, const std::uint32_t* slots, std::int32_t n, std::uint32_t mask) {
    std::fprintf(stderr, "  %s(", name);
    for (std::int32_t k = 0; k < n && k < kTracedSlots; ++k) {
        std::fprintf(stderr, "%s%s%08x", k == 0 ? "" : ", ", (k < 31 && (mask & (1u << k)) != 0) ? "@" : "",
                     static_cast<unsigned>(slots[k]));
    }
    std::fputs(")\n", stderr);
    std::fflush(stderr);
}

// Two argument words, so that the words past a call's own are cleared in
// 16-byte stores: a cleared array is otherwise a string instruction, whose
// start-up costs more than the rest of the call.
typedef std::uint64_t WordPair __attribute__((vector_size(16), may_alias));
// The clearing loop in call_symbol works in pairs, so an odd slot count would leave the last word
// uncleared.
static_assert(kTracedSlots % 2 == 0);

// The direct path for a call of N arguments known at compile time. `count` is how many values are
// there, which may be more than N.
template <std::int32_t N>
std::uint64_t call_symbol(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    const LanguageRecord* language = language_in_force();
    if (language == nullptr) fatal_no_language();
    // A level of -1, not yet decided, also takes the slow path, as does a call with too few
    // values, since reading values[count - 1 - k] would then run below the array. The slow path
    // puts zeros in the missing places.
    if (rule_trace_level() != 0 || (N > 0 && count < N)) [[unlikely]] {
        return call_symbol_traced(row, values, count, N);
    }
    const std::uint32_t mask = language->program_image[row];
    const SymbolFunction function = language->symbol_functions[row];
    // A row without a function answers 0, the same as in call_symbol_n.
    if (function == nullptr) return 0;
    // Room for any adapter's arity, so that a row called with fewer
    // arguments than its function takes reads zeros, not the stack.
    alignas(16) std::uint64_t words[kTracedSlots];
#pragma GCC unroll 16
    // Starts at the pair holding word N, or the word before it when N is odd. For N = 5 it clears
    // words 4 to 31, and the next loop then fills word 4 again, so the clearing has to come first.
    for (std::int32_t k = N / 2; k < kTracedSlots / 2; ++k) reinterpret_cast<WordPair*>(words)[k] = WordPair{};
    // The last value is argument 0. With N = 3 and count = 5 the arguments are values[4],
    // values[3] and values[2]; values[0] and values[1] are ignored.
    for (std::int32_t k = 0; k < N; ++k) words[k] = argument_word(values[count - 1 - k], mask, k);
    return answer_word(function(words), mask);
}

template <typename... A>
std::uint64_t call_in_order(std::uint32_t row, A... a) {
    // Already in argument order, so nothing is reversed. The array is exactly as long as the call,
    // which suits call_symbol_n because at most 8 arguments come this way.
    const std::uint32_t args[] = {a...};
    constexpr auto count = static_cast<std::int32_t>(sizeof...(A));
    const LanguageRecord* language = language_in_force();
    if (language == nullptr) fatal_no_language();
    if (rule_trace_level() != 0) return call_symbol_traced_r(row, args, count);
    return call_symbol_n(language->symbol_functions[row], language->program_image[row], args, count);
}

}  // namespace

std::uint64_t call_symbol_n(SymbolFunction function, std::uint32_t mask, const std::uint32_t* args,
                            std::int32_t count) {
    if (function == nullptr) return 0;
    std::uint64_t words[kTracedSlots] = {};
    // Up to 12 arguments pass as counted and a negative count passes none, but any larger count
    // reads 25 words: 8 gives 8, 13 gives 25. A caller with more than 12 must therefore supply 25
    // readable words; the traced variants do so with their zeroed 32-slot arrays.
    const std::int32_t n = count <= 12 ? (count < 0 ? 0 : count) : kWideCallArguments;
    for (std::int32_t k = 0; k < n; ++k) words[k] = argument_word(args[k], mask, k);
    return answer_word(function(words), mask);
}

std::uint64_t call_symbol_traced(std::uint32_t row, const std::uint32_t* values, std::int32_t count,
                                 std::int32_t n) {
    const LanguageRecord* language = language_in_force();
    if (language == nullptr) fatal_no_language();
    std::uint32_t slots[kTracedSlots] = {};
    // Reverses the values into argument order and fills what is missing with 0: with count = 2 and
    // n = 4 the slots are values[1], values[0], 0, 0.
    for (std::int32_t k = 0; k < n && k < kTracedSlots; ++k) slots[k] = k < count ? values[count - 1 - k] : 0;
    const std::uint32_t mask = language->program_image[row];
    const char* name = language->symbol_names[row];
    const std::int32_t level = rule_trace_level();
    // False while the level is still -1, so a call made before the level is decided runs untraced.
    if (level >= 1) {
        const ProcedureRecord* running = running_procedure();
        // At level 1 this is the only line written here: a call of backtrack_function is reported
        // under the name of the running procedure.
        if (running != nullptr && name != nullptr && std::strcmp(name, "backtrack_function") == 0) {
            std::fprintf(stderr, "# %s dispatches\n", running->name);
            std::fflush(stderr);
        }
    }
    if (level == 2) trace_call_line(name != nullptr ? name : "", slots, n, mask);
    // The slots are in argument order by now, so they go on unchanged, with n rather than the
    // caller's count.
    return call_symbol_n(language->symbol_functions[row], mask, slots, n);
}

// The counterpart of call_symbol_traced for arguments already in order. It writes the level 2 call
// line but not the backtrack_function one.
std::uint64_t call_symbol_traced_r(std::uint32_t row, const std::uint32_t* args, std::int32_t count) {
    const LanguageRecord* language = language_in_force();
    if (language == nullptr) fatal_no_language();
    const std::uint32_t mask = language->program_image[row];
    std::uint32_t slots[kTracedSlots] = {};
    // Copied into a zeroed array so that call_symbol_n can read 25 words when count is above 12.
    for (std::int32_t k = 0; k < count && k < kTracedSlots; ++k) slots[k] = args[k];
    if (rule_trace_level() == 2) {
        const char* name = language->symbol_names[row];
        trace_call_line(name != nullptr ? name : "", slots, count, mask);
    }
    return call_symbol_n(language->symbol_functions[row], mask, slots, count);
}

// The number in each name fixes how many arguments the symbol gets. With 0, `values` is never read
// on the direct path and the function sees only zero words.
std::uint64_t call_symbol0(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<0>(row, values, count);
}
std::uint64_t call_symbol1(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<1>(row, values, count);
}
// For example, values {7, 8, 9} with count 3 pass 9 as argument 0 and 8 as argument 1; 7 is left
// out.
std::uint64_t call_symbol2(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<2>(row, values, count);
}
std::uint64_t call_symbol3(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<3>(row, values, count);
}
std::uint64_t call_symbol4(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<4>(row, values, count);
}
std::uint64_t call_symbol5(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<5>(row, values, count);
}
std::uint64_t call_symbol6(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<6>(row, values, count);
}
std::uint64_t call_symbol7(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<7>(row, values, count);
}
std::uint64_t call_symbol8(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<8>(row, values, count);
}
std::uint64_t call_symbol9(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<9>(row, values, count);
}
std::uint64_t call_symbol10(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<10>(row, values, count);
}
std::uint64_t call_symbol11(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<11>(row, values, count);
}
std::uint64_t call_symbol12(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<12>(row, values, count);
}
// From 13 arguments on, the traced path goes through the 25-word form of call_symbol_n, with zeros
// in the slots past the call's own.
std::uint64_t call_symbol13(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<13>(row, values, count);
}
std::uint64_t call_symbol14(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<14>(row, values, count);
}
std::uint64_t call_symbol15(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<15>(row, values, count);
}
std::uint64_t call_symbol16(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<16>(row, values, count);
}
std::uint64_t call_symbol17(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<17>(row, values, count);
}
std::uint64_t call_symbol18(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<18>(row, values, count);
}
std::uint64_t call_symbol19(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<19>(row, values, count);
}
std::uint64_t call_symbol20(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<20>(row, values, count);
}
std::uint64_t call_symbol21(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<21>(row, values, count);
}
std::uint64_t call_symbol22(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<22>(row, values, count);
}
std::uint64_t call_symbol23(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<23>(row, values, count);
}
std::uint64_t call_symbol24(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<24>(row, values, count);
}
// The widest form, equal to kWideCallArguments; a wider one would lose its last arguments on the
// traced path.
std::uint64_t call_symbol25(std::uint32_t row, const std::uint32_t* values, std::int32_t count) {
    return call_symbol<25>(row, values, count);
}

// In the call_symbol_r functions a0 is argument 0 and the number of parameters is the argument
// count, so there are no surplus or missing values to handle.
std::uint64_t call_symbol_r1(std::uint32_t row, std::uint32_t a0) { return call_in_order(row, a0); }
std::uint64_t call_symbol_r2(std::uint32_t row, std::uint32_t a0, std::uint32_t a1) {
    return call_in_order(row, a0, a1);
}
std::uint64_t call_symbol_r3(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2) {
    return call_in_order(row, a0, a1, a2);
}
std::uint64_t call_symbol_r4(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3) {
    return call_in_order(row, a0, a1, a2, a3);
}
std::uint64_t call_symbol_r5(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4) {
    return call_in_order(row, a0, a1, a2, a3, a4);
}
std::uint64_t call_symbol_r6(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4, std::uint32_t a5) {
    return call_in_order(row, a0, a1, a2, a3, a4, a5);
}
std::uint64_t call_symbol_r7(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4, std::uint32_t a5, std::uint32_t a6) {
    return call_in_order(row, a0, a1, a2, a3, a4, a5, a6);
}
// Eight stays below the limit of 12 in call_symbol_n; a form with more than 12 would make it read
// past the array built in call_in_order.
std::uint64_t call_symbol_r8(std::uint32_t row, std::uint32_t a0, std::uint32_t a1, std::uint32_t a2,
                             std::uint32_t a3, std::uint32_t a4, std::uint32_t a5, std::uint32_t a6,
                             std::uint32_t a7) {
    return call_in_order(row, a0, a1, a2, a3, a4, a5, a6, a7);
}

}  // namespace lorvana
