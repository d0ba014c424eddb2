// Closing a phrase, a sentence or the input read so far (rule module
// f61_18, the structural part).
#include "rules/procedures/text_input/sentence_structure.h"

#include <cstdint>

#include "rules/procedures/text_input/text_constants.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using text_input::kSeparator;
using text_input::kSpaceTested;
using text_input::kTextFence;

// Does a unit of `s` end right at `at`, with no sync of `s` between it
// and `at`?
bool unit_ends_at(RuleBody& b, Var at, Stream s) {
    b.lpta_loadp(at);
    if (b.setscan_l(s) != 0) return false;
    // A gap step that moves means a sync of s comes first.
    if (b.advanc() == 0) return false;
    b.lpta_loadp(at);
    b.setscan_l(s);
    return b.advance_tok() == 0;
}

// Is there a unit of `s` anywhere left of `at`?
bool unit_left_of(RuleBody& b, Var at, Stream s) {
    b.lpta_loadp(at);
    return b.setscan_l(s) == 0 && b.advance_tok() == 0;
}

// Does the pointer cell hold the place of `null_ptr`?
bool is_null(RuleBody& b, Var p) {
    b.lpta_loadpn(p);
    b.rpta_loadpn(global::no_unit);
    return b.compare_ptas() == 0 && b.testeq() == 0;
}

// One separator unit in inp right before `end`; `start` := the sync before it.
void insert_separator_before(RuleBody& b, Var end, Var start) {
    b.lpta_loadp(end);
    b.rpta_loadp(end);
    b.insert_l(Stream::inp, 2, kSeparator, 0);
    b.lpta_storep(start);
}

}  // namespace

std::int32_t create_sentence_steps(RuleBody& b) {
    constexpr Local kEnd = pointer_slot(0);    // parameter 1
    constexpr Local kStart = pointer_slot(1);  // where the last word segment begins
    b.bind(kEnd, 1);
    b.pointer_local(kStart);
    b.no_fence();
    if (unit_ends_at(b, kEnd, Stream::word)) {
        // A word ends right here: a separator closes it, and its boundary
        // is projected onto the separator's sync.
        insert_separator_before(b, kEnd, kStart);
        b.call<"project_word_boundary_sync">(kStart, kEnd);
    } else {
        // Only syncs since the last word: the segment starts right after it.
        b.lpta_loadp(kEnd);
        if (b.lpta_tstctxtl(Stream::word) == 0) b.lpta_movel(Stream::word);
        b.lpta_storep(kStart);
    }
    b.assign(global::phrase_type, b.read(global::tone_type_13));
    if (b.call<"build_phrases">(kStart, kEnd) != 0) b.call<"delimit_sentence">(kStart, kEnd);
    return b.succeed();
}

std::int32_t handle_end_of_ruvel_steps(RuleBody& b) {
    constexpr Local kEnd = pointer_slot(0);  // parameter 1
    b.bind(kEnd, 1);
    b.no_fence();
    if (unit_left_of(b, kEnd, Stream::word)) {
        b.call<"create_sentence">(kEnd);
    } else {
        // No word at all: the driver disposes of the sentence without words.
        b.assign(global::no_words, 1);
    }
    return b.succeed();
}

std::int32_t create_final_sync_steps(RuleBody& b) {
    constexpr Local kStart = pointer_slot(0);  // parameter 1 (out)
    constexpr Local kEnd = pointer_slot(1);    // parameter 2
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
    constexpr Local kAt = pointer_slot(0);  // parameter 1 (in and out, unchanged)
    b.bind(kAt, 1);
    b.no_fence();
    // A mark followed directly by a character gets a separator after it;
    // a space already separates.
    b.lpta_loadp(kAt);
    if (b.setscan_r(Stream::inp) == 0 && b.advance_tok() == 0) {
        b.lpta_loadp(kAt);
        b.setscan_r(Stream::inp);
        if (b.test_string_s(Stream::inp, 1, kSpaceTested) != 0) {
            b.lpta_loadp(kAt);
            b.insert_r(Stream::inp, 2, kSeparator, 0);
        }
    }
    if (b.read(global::phrase_type) == 0) b.assign(global::phrase_type, b.read(global::tone_type_1));
    b.write_back(kAt, 1);
    return b.succeed();
}

std::int32_t init_ptr_End_reproc_string_steps(RuleBody& b) {
    constexpr Local kTok = pointer_slot(0);     // parameter 1
    constexpr Local kTokEnd = pointer_slot(1);  // parameter 2
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.fence(1, kTextFence);
    if (is_null(b, global::end_reproc_string)) return b.fail();
    // The phrase fence at the token's start bounds the search to the token.
    b.lpta_loadp(kTok);
    b.addfence(Stream::inton_phr);
    b.lpta_loadp(kTokEnd);
    if (b.setscan_l(Stream::inp) == 0) {
        for (;;) {
            b.lpta_loadp(global::end_reproc_string);
            if (b.test_ptr() == 0) {
                // Normalisation has passed the end of the expansion.
                b.assign(global::reproc_kind, 0);
                b.copyvar(global::end_reproc_string, global::no_unit);
                if (b.read(global::letter_seq_kind) == 1) b.assign(global::letter_seq_kind, 0);
                break;
            }
            if (b.advance_tok() != 0) break;
        }
    }
    b.lpta_loadp(kTok);
    b.remfence(Stream::inton_phr);
    return b.succeed();
}

}  // namespace lorvana
