// RuleBody: what a compiled rule body holds while it runs, and the typed
// calls through which it reaches the runtime and the other procedures.
//
// A body never calls a runtime function or another procedure directly:
// every call goes through the language's symbol table (call_symbolN), so
// tracing, the pointer masks and the language in force apply to it. The
// wrappers below name the symbol by its name (checked against the symbol
// table at compile time), take the runtime function's own parameter types
// (checked against its declaration at compile time) and turn streams,
// labels, variables and constants into the 32-bit words the symbol call
// passes. A body therefore holds no symbol number and no cast.
//
// The shape of a body (rules/procedures/README.md has the guide and a
// worked example): the protocol's frame, landing and entry are
// rule_body<Shape, Steps>, the procedure's own part is its steps function:
//
//     constexpr auto kFindItFrame = frame(kPointer, kPointer);
//     std::int32_t find_it_steps(RuleBody& b) {
//         constexpr Local kParameter = kFindItFrame[0];
//         constexpr Local kMark = kFindItFrame[1];
//         b.bind(kParameter, 1);                   // once per parameter
//         b.pointer_local(kMark);                  // once per pointer local
//         b.no_fence();
//         for (Label step = 1;;) {
//             switch (step) {
//                 case 1:  // what the step does, in linguistic terms
//                     ...
//                 default:
//                     return b.fail_at(step);
//             }
//         }
//     }
//     LORVANA_RULE_BODY(BodyOf<body_shape("find_it", kFindItFrame), &find_it_steps>)
//
// Each case of the step loop is one numbered step of the procedure's step
// list; the labels the body plants are step numbers, so the label that
// backtrack() answers is the next step. A negative label fails the body,
// and so does a label listed in fail_at; any other label that reaches
// `default:` is a slip (see fail_at).
//
// The landing is saved in rule_body, which stays active while the steps
// run, so an abort raised anywhere below lands there. A RuleBody is
// trivially destructible and nothing with a destructor lives in a body,
// because an abort jumps over it.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/threads/landing.h"
#include "platform/region/region.h"
#include "rules/data/rule_constants.h"
#include "rules/program/entry_stubs.h"
#include "rules/program/global_registry.h"
#include "rules/program/rule_constant.h"
#include "rules/program/stream_layout.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/backtracking/backtracking_stack.h"
#include "rules/runtime/dispatch/body_protocol.h"
#include "rules/runtime/dispatch/direct_symbol_call.h"
#include "rules/runtime/values/cell_access.h"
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
#include "rules/runtime/values/resolve_ref.h"
#include "rules/runtime/context/rule_callbacks.h"
#include "rules/runtime/core/rule_context.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/scans/scan_primitives.h"
#include "rules/runtime/output/stream_array.h"
#include "rules/runtime/dispatch/symbol_call.h"
#include "rules/runtime/values/value_compare.h"
#include "rules/runtime/value_io/value_io.h"
#include "rules/runtime/values/value_primitives.h"
#include "rules/runtime/edits/variable_edit_primitives.h"

namespace lorvana {

// The nine streams of the built-in language, by number.
enum class Stream : std::uint8_t {
    char_count = kStreamCharCount,
    inp = kStreamInp,
    word = kStreamWord,
    morph = kStreamMorph,
    phone = kStreamPhone,
    inton_phr = kStreamIntonPhr,
    klatt = kStreamKlatt,
    syllable = kStreamSyllable,
    Ms = kStreamMs,
};

// A field of a stream by name, and a value of an enumerated field by name
// (a value of inp or phone `name` is a character or a phone).
consteval std::uint8_t field_of(Stream s, std::string_view field) {
    const StreamLayout& layout = kStreamLayouts[static_cast<std::size_t>(s)];
    for (std::size_t k = 0; k < layout.fields.size(); ++k) {
        if (field == layout.fields[k].name) return static_cast<std::uint8_t>(k);
    }
    throw "the stream has no field of this name";
}
consteval std::uint8_t value_of(Stream s, std::string_view field, std::string_view value) {
    const FieldLayout& f = kStreamLayouts[static_cast<std::size_t>(s)].fields[field_of(s, field)];
    // A numeric field has no value list (counted, not compared with null:
    // the sanitizer builds cannot compare an array's address at compile time).
    if (f.value_count == 0) throw "the field is numeric";
    for (std::uint16_t v = 0; v < f.value_count; ++v) {
        if (value == f.value_names[v]) return static_cast<std::uint8_t>(v);
    }
    throw "the field has no value of this name";
}

// An alternative label; in a body, the number of the step it resumes.
using Label = std::int16_t;

// A variable cell: a global (by its registry entry) or a local of the
// running body's frame; optionally one field of a token variable.
struct Var {
    enum class Home : std::uint8_t { Context, Frame };
    static constexpr std::uint8_t kNoLocal = 0xFF;
    Home home;
    std::uint8_t local;    // a local's number in its frame (for messages); kNoLocal for a global
    std::int16_t field;    // -1: the whole cell; k >= 0: field k of a token variable
    std::uint32_t offset;  // from the context's start, or from the frame's locals

