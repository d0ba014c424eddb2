// Rule module f61_16, the major phrases: the edges of the stretch that one
// punctuation mark ends, its last intonation phrase, and the features the
// phrase types and the special phrase kinds give the current phrase before
// it is inserted.
#include <cstdint>

#include "rules/procedures/phrasing/phrase_fields.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using phrasing::set_phrase_field;
using place_tests::same_value;

constexpr std::uint8_t kType = field_of(Stream::inton_phr, "type");
constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kPhrTone = field_of(Stream::inton_phr, "phr_tone");
constexpr std::uint8_t kBoundTone = field_of(Stream::inton_phr, "bound_tone");
constexpr std::uint8_t kWindSize = field_of(Stream::inton_phr, "wind_size");

constexpr std::uint8_t kTypeSemicolon = value_of(Stream::inton_phr, "type", ";");
constexpr std::uint8_t kTypeExclam = value_of(Stream::inton_phr, "type", "!");
constexpr std::uint8_t kTypeExclam2 = value_of(Stream::inton_phr, "type", "!!");
constexpr std::uint8_t kTypeQuest2 = value_of(Stream::inton_phr, "type", "??");
constexpr std::uint8_t kTypeAlt = value_of(Stream::inton_phr, "type", "alt?");
constexpr std::uint8_t kTypeWh = value_of(Stream::inton_phr, "type", "wh?");
constexpr std::uint8_t kNucL = value_of(Stream::inton_phr, "nuc_tone", "L");
constexpr std::uint8_t kNucLHS = value_of(Stream::inton_phr, "nuc_tone", "LHS");
constexpr std::uint8_t kNucHLS = value_of(Stream::inton_phr, "nuc_tone", "HLS");
constexpr std::uint8_t kNucNone = value_of(Stream::inton_phr, "nuc_tone", "none");
constexpr std::uint8_t kNucNoneZero = value_of(Stream::inton_phr, "nuc_tone", "noneZero");
constexpr std::uint8_t kPhrLow = value_of(Stream::inton_phr, "phr_tone", "l");
constexpr std::uint8_t kPhrHigh = value_of(Stream::inton_phr, "phr_tone", "h");
constexpr std::uint8_t kBoundLow = value_of(Stream::inton_phr, "bound_tone", "lb");
constexpr std::uint8_t kBoundHigh = value_of(Stream::inton_phr, "bound_tone", "hb");

// The window sizes of the exclamations and the double question.
constexpr std::int16_t kWindowQuest2 = 7;
constexpr std::int16_t kWindowExclam = 8;
constexpr std::int16_t kWindowExclam2 = 10;

// One field of the current phrase.
constexpr Var current(std::uint8_t k) { return field(global::phrasing::curr_phrase, k); }

// Whether the current phrase's type is v.
bool phrase_type_is(RuleBody& b, std::uint8_t v) {
    b.npush_v(current(kType));
    b.ncompare_s(v);
    return b.testeq() == 0;
}

// delimit_major_phrase: where the major phrase ends.
constexpr auto kDelimitMajorPhraseFrame = frame(kPointer);

std::int32_t delimit_major_phrase_steps(RuleBody& b) {
    constexpr Local kEnd = kDelimitMajorPhraseFrame[0];  // parameter 1
    b.bind(kEnd, 1);
    b.no_fence();
    // The left edge: the last sync mark before the phrase's first word.
    b.lpta_loadpn(global::phrasing::stretch_start_ptr);
    b.lpta_ctxtr(Stream::word);
    b.lpta_mover(Stream::word);
    b.lpta_storep(global::phrasing::stretch_start_ptr);
    // The right edge: the first sync mark after its last word.
    b.lpta_loadpn(kEnd);
    b.lpta_ctxtl(Stream::word);
    b.lpta_movel(Stream::word);
    b.lpta_storep(global::phrasing::major_phrase_end_ptr);
    // Both edges bound the phrases the major phrase is divided into.
    b.lpta_loadp(global::phrasing::stretch_start_ptr);
    b.proj_def(Stream::inton_phr);
    b.lpta_loadp(global::phrasing::major_phrase_end_ptr);
    b.proj_def(Stream::inton_phr);
    return b.succeed();
}

