// The features of a major phrase: the punctuation code that closed it picks
// the phrase type (comma, question, and the others), which sets the tones,
// break index and window of the phrase, its pause and what it leaves for
// the next phrase; a sentence end and a phrase-final mark add their own.
// Also the test for a quotation that closes right after the phrase.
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
constexpr std::uint8_t kBkIndex = field_of(Stream::inton_phr, "bk_index");
constexpr std::uint8_t kInpName = field_of(Stream::inp, "name");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kStraightDouble = value_of(Stream::inp, "name", "\"");  // 96
constexpr std::uint8_t kCurlyClosing = value_of(Stream::inp, "name", "\x94");  // 168

// assign_major_phr_features: the bounds of the major phrase.
constexpr auto kMajorFeaturesFrame = frame(kPointer, kPointer);

std::int32_t assign_major_phr_features_steps(RuleBody& b) {
    constexpr Local kStart = kMajorFeaturesFrame[0];  // parameter 1
    constexpr Local kEnd = kMajorFeaturesFrame[1];    // parameter 2
    constexpr Label kPeriod = 1;
    constexpr Label kComma = 2;
    constexpr Label kQuestion = 3;
    constexpr Label kExclamation = 4;
    constexpr Label kSemicolon = 5;
    constexpr Label kTyped = 6;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = kPeriod;;) {
        switch (step) {
            case kPeriod:  // The phrase types in turn, up to the first that takes the code.
                step = b.call<"period_phrase">(kStart, kEnd) == 0 ? kTyped : kComma;
                break;
            case kComma:
                step = b.call<"comma_phrase">() == 0 ? kTyped : kQuestion;
                break;
            case kQuestion:
                step = b.call<"question_phrase">(kStart, kEnd) == 0 ? kTyped : kExclamation;
                break;
            case kExclamation:
                step = b.call<"exclam_phrase">(kEnd) == 0 ? kTyped : kSemicolon;
                break;
            case kSemicolon:
                b.call<"semicolon_phrase">();
                step = kTyped;
                break;
            case kTyped:  // What a sentence end, the context and a phrase-final mark add;
                          // the code has typed its phrase.
                b.call<"assign_sent_final_features">();
                b.call<"assign_currPhr_vals">(kStart);
                b.call<"assign_phr_final_anno_features">();
                b.move_i(global::phrasing::phrase_punct, 0);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t comma_phrase_steps(RuleBody& b) {
    b.no_fence();
    // A comma phrase starts from the comma phrase's features and pause.
    if (!same_value(b, global::phrasing::comma_punct, global::phrasing::phrase_punct)) return b.fail();
    b.call<"set_phrase_defaults">(global::phrasing::comma_punct);
    return b.succeed();
}

// question_phrase: the bounds of the phrase, and the kind of question.
constexpr auto kQuestionFrame = frame(kPointer, kPointer, kShort);

std::int32_t question_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kQuestionFrame[0];  // parameter 1
    constexpr Local kEnd = kQuestionFrame[1];    // parameter 2
    constexpr Local kQuestKind = kQuestionFrame[2];
    constexpr Label kIsQuestion = 1;
    constexpr Label kWhHere = 2;
    constexpr Label kAltHere = 3;
    constexpr Label kFromStretch = 4;
    constexpr Label kAltFromStretch = 5;
    constexpr Label kWh = 6;
    constexpr Label kAlt = 7;
    constexpr Label kFeatures = 8;
    constexpr Label kQuoteEnd = 9;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kQuestKind);
    b.no_fence();
    for (Label step = kIsQuestion;;) {
        switch (step) {
            case kIsQuestion:  // Only a question mark makes a question; a plain one unless
                               // the words say otherwise.
                if (!same_value(b, global::phrasing::quest_punct, global::phrasing::phrase_punct) &&
                    !same_value(b, global::phrasing::inner_quest_punct, global::phrasing::phrase_punct) &&
                    !same_value(b, global::phrasing::quest2_punct, global::phrasing::phrase_punct)) {
                    return b.fail();
                }
                b.move_i(kQuestKind, 0);
                step = same_value(b, global::lang_code_6, global::phrasing::language) ? kFeatures : kWhHere;
                break;
            case kWhHere:  // A wh-question or an alternative question by its own words ...
                step = b.call<"isitWH">(kStart, kEnd) == 0 ? kWh : kAltHere;
                break;
            case kAltHere:
                step = b.call<"isitAlt">(kStart, kEnd) == 0 ? kAlt : kFromStretch;
                break;
            case kFromStretch:  // ... or by the words of the whole stretch, when the
                                // phrase starts inside it.
                b.lpta_loadp(global::phrasing::stretch_start_ptr);
                b.rpta_loadp(kStart);
                if (b.compare_ptas() != 0 || b.testneq() != 0) {
                    step = kFeatures;
                    break;
                }
                step = b.call<"isitWH">(global::phrasing::stretch_start_ptr, kEnd) == 0 ? kWh : kAltFromStretch;
                break;
            case kAltFromStretch:
                step = b.call<"isitAlt">(global::phrasing::stretch_start_ptr, kEnd) == 0 ? kAlt : kFeatures;
                break;
            case kWh:
                b.copyvar(kQuestKind, global::phrasing::wh_quest);
                step = kFeatures;
                break;
            case kAlt:
                b.copyvar(kQuestKind, global::phrasing::alt_quest);
                step = kFeatures;
                break;
            case kFeatures:  // The kind's tones and type.
                if (same_value(b, global::phrasing::wh_quest, kQuestKind)) {
                    b.call<"assign_wh_quest_features">();
                } else if (same_value(b, global::phrasing::alt_quest, kQuestKind)) {
                    b.call<"assign_alt_quest_features">();
                } else {
                    b.call<"assign_default_quest_features">();
                }
                step = kQuoteEnd;
                break;
            case kQuoteEnd:  // A question inside the sentence that a quotation closes:
                             // a short pause, and the next phrase knows of the quote.
                if (same_value(b, global::phrasing::inner_quest_punct, global::phrasing::phrase_punct) &&
                    b.call<"precedes_end_quote">(kEnd) == 0) {
                    if (b.test_var_eq(kQuestKind, 0) == 0) {
                        b.copyvar(global::phrasing::next_phr_context, global::phrasing::end_quote_quest_ctx);
                    } else {
                        b.copyvar(global::phrasing::next_phr_context, global::phrasing::end_quote_ctx);
                    }
                    b.copyvar(global::phrasing::phrase_pause, global::phrasing::pause_50);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t assign_default_quest_features_steps(RuleBody& b) {
    b.no_fence();
    // A yes/no question: low nucleus, rising to a high boundary.
    if (same_value(b, global::phrasing::quest2_punct, global::phrasing::phrase_punct)) {
        set_phrase_field(b, kType, value_of(Stream::inton_phr, "type", "??"));
    } else {
        set_phrase_field(b, kType, value_of(Stream::inton_phr, "type", "?"));
    }
    if (!same_value(b, global::lang_code_5, global::phrasing::language) &&
        !same_value(b, global::lang_code_10, global::phrasing::language)) {
        set_phrase_field(b, kNucTone, value_of(Stream::inton_phr, "nuc_tone", "L"));
    }
    set_phrase_field(b, kBoundTone, value_of(Stream::inton_phr, "bound_tone", "hb"));
    set_phrase_field(b, kPhrTone, value_of(Stream::inton_phr, "phr_tone", "h"));
    b.call<"set_window_size">();
    return b.succeed();
}

std::int32_t assign_sent_final_features_steps(RuleBody& b) {
    b.no_fence();
    // The end of a delimited sentence (not a semicolon): a long pause and a
    // stronger break.
    if (b.test_var_eq(global::phrasing::sent_delimited, 1) == 0) {
        b.npush_v(global::phrasing::period_punct);
        b.npush_v(global::phrasing::phrase_punct);
        if (b.if_testge() == 0) {
            b.copyvar(global::phrasing::phrase_pause, global::phrasing::pause_400);
            b.move_i(field(global::phrasing::curr_phrase, kBkIndex), 2);
        }
    }
    return b.succeed();
}

std::int32_t assign_phr_final_anno_features_steps(RuleBody& b) {
    b.no_fence();
    if (b.test_var_eq(global::phrasing::phr_final_mark, 0) == 0) return b.succeed();
    // An ellipsis leaves the phrase suspended: low phrase tone, high boundary.
    if (same_value(b, global::phr_final_kind_1, global::phrasing::phr_final_mark)) {
        set_phrase_field(b, kPhrTone, value_of(Stream::inton_phr, "phr_tone", "l"));
        set_phrase_field(b, kBoundTone, value_of(Stream::inton_phr, "bound_tone", "hb"));
    }
    // A phrase-final annotation: the strongest break and the longest pause.
    if (same_value(b, global::phr_final_kind_4, global::phrasing::phr_final_mark)) {
        b.move_i(field(global::phrasing::curr_phrase, kBkIndex), 3);
        b.copyvar(global::phrasing::phrase_pause, global::phrasing::pause_750);
    }
    b.move_i(global::phrasing::phr_final_mark, 0);
    return b.succeed();
}

// precedes_end_quote: the phrase's end, and where the sentence's first word starts.
constexpr auto kEndQuoteFrame = frame(kPointer, kPointer);

std::int32_t precedes_end_quote_steps(RuleBody& b) {
    constexpr Local kPos = kEndQuoteFrame[0];        // parameter 1
    constexpr Local kFirstWord = kEndQuoteFrame[1];  // the first word of the sentence
    constexpr Label kMark = 1;
    constexpr Label kNotQuestion = 2;
    constexpr Label kNotExclamation = 3;
    constexpr Label kClosing = 4;
    constexpr Label kNotDouble = 5;
    constexpr Label kNotSingle = 6;
    constexpr Label kDouble = 7;
    constexpr Label kCurly = 8;
    constexpr Label kWalkDouble = 9;
    constexpr Label kWalkCurly = 10;
    constexpr Label kSingle = 11;
    constexpr Label kSingleWalk = 12;
    constexpr Label kSingleOther = 13;
    constexpr Label kSingleInside = 14;
    constexpr Label kFails = 15;
    constexpr Label kHolds = 16;
    b.bind(kPos, 1);
    b.pointer_local(kFirstWord);
    b.no_fence();
    for (Label step = kMark;;) {
        switch (step) {
            case kMark:  // A phrase-final mark at the phrase's end: ? ! or .
                b.starttest(kFails);
                b.lpta_loadp(kPos);
                if (b.setscan_r(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNotQuestion);
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::final_question) != 0 ? b.backtrack()
                                                                                                : kClosing;
                break;
            case kNotQuestion:
                b.bspush_ca_scan(kNotExclamation);
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::final_exclamation) != 0 ? b.backtrack()
                                                                                                   : kClosing;
                break;
            case kNotExclamation:
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::final_period) != 0 ? b.backtrack()
                                                                                              : kClosing;
                break;
            case kClosing:  // Which quotation mark follows the mark; the quotation must
                            // have opened right before the sentence's first word.
                b.starttest(kFails);
                b.lpta_loadp(global::phrasing::sent_start_ptr);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kFirstWord);
                b.lpta_loadp(kPos);
                if (b.setscan_r(Stream::inp) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNotDouble);
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::quote_double) != 0 ? b.backtrack()
                                                                                              : kDouble;
                break;
            case kNotDouble:
                b.bspush_ca_scan(kNotSingle);
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::quote_single) != 0 ? b.backtrack()
                                                                                              : kSingle;
                break;
            case kNotSingle:
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::quote_curly_closing) != 0 ? b.backtrack()
                                                                                                     : kCurly;
                break;
            case kDouble:  // Straight double quotes: opened before the first word, and
                           // none between it and the phrase's end.
                b.starttest(kFails);
                b.lpta_loadp(kFirstWord);
                if (b.setscan_l(Stream::inp) != 0 ||
                    b.test_string_s(Stream::inp, 1, constant::phrasing::quote_double) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kFirstWord);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kWalkDouble;
                break;
            case kCurly:  // Curly quotes: the same, with the closing curly quote forbidden.
                b.starttest(kFails);
                b.lpta_loadp(kFirstWord);
                if (b.setscan_l(Stream::inp) != 0 ||
                    b.test_string_s(Stream::inp, 1, constant::phrasing::quote_curly_opening) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kFirstWord);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kWalkCurly;
                break;
            case kWalkDouble:  // Over the quotation up to the phrase's end.
            case kWalkCurly:
                if (b.testFldeq(Stream::inp, kInpName, step == kWalkDouble ? kStraightDouble : kCurlyClosing) == 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kPos);
                if (b.test_ptr() == 0) return b.succeed();
                break;
            case kSingle:  // Single quotes: opened before the first word; inside, a single
                           // quote is only an apostrophe before a letter (d'água).
                b.starttest(kFails);
                b.lpta_loadp(kFirstWord);
                if (b.setscan_l(Stream::inp) != 0 ||
                    b.test_string_s(Stream::inp, 1, constant::phrasing::quote_single) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.starttest(kHolds);
                b.lpta_loadp(kFirstWord);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kSingleWalk;
                break;
            case kSingleWalk:  // Up to the phrase's end: another single quote here?
                b.lpta_loadp(kPos);
                if (b.test_ptr() == 0) return b.succeed();
                b.bspush_ca_scan(kSingleOther);
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::quote_single) != 0 ? b.backtrack()
                                                                                              : kSingleInside;
                break;
            case kSingleOther:  // No: over this character; at the end of the text, done.
                step = b.advance_tok() != 0 ? kHolds : kSingleWalk;
                break;
            case kSingleInside:  // A letter must follow it, and something after that letter;
                                 // the walk goes on right after the letter.
                if (b.testFldeq(Stream::inp, kCharacterType, kLetter) != 0 || b.advance_tok() != 0) {
                    return b.fail();
                }
                b.bspush_ca_scan(kSingleWalk);
                if (b.advance_tok() != 0) return b.fail();
                step = b.backtrack();
                break;
            case kHolds:
                return b.succeed();
            case kFails:
                return b.fail();
            default:
                return b.fail_at(step, kFails);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("assign_major_phr_features", kMajorFeaturesFrame), &assign_major_phr_features_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("comma_phrase", kNoLocals), &comma_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("question_phrase", kQuestionFrame), &question_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_default_quest_features", kNoLocals), &assign_default_quest_features_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_sent_final_features", kNoLocals), &assign_sent_final_features_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_phr_final_anno_features", kNoLocals), &assign_phr_final_anno_features_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("precedes_end_quote", kEndQuoteFrame), &precedes_end_quote_steps>)

}  // namespace lorvana
