// Rule module f61_13, the user dictionaries: the user's abbreviation
// dictionary for a token that may be an abbreviation, and the user's root
// dictionary for a word the built-in dictionaries look up. What a lookup
// brings in must be acceptable words (or, for a root, phonetic input that
// its own rules accept); anything else is put back as it stood, so the
// callers go on with the token or the word as it was.
//
// Every procedure here fences the word stream: a fence on inp would stop
// the walks over an expansion after one letter.
#include <cstdint>

#include "rules/procedures/annotations/annotation_reads.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");

using annotations::character_at_scan;
using annotations::place_before_next_unit;
using scan_steps::passes;
using scan_steps::scan_right_from;
using scan_steps::unit_has;

// The span's two ends, and the places a walk over it needs.
constexpr auto kAbbrFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr auto kRootFrame = frame(kPointer, kPointer, kPointer);
constexpr auto kSpanFrame = frame(kPointer, kPointer);
constexpr auto kLegalFrame = frame(kPointer, kPointer, kPointer);
constexpr auto kErrorFrame = frame(kPointer, kPointer, kShort);

void fence_words(RuleBody& b) { b.fence(1, constant::driver::word_boundary_fence); }

// Is the unit at the scan "y" or "Y", the two letters no word may consist
// of alone? The scan stands after it when it is, and where it stood when not.
bool excluded_letter_follows(RuleBody& b, Label step, Var keep) {
    scan_steps::keep_scan_place(b, step, keep);
    if (b.test_string_s(Stream::inp, 1, constant::annotations::year_code) == 0) return true;
    b.lpta_loadp(keep);
    if (b.setscan_r(Stream::inp) == 0 && b.test_string_s(Stream::inp, 1, constant::text_input::upper_y) == 0) return true;
    scan_right_from(b, Stream::inp, keep);
    return false;
}