// insert_major_phrase: the pause span, and where the last phrase starts.
constexpr auto kInsertMajorPhraseFrame = frame(kPointer, kPointer, kPointer);

std::int32_t insert_major_phrase_steps(RuleBody& b) {
    constexpr Local kPauseStart = kInsertMajorPhraseFrame[0];  // parameter 1
    constexpr Local kPauseEnd = kInsertMajorPhraseFrame[1];    // parameter 2
    constexpr Local kStart = kInsertMajorPhraseFrame[2];
    constexpr Label kInsert = 2;
    b.bind(kPauseStart, 1);
    b.bind(kPauseEnd, 2);
    b.pointer_local(kStart);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The last phrase starts at the phrase boundary just left
                     // of the major phrase's end: its start, or the end of the
                     // last comma phrase.
                b.starttest(kInsert);
                b.lpta_loadp(global::phrasing::major_phrase_end_ptr);
                if (b.setscan_l(Stream::inton_phr) != 0 || b.advanc() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kInsert, kStart);
                step = kInsert;
                break;
            case kInsert:  // Its features, then the phrase and its pause.
                b.call<"assign_major_phr_features">(kStart, global::phrasing::major_phrase_end_ptr);
                b.call<"insert_phrase">(kStart, global::phrasing::major_phrase_end_ptr, kPauseStart, kPauseEnd);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// period_phrase: the phrase's edges, which the decision does not need.
constexpr auto kPeriodPhraseFrame = frame(kPointer, kPointer);

std::int32_t period_phrase_steps(RuleBody& b) {
    b.bind(kPeriodPhraseFrame[0], 1);
    b.bind(kPeriodPhraseFrame[1], 2);
    b.no_fence();
    if (same_value(b, global::phrasing::phrase_punct, global::phrasing::period_punct)) return b.succeed();
    return b.fail();
}

std::int32_t semicolon_phrase_steps(RuleBody& b) {
    b.no_fence();
    if (!same_value(b, global::phrasing::phrase_punct, global::phrasing::semicolon_punct)) return b.fail();
    // A semicolon phrase is followed by the longer pause.
    set_phrase_field(b, kType, kTypeSemicolon);
    b.copyvar(global::phrasing::phrase_pause, global::phrasing::pause_250);
    return b.succeed();
}

// exclam_phrase: where the major phrase ends.
constexpr auto kExclamPhraseFrame = frame(kPointer);

std::int32_t exclam_phrase_steps(RuleBody& b) {
    constexpr Local kEnd = kExclamPhraseFrame[0];  // parameter 1
    b.bind(kEnd, 1);
    b.no_fence();
    std::uint8_t type = 0;
    if (same_value(b, global::phrasing::phrase_punct, global::phrasing::exclam_punct) ||
        same_value(b, global::phrasing::phrase_punct, global::phrasing::inner_exclam_punct)) {
        type = kTypeExclam;
    } else if (same_value(b, global::phrasing::phrase_punct, global::phrasing::exclam2_punct)) {
        type = kTypeExclam2;
    } else {
        return b.fail();
    }
    set_phrase_field(b, kType, type);
    set_phrase_field(b, kNucTone, kNucLHS);
    b.call<"set_window_size">();
    // An exclamation inside a quotation, right before its closing quote: a
    // short pause, and the next phrase is the one after a quotation.
    if (same_value(b, global::phrasing::phrase_punct, global::phrasing::inner_exclam_punct) &&
        b.call<"precedes_end_quote">(kEnd) == 0) {
        b.copyvar(global::phrasing::next_phr_context, global::phrasing::end_quote_ctx);
        b.copyvar(global::phrasing::phrase_pause, global::phrasing::pause_50);
    }
    return b.succeed();
}

std::int32_t set_window_size_steps(RuleBody& b) {
    b.no_fence();
    // A window set already stays.
    if (b.test_var_eq(current(kWindSize), 0) != 0) return b.succeed();
    if (phrase_type_is(b, kTypeQuest2)) {
        b.move_i(current(kWindSize), kWindowQuest2);
    } else if (phrase_type_is(b, kTypeExclam)) {
        b.move_i(current(kWindSize), kWindowExclam);
    } else if (phrase_type_is(b, kTypeExclam2)) {
        b.move_i(current(kWindSize), kWindowExclam2);
    }
    return b.succeed();
}

std::int32_t assign_wh_quest_features_steps(RuleBody& b) {
    b.no_fence();
    set_phrase_field(b, kType, kTypeWh);
    set_phrase_field(b, kNucTone, kNucL);
    set_phrase_field(b, kPhrTone, kPhrHigh);
    set_phrase_field(b, kBoundTone, kBoundHigh);
    return b.succeed();
}

std::int32_t assign_alt_quest_features_steps(RuleBody& b) {
    b.no_fence();
    set_phrase_field(b, kType, kTypeAlt);
    set_phrase_field(b, kNucTone, kNucHLS);
    set_phrase_field(b, kPhrTone, kPhrLow);
    set_phrase_field(b, kBoundTone, kBoundLow);
    return b.succeed();
}

// assign_currPhr_vals: where the phrase starts.
constexpr auto kAssignCurrPhrValsFrame = frame(kPointer);

std::int32_t assign_currPhr_vals_steps(RuleBody& b) {
    constexpr Local kStart = kAssignCurrPhrValsFrame[0];  // parameter 1
    constexpr Label kCountWords = 1;
    constexpr Label kShortPhrase = 2;
    constexpr Label kDone = 3;
    b.bind(kStart, 1);
    b.no_fence();
    // The words of a said phrase are counted inside its own phrase.
    b.fence(1, constant::phrasing::phrase_fence);
    if (b.test_var_eq(global::phrasing::prev_phr_context, 0) == 0) return b.fail();
    Label first = kDone;
    if (same_value(b, global::phrasing::prev_phr_context, global::phrasing::end_quote_ctx)) {
        set_phrase_field(b, kNucTone, kNucNone);
    } else if (same_value(b, global::phrasing::prev_phr_context, global::phrasing::tag_ctx)) {
        set_phrase_field(b, kNucTone, kNucNoneZero);
        set_phrase_field(b, kPhrTone, kPhrLow);
    } else if (same_value(b, global::phrasing::prev_phr_context, global::phrasing::end_quote_quest_ctx)) {
        set_phrase_field(b, kNucTone, kNucNone);
        first = kCountWords;
    } else if (same_value(b, global::phrasing::prev_phr_context, global::phrasing::vocative_ctx)) {
        set_phrase_field(b, kNucTone, kNucNone);
        set_phrase_field(b, kBoundTone, kBoundHigh);
    }
    for (Label step = first;;) {
        switch (step) {
            case kCountWords: {  // A said phrase after a question: does it
                                 // hold seven words or more?
                b.starttest(kShortPhrase);
                b.lpta_loadp(kStart);
                const bool long_phrase = b.setscan_r(Stream::word) == 0 && b.advance_tok() == 0 &&
                                         b.advance_tok() == 0 && b.advance_tok() == 0 && b.advance_tok() == 0 &&
                                         b.advance_tok() == 0 && b.advance_tok() == 0 && b.advance_tok() == 0;
                step = long_phrase ? kDone : b.backtrack();
                break;
            }
            case kShortPhrase:  // A shorter one ends high, with no nuclear tone.
                set_phrase_field(b, kNucTone, kNucNoneZero);
                set_phrase_field(b, kPhrTone, kPhrHigh);
                set_phrase_field(b, kBoundTone, kBoundHigh);
                step = kDone;
                break;
            case kDone:  // The kind is used up.
                b.move_i(global::phrasing::prev_phr_context, 0);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("delimit_major_phrase", kDelimitMajorPhraseFrame), &delimit_major_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_major_phrase", kInsertMajorPhraseFrame), &insert_major_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("period_phrase", kPeriodPhraseFrame), &period_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("semicolon_phrase", kNoLocals), &semicolon_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("exclam_phrase", kExclamPhraseFrame), &exclam_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_window_size", kNoLocals), &set_window_size_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_wh_quest_features", kNoLocals), &assign_wh_quest_features_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_alt_quest_features", kNoLocals), &assign_alt_quest_features_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_currPhr_vals", kAssignCurrPhrValsFrame), &assign_currPhr_vals_steps>)

}  // namespace lorvana
