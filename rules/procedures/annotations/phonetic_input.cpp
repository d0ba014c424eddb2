// Rule module f61_20, phonetic input: a word given as phone symbols with
// stress digits ("`[k1aza]") becomes phone units with their stress and one
// root morph over the word; a text that proves invalid leaves no phone
// behind. Once the word has syllables, each takes its stress from its
// vowel.
//
// The procedures fence the word stream: a fence on inp would stop the
// search for the closing character after one unit, one on phone or
// syllable the search for a syllable's vowel at its first phone or at the
// syllable's end.
#include <cstdint>

#include "rules/procedures/annotations/annotation_reads.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kStress = field_of(Stream::phone, "stress");

using annotations::bind_annotation_params;
using annotations::character_at_scan;
using annotations::place_before_next_unit;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::unit_has;

void fence_words(RuleBody& b) { b.fence(1, constant::driver::word_boundary_fence); }

// handle_SPR: the opener's start, the text's start, its end (in and out)
// and the source; the text's last place, the loop's place, the symbol's
// end, where the loop goes on and its bound; the pending stress, whether
// a vowel took stress 1, and -1.
constexpr auto kHandleFrame = frame(kPointer, kPointer, kPointer, kShort, kPointer, kPointer, kPointer, kPointer,
                                    kPointer, kShort, kShort, kShort);
constexpr auto kQuotesFrame = frame(kPointer, kPointer, kPointer);
constexpr auto kSpanFrame = frame(kPointer, kPointer);
constexpr auto kMarkFrame = frame(kPointer, kPointer, kShort, kShort);
constexpr auto kUserStressFrame = frame(kPointer, kPointer, kPointer, kPointer, token_of(Stream::phone));

// Takes the phone sync out where a scan from `at` steps over a stretch
// without a phone unit, as the loop and the clean-up of handle_SPR do.
void drop_empty_phone_place(RuleBody& b, Label step, Var keep, bool rightward, Var at) {
    const bool started = rightward ? scan_right_from(b, Stream::phone, at) : scan_left_from(b, Stream::phone, at);
    if (!started || b.advanc() != 0) return;
    keep_scan_place(b, step, keep);
    b.lpta_loadp(keep);
    b.delete_1pt(Stream::phone);
}