std::int32_t user_abbr_dict_steps(RuleBody& b) {
    constexpr Local kA = kAbbrFrame[0];      // parameter 1
    constexpr Local kB = kAbbrFrame[1];      // parameter 2
    constexpr Local kW = kAbbrFrame[2];      // the walk's place
    constexpr Local kM = kAbbrFrame[3];      // the end of the word or separators at it
    constexpr Local kBound = kAbbrFrame[4];  // the walk's bound
    constexpr Label kLoopStart = 4;
    constexpr Label kLoopTest = 5;
    constexpr Label kLoopHead = 6;
    constexpr Label kLetters = 7;
    constexpr Label kLegal = 8;
    constexpr Label kSeparator = 9;
    constexpr Label kHyphen = 10;
    constexpr Label kSeparatorsEnd = 11;
    constexpr Label kPiece = 12;
    constexpr Label kNextUnit = 13;
    constexpr Label kComplete = 14;
    constexpr Label kRejected = 15;
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.pointer_local(kW);
    b.pointer_local(kM);
    b.pointer_local(kBound);
    fence_words(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing is looked up while the user dictionaries are off.
                if (b.test_var_eq(global::text::user_dicts_on, 0) == 0) return b.fail();
                step = 2;
                break;
            case 2:  // The user's expansion replaces the token, or nothing does.
                if (b.callUserDictLookup(global::text::user_dict_kind_abbr, kA, kB) != 0) return b.fail();
                step = 3;
                break;
            case 3:  // The walk over the expansion stops at its end.
                b.lpta_loadp(kB);
                b.addfence(Stream::word);
                step = kLoopStart;
                break;
            case kLoopStart:  // From the expansion's start to its end.
                b.startloop(kComplete);
                place_before_next_unit(b, Stream::inp, kA, kW);
                place_before_next_unit(b, Stream::inp, kB, kBound);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(kW, kBound) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // A word of letters, or separators.
                if (!scan_right_from(b, Stream::inp, kW)) {
                    step = kNextUnit;
                    break;
                }
                step = unit_has(b, Stream::inp, kCharacterType, kLetter) ? kLetters : kSeparator;
                break;
            case kLetters:  // The longest run of letters.
                if (unit_has(b, Stream::inp, kCharacterType, kLetter) && passes(b)) break;
                scan_steps::keep_scan_place(b, kLetters, kM);
                step = kLegal;
                break;
            case kLegal:
                step = b.call<"isLegalWord">(kW, kM) == 0 ? kPiece : kRejected;
                break;
            case kSeparator:  // One separator more: a space, else a hyphen.
                if (!character_at_scan(b, kHyphen, constant::text_input::space_tested)) {
                    step = b.backtrack();
                    break;
                }
                break;
            case kHyphen:
                if (!character_at_scan(b, kSeparatorsEnd, constant::word_classes::hyphen)) {
                    step = b.backtrack();
                    break;
                }
                step = kSeparator;
                break;
            case kSeparatorsEnd:  // At least one separator, or the expansion is no text of words.
                scan_steps::keep_scan_place(b, kSeparatorsEnd, kM);
                step = place_tests::same_place(b, kM, kW) ? kRejected : kPiece;
                break;
            case kPiece:  // At the expansion's end, or on from the piece's end.
                if (scan_steps::scan_is_at(b, kB)) {
                    step = kComplete;
                    break;
                }
                if (b.forall_cont_from(kComplete, kLoopStart, 0, kW, kM) == 2) b.backtrack();
                step = kLoopTest;
                break;
            case kNextUnit:
                step = b.forto_adv_upto_r(kComplete, kLoopStart, kLoopHead, Stream::inp, kW, kBound) == 2
                           ? b.backtrack()
                           : kComplete;
                break;
            case kComplete:  // Accepted, in small letters.
                b.call<"convert_to_lowercase">(kA, kB);
                b.lpta_loadp(kB);
                b.remfence(Stream::word);
                return b.succeed();
            case kRejected:  // The token's own text comes back, and the caller hears of it.
                b.lpta_loadp(kB);
                b.remfence(Stream::word);
                b.call<"user_dict_error">(kA, kB, global::text::user_dict_kind_abbr);
                return b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t user_rootdict_steps(RuleBody& b) {
    constexpr Local kA = kRootFrame[0];  // parameter 1
    constexpr Local kB = kRootFrame[1];  // parameter 2
    constexpr Local kP = kRootFrame[2];  // after the phonetic-input opener
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.pointer_local(kP);
    fence_words(b);
    // One user root per word: the recursion through the built-in
    // dictionaries ends here.
    if (b.test_var_eq(global::text::user_dicts_on, 0) == 0) return b.fail();
    if (b.test_var_eq(global::text::user_root_found, 1) == 0) return b.fail();
    if (b.callUserDictLookup(global::text::user_dict_kind_root, kA, kB) != 0) return b.fail();
    // Phonetic input to its own rules; letters as a root of its own.
    bool used = false;
    if (b.call<"is_spr">(kA, kP) == 0) {
        used = b.call<"handle_SPR">(kA, kP, kB, global::text::spr_source_dict) == 0;
    } else if (b.call<"isLegalWord">(kA, kB) == 0) {
        b.call<"insert_userdict_root">(kA, kB);
        used = true;
    }
    if (!used) {
        b.call<"user_dict_error">(kA, kB, global::text::user_dict_kind_root);
        return b.fail();
    }
    b.assign(global::text::user_root_found, 1);
    return b.succeed();
}

std::int32_t insert_userdict_root_steps(RuleBody& b) {
    constexpr Local kA = kSpanFrame[0];  // parameter 1
    constexpr Local kB = kSpanFrame[1];  // parameter 2
    b.bind(kA, 1);
    b.bind(kB, 2);
    fence_words(b);
    b.assign(global::text::user_root_found, 1);
    b.call<"convert_to_lowercase">(kA, kB);
    // The built-in dictionaries analyse the new text when they know it;
    // otherwise the whole word is one root.
    if (b.call<"internal_dict_lookup">(kA, kB) == 0) return b.succeed();
    b.lpta_rpta_loadp(kA, kB);
    if (b.insert_2pt_s(Stream::morph, 1, constant::annotations::root_morph, 0) != 0) return b.fail();
    return b.succeed();
}

std::int32_t internal_dict_lookup_steps(RuleBody& b) {
    constexpr Local kA = kRootFrame[0];  // parameter 1
    constexpr Local kB = kRootFrame[1];  // parameter 2
    constexpr Local kC = kRootFrame[2];  // the word boundary at or after the end
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.pointer_local(kC);
    fence_words(b);
    // A whole word of the word dictionary, else a root of the root dictionary.
    if (b.call<"por_words">(kA, kB) == 0) return b.succeed();
    b.lpta_loadp(kB);
    b.lpta_ctxtr(Stream::word);
    b.lpta_storep(kC);
    if (b.call<"por_roots">(kA, kB, kC) == 0) return b.succeed();
    return b.fail();
}

std::int32_t isLegalWord_steps(RuleBody& b) {
    constexpr Local kA = kLegalFrame[0];     // parameter 1
    constexpr Local kB = kLegalFrame[1];     // parameter 2
    constexpr Local kAt = kLegalFrame[2];    // the letter looked at
    constexpr Label kToVowel = 2;
    constexpr Label kToEnd = 3;
    constexpr Label kExcluded = 4;
    constexpr Label kExcludedNext = 5;
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.pointer_local(kAt);
    fence_words(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                if (!scan_right_from(b, Stream::inp, kA)) return b.fail();
                step = kToVowel;
                break;
            case kToVowel:  // Letters up to a vowel, or y or Y.
                if (!unit_has(b, Stream::inp, kCharacterType, kLetter)) return b.fail();
                if (unit_has(b, Stream::inp, kLetterType, kVowel)) {
                    if (!passes(b)) return b.fail();
                    step = kToEnd;
                    break;
                }
                if (excluded_letter_follows(b, kToVowel, kAt)) {
                    step = kToEnd;
                    break;
                }
                if (!passes(b)) return b.fail();
                break;
            case kToEnd:  // Letters on to the end.
                if (scan_steps::scan_is_at(b, kB)) {
                    step = kExcluded;
                    break;
                }
                if (!unit_has(b, Stream::inp, kCharacterType, kLetter) || !passes(b)) return b.fail();
                break;
            case kExcluded:  // A word of y's alone is none.
                if (!scan_right_from(b, Stream::inp, kA)) return b.succeed();
                step = kExcludedNext;
                break;
            case kExcludedNext:
                if (scan_steps::scan_is_at(b, kB)) return b.fail();
                if (!excluded_letter_follows(b, kExcludedNext, kAt)) return b.succeed();
                break;
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t user_dict_error_steps(RuleBody& b) {
    constexpr Local kA = kErrorFrame[0];     // parameter 1
    constexpr Local kB = kErrorFrame[1];     // parameter 2
    constexpr Local kKind = kErrorFrame[2];  // parameter 3
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.bind(kKind, 3);
    fence_words(b);
    // The text the lookup replaced comes back; a rejected abbreviation is
    // told to its callers.
    b.callInsertLastDictString(kKind, kA, kB);
    if (b.read(kKind) == b.read(global::text::user_dict_kind_abbr)) b.assign(global::text::user_dict_error_flag, 1);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("user_abbr_dict", kAbbrFrame), &user_abbr_dict_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("user_rootdict", kRootFrame), &user_rootdict_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_userdict_root", kSpanFrame), &insert_userdict_root_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("internal_dict_lookup", kRootFrame), &internal_dict_lookup_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("isLegalWord", kLegalFrame), &isLegalWord_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("user_dict_error", kErrorFrame), &user_dict_error_steps>)

}  // namespace lorvana