    constexpr Var(const GlobalEntry& global) : home(Home::Context), local(kNoLocal), field(-1), offset(global.offset) {}
    constexpr Var(Home h, std::uint32_t at, std::int16_t k, std::uint8_t number = kNoLocal)
        : home(h), local(number), field(k), offset(at) {}
};

// Field k of a token variable, for the primitives that read or write one
// field (copyvar, npush_v, move_i ...).
constexpr Var field(Var token, std::uint8_t k) { return Var(token.home, token.offset, k, token.local); }

// A cell among the body's locals: `offset` bytes from the start of the
// locals, of ValueType `type` (kTypeUnitRef, kTypeInt16, kTypeInt32,
// kTypeFixed, or a stream number for a token variable). Parameters are
// locals too. A body takes its locals from its Frame, never by offset.
struct Local {
    std::uint32_t offset;
    std::int16_t type;
    std::uint8_t number;  // k of kFrame[k]
    constexpr operator Var() const { return Var(Var::Home::Frame, offset, -1, number); }
};

// What one local of a frame is: its ValueType and the bytes it takes.
struct LocalKind {
    std::int16_t type;
    std::uint32_t bytes;
};
inline constexpr LocalKind kPointer{kTypeUnitRef, 8};
inline constexpr LocalKind kShort{kTypeInt16, 8};
inline constexpr LocalKind kInt{kTypeInt32, 8};
inline constexpr LocalKind kFixed{kTypeFixed, 8};
// The bytes a token local of stream `s` takes, in whole 8-byte slots: its
// stream and field selector, then one unit of the stream.
consteval std::uint32_t token_bytes(Stream s) {
    return (4 + kStreamLayouts[static_cast<std::size_t>(s)].unit_size + 7) / 8 * 8;
}
// A token variable of stream `s`.
consteval LocalKind token_of(Stream s) { return {static_cast<std::int16_t>(s), token_bytes(s)}; }

// A body's locals, declared once, in frame order: `frame(kPointer, kShort,
// token_of(Stream::word))`. Local k is `kFrame[k]`; a number past the list
// does not compile, and the frame's size is the body's local size.
template <std::size_t N>
struct Frame {
    std::array<LocalKind, N> kinds;

