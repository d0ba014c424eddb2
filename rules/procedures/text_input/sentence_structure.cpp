// Closing a phrase, a sentence or the input read so far (rule module
// f61_18, the structural part).
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::is_null;
using text_input::insert_separator_before;
using text_input::unit_ends_at;
using text_input::unit_left_of;

// create_sentence: the end, and the start of the last word segment.
constexpr auto kCreateSentenceFrame = frame(kPointer, kPointer);
// handle_end_of_ruvel: the end.
constexpr auto kHandleEndFrame = frame(kPointer);
// create_final_sync: the start (out) and the end.
constexpr auto kCreateFinalSyncFrame = frame(kPointer, kPointer);
// build_phrase_final_structure: the place after the mark.
constexpr auto kPhraseFinalFrame = frame(kPointer);
// init_ptr_End_reproc_string: the token's two syncs.
constexpr auto kReprocEndFrame = frame(kPointer, kPointer);

std::int32_t create_sentence_steps(RuleBody& b) {
    constexpr Local kEnd = kCreateSentenceFrame[0];    // parameter 1
    constexpr Local kStart = kCreateSentenceFrame[1];  // where the last word segment begins
    constexpr Label kDelimit = 3;
    constexpr Label kDone = 4;
    b.bind(kEnd, 1);
    b.pointer_local(kStart);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Where the last word segment starts; the break pending is the sentence's.
                if (unit_ends_at(b, kEnd, Stream::word)) {
                    // A word ends right here: a separator closes it, and its
                    // boundary is projected onto the separator's sync.
                    insert_separator_before(b, kEnd, kStart);
                    b.call<"project_word_boundary_sync">(kStart, kEnd);
                } else {
                    // Only syncs since the last word: the segment starts right after it.
                    b.lpta_loadp(kEnd);
                    if (b.lpta_tstctxtl(Stream::word) == 0) b.lpta_movel(Stream::word);
                    b.lpta_storep(kStart);
                }
                b.assign(global::text::phrase_type, b.read(global::text::phr_type_13));
                step = 2;
                break;
            case 2:  // The phrasing rules over the segment, as a test; when they
                     // fail, the sentence is delimited whole (step 3).
                b.starttest(kDelimit);
                step = b.call<"build_phrases">(kStart, kEnd) != 0 ? b.backtrack() : kDone;
                break;
            case kDelimit:
                b.call<"delimit_sentence">(kStart, kEnd);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t handle_end_of_ruvel_steps(RuleBody& b) {
    constexpr Local kEnd = kHandleEndFrame[0];  // parameter 1
    b.bind(kEnd, 1);
    b.no_fence();
    if (unit_left_of(b, kEnd, Stream::word)) {
        b.call<"create_sentence">(kEnd);
    } else {
        // No word at all: the driver disposes of the sentence without words.
        b.assign(global::text::end_without_words, 1);
    }
    return b.succeed();
}

std::int32_t create_final_sync_steps(RuleBody& b) {
    constexpr Local kStart = kCreateFinalSyncFrame[0];  // parameter 1 (out)
    constexpr Local kEnd = kCreateFinalSyncFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // The input read so far gets a final unit; what comes later is read
    // in after it.
    insert_separator_before(b, kEnd, kStart);
    if (unit_ends_at(b, kEnd, Stream::word)) {
        b.call<"project_word_boundary_sync">(kStart, kEnd);
    } else if (unit_ends_at(b, kEnd, Stream::phone)) {
        b.lpta_loadp(kEnd);
        b.rpta_loadp(kStart);
        b.proj_l(Stream::phone);
    }
    b.write_back(kStart, 1);
    return b.succeed();
}

std::int32_t build_phrase_final_structure_steps(RuleBody& b) {
    constexpr Local kAt = kPhraseFinalFrame[0];  // parameter 1 (in and out, unchanged)
    b.bind(kAt, 1);
    b.no_fence();
    // A mark followed directly by a character gets a separator after it;
    // a space already separates.
    b.lpta_loadp(kAt);
    if (b.setscan_r(Stream::inp) == 0 && b.advance_tok() == 0) {
        b.lpta_loadp(kAt);
        b.setscan_r(Stream::inp);
        if (b.test_string_s(Stream::inp, 1, constant::text_input::space_tested) != 0) {
            b.lpta_loadp(kAt);
            b.insert_r(Stream::inp, 2, constant::text_input::separator, 0);
        }
    }
    if (b.read(global::text::phrase_type) == 0) b.assign(global::text::phrase_type, b.read(global::text::phr_type_comma));
    b.write_back(kAt, 1);
    return b.succeed();
}

std::int32_t init_ptr_End_reproc_string_steps(RuleBody& b) {
    constexpr Local kTok = kReprocEndFrame[0];     // parameter 1
    constexpr Local kTokEnd = kReprocEndFrame[1];  // parameter 2
    constexpr Label kUnit = 2;
    constexpr Label kPassed = 3;
    constexpr Label kUnfence = 4;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.fence(1, constant::text_input::text_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Only a pending expansion can end. The phrase fence at the token's
                     // start bounds the search to the token: scan inp leftward from its
                     // end, a unit a round (no inp there: step 4).
                if (is_null(b, global::text::end_reproc_string)) return b.fail();
                b.lpta_loadp(kTok);
                b.addfence(Stream::inton_phr);
                b.startloop(kUnfence);
                b.bspush_ca(kUnfence);
                b.lpta_loadp(kTokEnd);
                step = b.setscan_l(Stream::inp) != 0 ? b.backtrack() : kUnit;
                break;
            case kUnit:  // Does the end of the expansion lie here (step 3)? If not, step
                         // over the unit; where the scan cannot advance, the end lies
                         // beyond the token (step 4).
                b.bspush_ca(kUnfence);
                b.lpta_loadp(global::text::end_reproc_string);
                if (b.test_ptr() == 0) {
                    step = kPassed;
                    break;
                }
                if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = b.while_iterate(kUnit, kUnit) == 2 ? b.backtrack() : kUnit;
                break;
            case kPassed:  // Normalisation has passed the end of the expansion.
                b.assign(global::text::reproc_kind, 0);
                b.copyvar(global::text::end_reproc_string, global::text::null_ptr);
                if (b.read(global::text::letter_seq_kind) == 1) b.assign(global::text::letter_seq_kind, 0);
                step = kUnfence;
                break;
            case kUnfence:  // The fence bit goes again, whether the end was found or not.
                b.lpta_loadp(kTok);
                b.remfence(Stream::inton_phr);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("create_sentence", kCreateSentenceFrame), &create_sentence_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("handle_end_of_ruvel", kHandleEndFrame), &handle_end_of_ruvel_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("create_final_sync", kCreateFinalSyncFrame), &create_final_sync_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("build_phrase_final_structure", kPhraseFinalFrame), &build_phrase_final_structure_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_ptr_End_reproc_string", kReprocEndFrame), &init_ptr_End_reproc_string_steps>)

}  // namespace lorvana