std::int32_t handle_SPR_steps(RuleBody& b) {
    constexpr Local kAnnoStart = kHandleFrame[0];  // parameter 1
    constexpr Local kSprStart = kHandleFrame[1];   // parameter 2
    constexpr Local kSprEnd = kHandleFrame[2];     // parameter 3 (in and out)
    constexpr Local kSource = kHandleFrame[3];     // parameter 4
    constexpr Local kTextEnd = kHandleFrame[4];
    constexpr Local kPos = kHandleFrame[5];
    constexpr Local kSymEnd = kHandleFrame[6];
    constexpr Local kAfter = kHandleFrame[7];
    constexpr Local kBound = kHandleFrame[8];
    constexpr Local kPending = kHandleFrame[9];
    constexpr Local kPrimarySeen = kHandleFrame[10];
    constexpr Local kMinusOne = kHandleFrame[11];
    constexpr Label kClosing = 2;
    constexpr Label kNotClosing = 3;
    constexpr Label kBoundary = 4;
    constexpr Label kLoopStart = 5;
    constexpr Label kLoopTest = 6;
    constexpr Label kSymbol = 7;
    constexpr Label kNextUnit = 8;
    constexpr Label kPhonePlace = 9;
    constexpr Label kAfterLoop = 10;
    constexpr Label kOneVowel = 11;
    constexpr Label kCleanUp = 12;
    constexpr Label kInvalid = 13;
    bind_annotation_params(b, kAnnoStart, kSprStart, kSprEnd);
    b.bind(kSource, 4);
    b.pointer_local(kTextEnd);
    b.pointer_local(kPos);
    b.pointer_local(kSymEnd);
    b.pointer_local(kAfter);
    b.pointer_local(kBound);
    b.numeric_local(kPending);
    b.numeric_local(kPrimarySeen);
    b.numeric_local(kMinusOne);
    fence_words(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Step 1: no vowel read yet.
                b.assign(kPrimarySeen, 0);
                b.assign(global::text::spr_vowel_count, 0);
                b.assign(kMinusOne, -1);
                // Step 2: the text's first character is never its closing one.
                if (!scan_right_from(b, Stream::inp, kSprStart) || !passes(b)) return b.fail();
                step = kClosing;
                break;
            case kClosing:  // The first closing character from here.
                keep_scan_place(b, kClosing, kTextEnd);
                if (!character_at_scan(b, kNotClosing, constant::text_input::bracket_closer_2)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kClosing, kSprEnd);
                step = kBoundary;
                break;
            case kNotClosing:
                if (!passes(b)) return b.fail();
                step = kClosing;
                break;
            case kBoundary:  // Step 3: a dictionary entry ends at a morph boundary,
                             // an annotation at a word end. Nothing is changed yet.
                if (b.read(kSource) == b.read(global::text::spr_source_dict)) {
                    if (!scan_left_from(b, Stream::morph, kSprEnd)) return b.fail();
                } else if (b.call<"end_of_word">(kSprEnd) != 0) {
                    return b.fail();
                }
                // Step 4: the phones go between the two ends.
                b.lpta_loadp(kAnnoStart);
                b.proj_def(Stream::phone);
                b.lpta_loadp(kSprEnd);
                b.proj_def(Stream::phone);
                b.assign(kPending, -1);
                step = kLoopStart;
                break;
            case kLoopStart:  // Step 5: every character up to the closing one.
                b.startloop(kAfterLoop);
                place_before_next_unit(b, Stream::inp, kSprStart, kPos);
                place_before_next_unit(b, Stream::inp, kTextEnd, kBound);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(kPos, kBound) != 0 ? b.backtrack() : kSymbol;
                break;
            case kSymbol:  // 5.1: the character at the place.
                if (!scan_right_from(b, Stream::inp, kPos) || !passes(b)) {
                    step = kNextUnit;
                    break;
                }
                keep_scan_place(b, kSymbol, kSymEnd);
                b.copyvar(kAfter, kSymEnd);
                // 5.2: the skip symbol makes nothing.
                if (string_after(b, Stream::inp, kPos, constant::text_input::period)) {
                    step = kPhonePlace;
                    break;
                }
                // 5.3: a stress digit waits for the next vowel.
                if (scan_right_from(b, Stream::inp, kPos) && scan_steps::takes(b, Stream::inp, kCharacterType, kDigit)) {
                    b.savetok(global::text::anno_token);
                    b.call<"token_to_number">(global::text::anno_token, global::text::anno_number);
                    if (b.read(global::text::max_spr_stress) < b.read(global::text::anno_number)) {
                        step = kInvalid;
                        break;
                    }
                    b.copyvar(kPending, global::text::anno_number);
                    step = kPhonePlace;
                    break;
                }
                // 5.4: a symbol, quoted or not, makes its phone; a vowel
                // takes the pending stress.
                if (b.call<"find_pair_of_single_quotes">(kPos, kSymEnd, kAfter) != 0 ||
                    b.call<"insert_spr_phone">(kPos, kSymEnd) != 0) {
                    step = kInvalid;
                    break;
                }
                if (scan_right_from(b, Stream::phone, kPos) && unit_has(b, Stream::phone, kPhoneClass, kVowel)) {
                    cell_arithmetic::add_to(b, global::text::spr_vowel_count, 1);
                }
                if (scan_right_from(b, Stream::phone, kPos) && unit_has(b, Stream::phone, kPhoneClass, kVowel)) {
                    b.call<"mark_spr_syll_vals">(kPos, kSymEnd, kPending, kPrimarySeen);
                }
                step = kPhonePlace;
                break;
            case kNextUnit:
                step = b.forto_adv_upto_r(kAfterLoop, kLoopStart, kSymbol, Stream::inp, kPos, kBound) == 2
                           ? b.backtrack()
                           : kAfterLoop;
                break;
            case kPhonePlace:  // 5.5: a phone place left empty goes, unless it
                               // is the structure's start; 5.6: on after the symbol.
                if (scan_left_from(b, Stream::phone, kPos) && b.advanc() == 0) {
                    b.lpta_loadp(global::text::structure_start);
                    if (b.test_ptr() != 0) {
                        b.lpta_loadp(kPos);
                        b.delete_1pt(Stream::phone);
                    }
                }
                if (b.forall_cont_from(kAfterLoop, kLoopStart, 0, kPos, kAfter) == 2) b.backtrack();
                step = kLoopTest;
                break;
            case kAfterLoop:  // Step 6: one vowel needs no digit; more need a 1.
                if (b.test_var_eq(global::text::spr_vowel_count, 1) == 0) {
                    step = scan_right_from(b, Stream::phone, kAnnoStart) ? kOneVowel : kCleanUp;
                    break;
                }
                if (b.test_var_eq(global::text::spr_vowel_count, 0) == 0 || b.test_var_eq(kPrimarySeen, 0) == 0) {
                    step = kInvalid;
                    break;
                }
                step = kCleanUp;
                break;
            case kOneVowel:  // The vowel, and stress 1 when none was given.
                if (!unit_has(b, Stream::phone, kPhoneClass, kVowel)) {
                    step = passes(b) ? kOneVowel : kCleanUp;
                    break;
                }
                keep_scan_place(b, kOneVowel, global::text::spr_vowel_start);
                if (!passes(b)) {
                    step = kCleanUp;
                    break;
                }
                keep_scan_place(b, kOneVowel, global::text::spr_vowel_end);
                scan_right_from(b, Stream::phone, global::text::spr_vowel_start);
                b.npush_fld(Stream::phone, kStress);
                b.npush_v(kMinusOne);
                if (b.if_testeq() == 0) {
                    b.lpta_rpta_loadp(global::text::spr_vowel_start, global::text::spr_vowel_end);
                    b.mark_i(Stream::phone, kStress, 1, 0);
                }
                step = kCleanUp;
                break;
            case kCleanUp:  // Step 7: the empty phone places at both ends go; one
                            // root over the word.
                drop_empty_phone_place(b, kCleanUp, kSymEnd, true, kAnnoStart);
                drop_empty_phone_place(b, kCleanUp, kSymEnd, false, kSprEnd);
                b.lpta_rpta_loadp(kAnnoStart, kSprEnd);
                if (b.insert_2pt_s(Stream::morph, 1, constant::annotations::root_morph, 0) != 0) return b.fail();
                b.assign(global::text::spr_word, 1);
                b.write_back(kSprEnd, 3);
                return b.succeed();
            case kInvalid:  // Step 8: nothing of an invalid text stays.
                b.call<"delete_invalid_SPR">(kAnnoStart, kSprEnd);
                return b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t find_pair_of_single_quotes_steps(RuleBody& b) {
    constexpr Local kSymStart = kQuotesFrame[0];  // parameter 1 (in and out)
    constexpr Local kSymEnd = kQuotesFrame[1];    // parameter 2 (in and out)
    constexpr Local kSymAfter = kQuotesFrame[2];  // parameter 3 (in and out)
    constexpr Label kClosing = 2;
    constexpr Label kNotClosing = 3;
    b.bind(kSymStart, 1);
    b.bind(kSymEnd, 2);
    b.bind(kSymAfter, 3);
    fence_words(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // An unquoted symbol is left as it is.
                if (!string_after(b, Stream::inp, kSymStart, constant::text_input::apostrophe)) return b.succeed();
                keep_scan_place(b, 1, kSymStart);
                // At least one character before the closing quote.
                if (!passes(b)) return b.fail();
                step = kClosing;
                break;
            case kClosing:
                keep_scan_place(b, kClosing, kSymEnd);
                if (!character_at_scan(b, kNotClosing, constant::text_input::apostrophe)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kClosing, kSymAfter);
                b.write_back(kSymStart, 1);
                b.write_back(kSymEnd, 2);
                b.write_back(kSymAfter, 3);
                return b.succeed();
            case kNotClosing:  // An unclosed quote makes the text invalid.
                if (!passes(b)) return b.fail();
                step = kClosing;
                break;
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t delete_invalid_SPR_steps(RuleBody& b) {
    constexpr Local kFrom = kSpanFrame[0];  // parameter 1
    constexpr Local kTo = kSpanFrame[1];    // parameter 2
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    fence_words(b);
    b.lpta_rpta_loadp(kFrom, kTo);
    if (b.delete_2pt(Stream::phone, 0) != 0) return b.fail();
    return b.succeed();
}

std::int32_t mark_spr_syll_vals_steps(RuleBody& b) {
    constexpr Local kFrom = kMarkFrame[0];         // parameter 1
    constexpr Local kTo = kMarkFrame[1];           // parameter 2
    constexpr Local kPending = kMarkFrame[2];      // parameter 3 (in and out)
    constexpr Local kPrimarySeen = kMarkFrame[3];  // parameter 4 (in and out)
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.bind(kPending, 3);
    b.bind(kPrimarySeen, 4);
    fence_words(b);
    // The vowel takes the pending stress, which is then used up.
    b.lpta_rpta_loadp(kFrom, kTo);
    if (b.mark_v(Stream::phone, kStress, kPending, 0) != 0) return b.fail();
    if (b.read(kPending) == 1) b.assign(kPrimarySeen, 1);
    b.assign(kPending, -1);
    b.write_back(kPending, 3);
    b.write_back(kPrimarySeen, 4);
    return b.succeed();
}

std::int32_t assign_user_stress_steps(RuleBody& b) {
    constexpr Local kWordStart = kUserStressFrame[0];  // parameter 1
    constexpr Local kWordEnd = kUserStressFrame[1];    // parameter 2
    constexpr Local kAt = kUserStressFrame[2];         // the syllable's start
    constexpr Local kSyllableEnd = kUserStressFrame[3];
    constexpr Local kVowelToken = kUserStressFrame[4];  // the syllable's vowel
    constexpr Label kLoopStart = 1;
    constexpr Label kLoopTest = 2;
    constexpr Label kSyllable = 3;
    constexpr Label kFindVowel = 4;
    constexpr Label kInsert = 5;
    constexpr Label kNext = 6;
    constexpr Label kDone = 7;
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    b.pointer_local(kAt);
    b.pointer_local(kSyllableEnd);
    b.token_local(kVowelToken);
    fence_words(b);
    const Var vowel_stress = field(kVowelToken, kStress);
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:
                b.startloop(kDone);
                b.copyvar(kAt, kWordStart);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(kAt, kWordEnd) != 0 ? b.backtrack() : kSyllable;
                break;
            case kSyllable:  // A syllable not made yet, up to its end.
                if (!scan_right_from(b, Stream::syllable, kAt) || b.advanc() != 0) {
                    step = kNext;
                    break;
                }
                keep_scan_place(b, kSyllable, kSyllableEnd);
                step = scan_right_from(b, Stream::phone, kAt) ? kFindVowel : kInsert;
                break;
            case kFindVowel:  // The first vowel from its start, within the word;
                              // without one the last vowel's stress stays.
                if (unit_has(b, Stream::phone, kPhoneClass, kVowel) && passes(b)) {
                    b.savetok(kVowelToken);
                    step = kInsert;
                    break;
                }
                if (!passes(b)) step = kInsert;
                break;
            case kInsert:  // The syllable's value is the vowel's stress, 0 when none was given.
                if (b.test_var_lt(vowel_stress, 0) == 0) b.move_i(vowel_stress, 0);
                b.lpta_rpta_loadp(kAt, kSyllableEnd);
                b.insert_2ptv(Stream::syllable, vowel_stress, 0);
                step = kNext;
                break;
            case kNext:
                step = b.forto_adv_r(kDone, kLoopStart, kSyllable, Stream::syllable, kAt, kWordEnd) == 2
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

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("handle_SPR", kHandleFrame), &handle_SPR_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("find_pair_of_single_quotes", kQuotesFrame), &find_pair_of_single_quotes_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("delete_invalid_SPR", kSpanFrame), &delete_invalid_SPR_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_spr_syll_vals", kMarkFrame), &mark_spr_syll_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_user_stress", kUserStressFrame), &assign_user_stress_steps>)

}  // namespace lorvana