    constexpr std::uint32_t bytes() const {
        std::uint32_t total = 0;
        for (const LocalKind& k : kinds) total += k.bytes;
        return total;
    }
    constexpr Local operator[](std::size_t k) const {
        if (k >= N) throw "the frame has no local of this number";
        std::uint32_t at = 0;
        for (std::size_t i = 0; i < k; ++i) at += kinds[i].bytes;
        return {at, kinds[k].type, static_cast<std::uint8_t>(k)};
    }
};
template <typename... K>
consteval Frame<sizeof...(K)> frame(K... kinds) {
    return {{{static_cast<LocalKind>(kinds)...}}};
}
// The frame of a body with no locals and no parameters.
inline constexpr Frame<0> kNoLocals{};

// N locals of one kind (the parameters of a family whose members differ
// in their count).
template <std::size_t N>
consteval Frame<N> uniform_frame(LocalKind kind) {
    Frame<N> f{};
    for (LocalKind& k : f.kinds) k = kind;
    return f;
}

// What a body declares about itself: its procedure's number and argument
// count (the context included), and its local size (the frame's header,
// then its locals; argument words follow 8 bytes after it).
struct BodyShape {
    std::uint32_t procedure;
    std::uint32_t arguments;
    std::uint32_t local_size;
};
inline constexpr std::uint32_t kLargestLocalSize = 484;
// The shape of the body of procedure `procedure` whose locals (parameters
// included) are `locals`.
template <std::size_t N>
consteval BodyShape body_shape(std::string_view procedure, const Frame<N>& locals) {
    const std::uint32_t number = procedure_number_of(procedure);
    const std::uint32_t arguments = kProcedureTable[number].argument_count;
    const BodyShape shape{number, arguments, kFrameLocalsStart + locals.bytes()};
    if (shape.local_size > kLargestLocalSize || shape.local_size + 8 + 4 * arguments > kProcedureFrameBytes) {
        throw "the locals do not fit in a procedure frame";
    }
    return shape;
}

// A symbol's name as a template argument.
template <std::size_t N>
struct SymbolName {
    char text[N]{};
    consteval SymbolName(const char (&s)[N]) {
        for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace rule_body_detail {

// A region value that a symbol call passes in a pointer's place.
struct RegionWord {
    std::uint32_t value;
};

template <typename F>
struct PrimitiveSignature;
template <typename R, typename... P>
struct PrimitiveSignature<R (*)(RuleContext*, P...)> {
    using Result = R;
    using Parameters = std::tuple<P...>;
    static constexpr std::size_t arity = sizeof...(P);
};

// The word of one argument for parameter type P: a pointer parameter takes
// a region value, any other parameter the value converted to P.
template <typename P, typename X>
constexpr std::uint32_t word_as(X x) {
    if constexpr (std::is_pointer_v<P>) {
        static_assert(std::is_same_v<X, RegionWord>, "a pointer parameter takes a variable or a constant");
        return x.value;
    } else if constexpr (std::is_enum_v<X>) {
        static_assert(std::is_integral_v<P>);
        return static_cast<std::uint32_t>(static_cast<P>(static_cast<std::underlying_type_t<X>>(x)));
    } else {
        static_assert(std::is_integral_v<P> && std::is_integral_v<X>, "an integer parameter takes an integer");
        return static_cast<std::uint32_t>(static_cast<P>(x));
    }
}

// call_symbolN by N (0 to 25): a wrapper's N is a constant, so its call
// is direct.
inline constexpr const auto& kCallSymbol = direct_symbol_call_detail::kCallSymbol;

}  // namespace rule_body_detail

class RuleBody {
public:
    // ---- The protocol -------------------------------------------------------

    // Takes the frame and copies the arguments; false when the body must
    // answer failure at once (the rules were aborted: no room for a frame).
    bool open(RuleContext* ctx, const std::uint32_t* args, std::int32_t count, BodyShape shape);
    // The landing to save in the body (landing_save(b.landing())).
    LandingContext* landing() { return body_landing_plant(frame_); }
    // ventproc: true when the procedure is entered.
    bool enter();
    // Entry refused: nothing was entered; the frame goes back; 94.
    std::int32_t refused() { return body_refused(frame_); }
    // get_parm: binds parameter `slot` (of the slot's type) to argument
    // word `argument` (1 for the first parameter); a token parameter
    // (token_of) gets a copy of the caller's token. Test builds check the
    // binding first: an argument the procedure does not take, a slot
    // outside the frame, or a caller's cell of another kind than the slot
    // (a number for a pointer, a pointer for a number, a token of another
    // stream) aborts the rules and names the procedure and the slot on the
    // error stream.
    void bind(Local slot, std::uint32_t argument);
    // push_ptr_init on a pointer local.
    void pointer_local(Local slot) { push_ptr_init(slot); }
    // A numeric local of the slot's type, holding 0.
    void numeric_local(Local slot);
    // A token local (token_of) of its stream, no field selected, every
    // field 0.
    void token_local(Local slot);
    // fence with no stream (the empty list).
    void no_fence() { run<"fence", &lorvana::fence>(std::uint8_t{0}, rule_body_detail::RegionWord{0}); }
    // Copies parameter `slot` back into the caller's cell named by
    // argument word `argument` (copyvar), as an in-out parameter is on
    // success only.
    void write_back(Local slot, std::uint32_t argument);
    // succeed, release the frame: 0.
    std::int32_t succeed() { return body_leave_succeeded(ctx_, frame_); }
    // vretproc(94), release the frame: 94.
    std::int32_t fail() { return body_leave_failed(ctx_, frame_); }
    // backtrack_function with the given depth: the step to resume, or a
    // negative label when nothing of the procedure is left to try.
    Label backtrack(std::int32_t depth = 0);
    // The end of the step loop, its `default:`. A negative label (nothing
    // left to try) or one of `failing`, the labels the body plants to fail
    // by, fails the procedure. Any other label is a step the body does not
    // have, a slip of the body's own: test builds abort the rules and name
    // the procedure and the label on the error stream; other builds fail.
    template <typename... L>
    std::int32_t fail_at(Label step, L... failing) {
        if (step < 0 || ((step == static_cast<Label>(failing)) || ...)) return fail();
        return no_such_step(step);
    }

    // A variable against a number, read in the order written: test_var_lt(v,
    // 5) holds when v < 5. They are the if_test*_v_i primitives, whose
    // constant comes first (if_testlt_v_i(v, 5) holds when 5 < v); traces
    // name those. Like every test they answer 0 when they hold.
    std::int32_t test_var_eq(Var v, std::int16_t k) { return if_testeq_v_i(v, k); }
    std::int32_t test_var_ne(Var v, std::int16_t k) { return if_testneq_v_i(v, k); }
    std::int32_t test_var_lt(Var v, std::int16_t k) { return if_testgt_v_i(v, k); }
    std::int32_t test_var_le(Var v, std::int16_t k) { return if_testge_v_i(v, k); }
    std::int32_t test_var_gt(Var v, std::int16_t k) { return if_testlt_v_i(v, k); }
    std::int32_t test_var_ge(Var v, std::int16_t k) { return if_testle_v_i(v, k); }

    // Calls rule procedure `Name` through its symbol with the given cells
    // (the context comes first by itself): 0 succeeded, 94 failed.
    template <SymbolName Name, typename... V>
    std::int32_t call(V... cells) {
        constexpr ProcedureSymbol p = procedure_symbol(Name.view());
        static_assert(sizeof...(V) + 1 == p.arguments, "the procedure takes another number of arguments");
        // The row holds the adapter of the procedure's entry stub.
        return static_cast<std::int32_t>(
            call_symbol_direct<entry_stub<p.procedure>, kSymbolRows[p.symbol].mask>(p.symbol, context_word_,
                                                                                   word(Var(cells)).value...));
    }

    // The compiled arithmetic of a rule: the integer a cell holds (a 16-bit
    // or 32-bit variable, or an integer field of a token variable), and an
    // assignment the body makes itself, announced with c_assvar first so
    // that a test can undo it.
    std::int32_t read(Var v);
    void assign(Var v, std::int32_t value);
    // The value a fixed-point cell holds, times 10000: the compiled
    // arithmetic's read of a fixed-point operand.
    std::int32_t read_fixed(Var v);
    // A read of a cell of another type (a pointer, a token, an enumerated
    // field for `read`; anything but fixed point for `read_fixed`) is a
    // slip of the body's own: test builds abort the rules and name the
    // procedure and the cell on the error stream; other builds answer 0.

    RuleContext* context() const { return ctx_; }

    // ---- The runtime primitives, named as the rules name them -------------
    // Tests answer 0 when they hold; statements answer what the primitive
    // answers. Argument order is the primitive's own.
#include "rules/program/rule_body_primitives.inc"

    // setNonSequential: the count cell, then up to 23 stream cells.
    template <typename... V>
    std::int32_t setNonSequential(Var count, V... streams) {
        static_assert(sizeof...(V) <= kNonSequentialCellWords);
        return static_cast<std::int32_t>(
            words<primitive_symbol("setNonSequential")>(word(count).value, word(Var(streams)).value...));
    }
    // callSynthesizeArray: the file number, the twelve range values, then
    // the (frame entry, value) cells ended by an entry of 0: 24 cells.
    template <typename... V>
    std::int32_t callSynthesizeArray(V... cells) {
        static_assert(sizeof...(V) == 24, "callSynthesizeArray takes 24 cells");
        return static_cast<std::int32_t>(
            words<primitive_symbol("callSynthesizeArray"), 25>(word(Var(cells)).value...));
    }
    // The registration calls, with the cells the rules pass: language 11,
    // SAPI voice 13, voice 13, phoneme 18. The runtime registers nothing and
    // reads none of the cells; the answers are the runtime's (-1, 0, -1, -1).
    template <typename... V>
    std::int32_t registerLanguage(V... cells) {
        static_assert(sizeof...(V) == 11, "registerLanguage takes eleven cells");
        return registration<primitive_symbol("registerLanguage")>(cells...);
    }
    template <typename... V>
    std::int32_t registerSAPIVoice(V... cells) {
        static_assert(sizeof...(V) == 13, "registerSAPIVoice takes thirteen cells");
        return registration<primitive_symbol("registerSAPIVoice")>(cells...);
    }
    template <typename... V>
    std::int32_t registerVoice(V... cells) {
        static_assert(sizeof...(V) == 13, "registerVoice takes thirteen cells");
        return registration<primitive_symbol("registerVoice")>(cells...);
    }
    template <typename... V>
    std::int32_t registerPhoneme(V... cells) {
        static_assert(sizeof...(V) == 18, "registerPhoneme takes eighteen cells");
        return registration<primitive_symbol("registerPhoneme")>(cells...);
    }
    // actd_lookup of a dictionary whose entries move no pointer: no result
    // variables.
    std::int32_t actd_lookup(std::int16_t n) {
        return run<"actd_lookup", &lorvana::actd_lookup>(n, rule_body_detail::RegionWord{0},
                                                         rule_body_detail::RegionWord{0});
    }
    // The user-dictionary calls: three cells each.
    std::int32_t callUserDictLookup(Var a, Var b, Var c) {
        return static_cast<std::int32_t>(
            words<primitive_symbol("callUserDictLookup")>(word(a).value, word(b).value, word(c).value));
    }
    std::int32_t callInsertLastDictString(Var a, Var b, Var c) {
        return static_cast<std::int32_t>(words<primitive_symbol("callInsertLastDictString")>(
            word(a).value, word(b).value, word(c).value));
    }

private:
    using RegionWord = rule_body_detail::RegionWord;

    // The region value of a cell (a token field: its selector set first)
    // or of a constant (0 for a null constant or an index past the table).
    RegionWord word(Var v) { return {region_value(cell(v))}; }
    RegionWord word(Constant c);
    void* cell(Var v) {
        std::uint8_t* at = v.home == Var::Home::Context ? reinterpret_cast<std::uint8_t*>(ctx_) + v.offset
                                                        : frame_->locals + v.offset;
        if (v.field >= 0) cell_write16(at + kCellShortAt, v.field);
        return at;
    }

    // Primitive `Name`, which is runtime function F, with F's own
    // parameters after the context.
    template <SymbolName Name, auto F, typename... A>
    typename rule_body_detail::PrimitiveSignature<decltype(F)>::Result run(A... a) {
        using Signature = rule_body_detail::PrimitiveSignature<decltype(F)>;
        using Result = typename Signature::Result;
        static_assert(sizeof...(A) == Signature::arity, "the primitive takes another number of arguments");
        constexpr std::uint32_t symbol = primitive_symbol(Name.view());
        const std::uint64_t answer = typed_words<F, typename Signature::Parameters, symbol>(
            std::index_sequence_for<A...>{}, a...);
        if constexpr (std::is_void_v<Result>) {
            return;
        } else if constexpr (std::is_pointer_v<Result>) {
            // The mask turns the pointer into a region value.
            return static_cast<Result>(region_address(static_cast<std::uint32_t>(answer)));
        } else {
            return static_cast<Result>(answer);
        }
    }

    // The row of a primitive holds F's typed adapter.
    template <auto F, typename Parameters, std::uint32_t Symbol, std::size_t... I, typename... A>
    std::uint64_t typed_words(std::index_sequence<I...>, A... a) {
        return call_symbol_direct<F, kSymbolRows[Symbol].mask>(Symbol, context_word_,
                                     rule_body_detail::word_as<std::tuple_element_t<I, Parameters>>(a)...);
    }

    // The symbol call: the context's region value, then the words, passed
    // last first to call_symbolN with N their count, or `Wide` when given
    // (the missing arguments then arrive as 0).
    template <std::uint32_t Symbol, std::int32_t Wide = 0, typename... W>
    std::uint64_t words(W... w) {
        constexpr std::int32_t count = static_cast<std::int32_t>(sizeof...(W)) + 1;
        static_assert(Wide >= 0 && Wide <= 25 && count <= 25);
        const std::uint32_t in_order[count] = {context_word_, static_cast<std::uint32_t>(w)...};
        std::uint32_t values[count];
        for (std::int32_t k = 0; k < count; ++k) values[count - 1 - k] = in_order[k];
        constexpr auto call = rule_body_detail::kCallSymbol[static_cast<std::size_t>(Wide > 0 ? Wide : count)];
        return call(Symbol, values, count);
    }

    std::int32_t no_such_step(Label step);
    // The checks of the test builds (other builds do not call them): false
    // once a slip was reported.
    bool binding_fits(Local slot, std::uint32_t argument, std::uint32_t caller_cell);
    void wrong_read(Var v, std::int16_t found, const char* wanted);
    // Writes "rules: PROCEDURE ..." on the error stream and aborts the rules.
    [[gnu::format(printf, 2, 3)]] void slip(const char* format, ...);

    // A registration primitive's answer (an int) from its symbol call.
    template <std::uint32_t Symbol, typename... V>
    std::int32_t registration(V... cells) {
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(words<Symbol>(word(Var(cells)).value...)));
    }

    RuleContext* ctx_ = nullptr;
    // The context's region value, the first word of every symbol call:
    // neither the context nor the region moves while a body runs.
    std::uint32_t context_word_ = 0;
    ProcedureFrame* frame_ = nullptr;
    std::uint32_t local_size_ = 0;
    std::uint32_t procedure_ = 0;
    std::uint32_t arguments_ = 0;  // the context included
};
static_assert(std::is_trivially_destructible_v<RuleBody>);

// Test builds: the last binding that the checks refused on this thread
// (argument 0 when none was refused since the last clear), so that a test
// that calls every body blind can give an argument of the kind it wants.
struct RefusedBinding {
    std::uint32_t procedure = 0;
    std::uint32_t argument = 0;
    std::int16_t wanted = 0;  // the slot's ValueType
};
RefusedBinding last_refused_binding();
void clear_refused_binding();

// The steps of a body: binds, locals, fence and statements; answers
// b.succeed() or b.fail().
using BodySteps = std::int32_t (*)(RuleBody&);

// The body of a procedure of shape `Shape` whose steps are `Steps`: takes
// the frame, plants and saves the landing (an abort landing there fails
// the procedure), enters, and runs the steps.
// The steps run in a call of their own: inlined below the landing, their
// locals would share its frame, which the compiler must then assume the
// landing's jump clobbers.
template <BodySteps Steps>
[[gnu::noinline]] std::int32_t run_steps(RuleBody& b) {
    return Steps(b);
}

template <BodyShape Shape, BodySteps Steps>
std::int32_t rule_body(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    RuleBody b;
    if (!b.open(ctx, args, count, Shape)) return kProcedureFailed;
    if (landing_save(b.landing()) != 0) return b.fail();
    if (!b.enter()) return b.refused();
    return run_steps<Steps>(b);
}

// The written body of procedure P. Each is defined by one line in the
// source of its rule module,
//
//     LORVANA_RULE_BODY(BodyOf<body_shape("gettok", kGettokFrame), &gettok_steps>)
//
// which makes the body of procedure `gettok` from its steps and the locals
// of its frame; the procedure's number and argument count come from its
// name, so a body cannot stand under another procedure's number. A body
// that serves a family of procedures, differing only in a row of a table,
// is made with
//
//     LORVANA_RULE_FAMILY_BODY(tok_dict, hook_frame<kThisProcedure>, language_hook_steps)
//
// whose steps are the family's template taken at the procedure's number
// (kThisProcedure, which the frame may use too). A body that would run
// the rules on for ever while some procedures it depends on still have no
// body is registered guarded, naming those procedures first:
//
//     LORVANA_RULE_BODY_NEEDING((misc_chars, delimit_sentence), BodyOf<body_shape("get_tok", kNoLocals), &get_tok_steps>)
//
// It takes effect only while each of them has a body, written or a
// test's stand-in; until then the procedure runs its placeholder. Once they
// are all written the guard is gone at compile time. At most
// kMostNeededProcedures names, each a procedure of the table with an
// unguarded body of its own (or none yet). The build collects these lines
// into the body table (rules/program/body_table.cpp); a procedure given
// two bodies fails the build. The name in body_shape("NAME", ...) and the
// needed names stand on the registration's own line.
template <std::uint32_t P>
std::int32_t written_body(RuleContext* ctx, const std::uint32_t* args, std::int32_t count);

// The procedures a guarded body needs, from their names as the
// registration line lists them ("misc_chars, delimit_sentence"); numbers
// past `count` are kProcedureCount.
inline constexpr std::size_t kMostNeededProcedures = 3;
struct NeededProcedures {
    std::array<std::uint32_t, kMostNeededProcedures> numbers;
    std::size_t count;
};
consteval NeededProcedures needed_procedures(std::string_view names) {
    NeededProcedures needed{};
    needed.numbers.fill(kProcedureCount);
    for (;;) {
        const std::size_t comma = names.find(',');
        std::string_view name = names.substr(0, comma);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        if (name.empty()) throw "a needed procedure's name is missing";
        if (needed.count == kMostNeededProcedures) throw "a guarded body needs at most three procedures";
        const std::uint32_t number = procedure_numbered(name);
        for (std::size_t k = 0; k < needed.count; ++k) {
            if (needed.numbers[k] == number) throw "a needed procedure is named twice";
        }
        needed.numbers[needed.count++] = number;
        if (comma == std::string_view::npos) return needed;
        names.remove_prefix(comma + 1);
    }
}

// The body of shape `Shape` whose steps are `Steps`, as a registration
// line names it.
template <BodyShape Shape, BodySteps Steps>
struct BodyOf {
    static constexpr BodyShape shape = Shape;
    static std::int32_t run(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
        return rule_body<Shape, Steps>(ctx, args, count);
    }
};

#define LORVANA_RULE_BODY(...)                                                                             \
    template <>                                                                                            \
    std::int32_t written_body<__VA_ARGS__::shape.procedure>(RuleContext * ctx, const std::uint32_t* args,  \
                                                            std::int32_t count) {                          \
        return __VA_ARGS__::run(ctx, args, count);                                                         \
    }
// NEEDED is the parenthesised list of names: (misc_chars, delimit_sentence).
#define LORVANA_RULE_BODY_NEEDING(NEEDED, ...)                                                             \
    static_assert(needed_procedures(LORVANA_RULE_BODY_NAMES NEEDED).count > 0);                            \
    LORVANA_RULE_BODY(__VA_ARGS__)
#define LORVANA_RULE_BODY_NAMES(...) #__VA_ARGS__
#define LORVANA_RULE_FAMILY_BODY(NAME, FRAME, STEPS)                                                       \
    template <>                                                                                            \
    std::int32_t written_body<procedure_numbered(#NAME)>(RuleContext * ctx, const std::uint32_t* args,     \
                                                         std::int32_t count) {                             \
        [[maybe_unused]] constexpr std::uint32_t kThisProcedure = procedure_numbered(#NAME);              \
        return rule_body<body_shape(#NAME, FRAME), &STEPS<kThisProcedure>>(ctx, args, count);             \
    }

}  // namespace lorvana
