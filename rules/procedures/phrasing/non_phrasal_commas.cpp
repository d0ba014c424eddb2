// The commas that end no phrase: before the comma phrases of a major
// phrase are walked, each comma boundary inside it is offered to the
// language (rule module f61_16), and Portuguese takes away the boundary of
// a comma followed by one adverbial word and another comma (rule module
// f61_38): "Ele, ainda, saiu." is said as one phrase up to the second
// comma, while "Ele, porém, saiu." keeps both, a sentence adverb standing
// apart.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::phrasing;
using place_tests::same_place;
using place_tests::same_value;
using scan_steps::scan_left_from;
using scan_steps::unit_has;

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kAdverb = value_of(Stream::word, "category", "adv");
constexpr std::uint8_t kMente = value_of(Stream::word, "subcat", "mente");
constexpr std::uint8_t kSentenceAdverb = value_of(Stream::word, "subcat", "sentadv");
constexpr std::uint8_t kDegree = value_of(Stream::word, "subcat", "degree");
constexpr std::uint8_t kTodo = value_of(Stream::word, "subcat", "todo");
constexpr std::uint8_t kMais = value_of(Stream::word, "subcat", "mais");

// Is `at` a phrase boundary? A leftward scan of inton_phr starts only there.
bool phrase_boundary(RuleBody& b, Var at) { return scan_left_from(b, Stream::inton_phr, at); }

// handle_non_phrasal_commas: the boundary being looked at, the major
// phrase's end, and the phrase boundary where the walk goes on after a
// boundary was taken away.
constexpr auto kHandleFrame = frame(kPointer, kPointer, kPointer);

std::int32_t handle_non_phrasal_commas_steps(RuleBody& b) {
    constexpr Local kPos = kHandleFrame[0];
    constexpr Local kBound = kHandleFrame[1];
    constexpr Local kResume = kHandleFrame[2];
    constexpr Label kLoopStart = 1;
    constexpr Label kLoopTest = 2;
    constexpr Label kOffer = 3;
    constexpr Label kStep = 4;
    constexpr Label kDone = 5;
    b.pointer_local(kPos);
    b.pointer_local(kBound);
    b.pointer_local(kResume);
    b.no_fence();
    // With phrase prediction off every comma keeps its phrase.
    if (same_value(b, global::phrasing::phrase_prediction, global::false_val)) return b.fail();
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // A walk over the phrase boundaries of the major phrase.
                b.startloop(kDone);
                b.copyvar(kPos, global::phrasing::stretch_start_ptr);
                b.copyvar(kBound, global::phrasing::major_phrase_end_ptr);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the major phrase's end.
                step = b.forall_to_test(kPos, kBound) != 0 ? b.backtrack() : kOffer;
                break;
            case kOffer:  // A boundary inside the major phrase (its start is none)
                          // goes to the language. When the language takes it away,
                          // the walk goes on from the next phrase boundary there.
                if (phrase_boundary(b, kPos) && !same_place(b, kPos, global::phrasing::stretch_start_ptr) &&
                    b.call<"lang_non_phrasal_comma">(kPos) == 0 && !phrase_boundary(b, kPos)) {
                    b.lpta_loadp(kPos);
                    b.lpta_ctxtr(Stream::inton_phr);
                    b.lpta_storep(kResume);
                    if (b.forall_cont_from(kDone, kLoopStart, 0, kPos, kResume) == 2) {
                        b.backtrack();  // takes the loop's pending label: the walk goes on here
                    }
                    step = kLoopTest;
                    break;
                }
                step = kStep;
                break;
            case kStep:  // On to the next phrase boundary; the major phrase's end
                         // is not offered.
                step = b.forto_adv_r(kDone, kLoopStart, kLoopTest, Stream::inton_phr, kPos, kBound) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// por_non_phrasal_comma: the comma's boundary.
constexpr auto kPorCommaFrame = frame(kPointer);

std::int32_t por_non_phrasal_comma_steps(RuleBody& b) {
    constexpr Local kComma = kPorCommaFrame[0];  // parameter 1
    constexpr Label kWord = 1;
    constexpr Label kPlainAdverb = 2;
    constexpr Label kDegreeWord = 3;
    constexpr Label kTodoWord = 4;
    constexpr Label kMaisWord = 5;
    constexpr Label kPassWord = 6;
    constexpr Label kBoundary = 7;
    constexpr Label kComma2 = 8;
    constexpr Label kRemove = 9;
    constexpr Label kKeep = 10;
    b.bind(kComma, 1);
    b.fence(0, kc::comma_rules_no_fence);
    for (Label step = kWord;;) {
        switch (step) {
            case kWord:  // The word after the comma.
                b.starttest(kKeep);
                b.lpta_loadp(kComma);
                step = b.setscan_r(Stream::word) != 0 ? b.backtrack() : kPlainAdverb;
                break;
            // The adverbial words, each tried on the word from the same place:
            // an adverb that is neither in -mente nor a sentence adverb (ainda,
            // também), a degree word (pouco, quase), todo or mais.
            case kPlainAdverb:
                b.bspush_ca_scan(kDegreeWord);
                step = unit_has(b, Stream::word, kCategory, kAdverb) && !unit_has(b, Stream::word, kSubcat, kMente) &&
                               !unit_has(b, Stream::word, kSubcat, kSentenceAdverb)
                           ? kPassWord
                           : b.backtrack();
                break;
            case kDegreeWord:
                b.bspush_ca_scan(kTodoWord);
                step = unit_has(b, Stream::word, kSubcat, kDegree) ? kPassWord : b.backtrack();
                break;
            case kTodoWord:
                b.bspush_ca_scan(kMaisWord);
                step = unit_has(b, Stream::word, kSubcat, kTodo) ? kPassWord : b.backtrack();
                break;
            case kMaisWord:
                step = unit_has(b, Stream::word, kSubcat, kMais) ? kPassWord : b.backtrack();
                break;
            case kPassWord:  // Past the word, at a phrase boundary of its own.
                step = b.advance_tok() != 0 ? b.backtrack() : kBoundary;
                break;
            case kBoundary:  // Each of the coincident places there that bounds a phrase in turn.
                step = b.test_synch(kBoundary, 1, kc::phrase_unit) != 0 ? b.backtrack() : kComma2;
                break;
            case kComma2:  // The next character there is the comma.
                step = b.chstream(kComma2, Stream::inp) != 0 ||
                               b.test_string_s(Stream::inp, 1, kc::comma_after_adverb) != 0
                           ? b.backtrack()
                           : kRemove;
                break;
            case kRemove:  // The first comma ends no phrase: its boundary goes.
                b.lpta_loadp(kComma);
                b.delete_1pt(Stream::inton_phr);
                return b.succeed();
            default:  // kKeep, or nothing left to try.
                return b.fail_at(step, kKeep);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("handle_non_phrasal_commas", kHandleFrame), &handle_non_phrasal_commas_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_non_phrasal_comma", kPorCommaFrame), &por_non_phrasal_comma_steps>)

}  // namespace lorvana
