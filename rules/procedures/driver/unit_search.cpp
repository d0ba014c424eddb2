// The searching part of the unit utilities: the last syllable with a
// vowel, the syllables up to it, vowels before a place in a morph, and the
// small input tests and insertions of the text rules.
#include <cstdint>

#include "rules/procedures/driver/language_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using driver::language_is;
using place_tests::same_place;

constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kLetterCase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");
constexpr std::uint8_t kLower = value_of(Stream::inp, "letcase", "lower");

// find_last_syll: the place, and the edges of the syllable found (out).
constexpr auto kFindLastSyllFrame = frame(kPointer, kPointer, kPointer);
// get_numRootSylls: the range, the count (out), the end of the last
// syllable with a vowel (out), the loop variable and where it stops, and
// that syllable's start.
constexpr auto kGetNumRootSyllsFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer, kPointer, kPointer);
// first_root_vow: the phone's place.
constexpr auto kFirstRootVowFrame = frame(kPointer);
// in_syllable: the places a, b and c.
constexpr auto kInSyllableFrame = frame(kPointer, kPointer, kPointer);
// same_inp: the two stretches, the loops over them, and their units.
constexpr auto kSameInpFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer,
                                     kPointer, token_of(Stream::inp), token_of(Stream::inp));
// copy_token: the range, where the copy starts (out), and the destination.
constexpr auto kCopyTokenFrame = frame(kPointer, kPointer, kPointer, kPointer);
// is_spr: the place, and the end of the form (out).
constexpr auto kIsSprFrame = frame(kPointer, kPointer);
// is_in_parentheses: the stretch's ends.
constexpr auto kIsInParenthesesFrame = frame(kPointer, kPointer);
// is_proper_name: the word.
constexpr auto kIsProperNameFrame = frame(kPointer);
// insert_space: the place, and whether a space is next to it already.
constexpr auto kInsertSpaceFrame = frame(kPointer, kShort);

std::int32_t find_last_syll_steps(RuleBody& b) {
    constexpr Local kAt = kFindLastSyllFrame[0];         // parameter 1
    constexpr Local kSyllStart = kFindLastSyllFrame[1];  // parameter 2 (out)
    constexpr Local kSyllEnd = kFindLastSyllFrame[2];    // parameter 3 (out)
    b.bind(kAt, 1);
    b.bind(kSyllStart, 2);
    b.bind(kSyllEnd, 3);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Search the phones leftward from the pointer; without
                     // phones the syllable start stays as passed (step 5).
                b.starttest(5);
                b.lpta_loadp(kAt);
                step = b.setscan_l(Stream::phone) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // A vowel ends the search (step 4); any other phone is passed (step 3).
                b.bspush_ca_scan(4);
                b.bspush_ca_scan_boa(3);
                step = b.testFldeq(Stream::phone, kPhoneClass, kVowel) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case 3:  // Not a vowel: on to the phone left of it.
                b.bspop_boa();
                step = b.advance_tok() != 0 ? b.backtrack() : 2;
                break;
            case 4:  // The vowel: the place left of it.
                if (b.testFldeq(Stream::phone, kPhoneClass, kVowel) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(5, kSyllStart);
                step = 5;
                break;
            case 5:  // The edges of the syllable that holds that place.
                b.starttest(6);
                b.lpta_loadp(kSyllStart);
                if (b.lpta_tstctxtl(Stream::syllable) != 0 || b.setscan_r(Stream::syllable) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(6, kSyllStart);
                if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(6, kSyllEnd);
                step = 6;
                break;
            case 6:
                b.write_back(kSyllStart, 2);
                b.write_back(kSyllEnd, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t get_numRootSylls_steps(RuleBody& b) {
    constexpr Local kStart = kGetNumRootSyllsFrame[0];    // parameter 1
    constexpr Local kEnd = kGetNumRootSyllsFrame[1];      // parameter 2
    constexpr Local kCount = kGetNumRootSyllsFrame[2];    // parameter 3 (out)
    constexpr Local kSyllEnd = kGetNumRootSyllsFrame[3];  // parameter 4 (out)
    constexpr Local kAt = kGetNumRootSyllsFrame[4];       // the loop variable
    constexpr Local kStop = kGetNumRootSyllsFrame[5];
    constexpr Local kSyllStart = kGetNumRootSyllsFrame[6];
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kCount, 3);
    b.bind(kSyllEnd, 4);
    b.pointer_local(kAt);
    b.pointer_local(kStop);
    b.pointer_local(kSyllStart);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The syllable of the last vowel before the end; count
                     // the syllables from the start to its right edge.
                b.assign(kCount, 0);
                b.call<"find_last_syll">(kEnd, kSyllStart, kSyllEnd);
                b.startloop(4);
                b.copyvar(kAt, kStart);
                b.copyvar(kStop, kSyllEnd);
                step = b.forall_to_test(kAt, kStop) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // A syllable follows the loop variable: count it.
                b.bspush_ca(3);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::syllable) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kCount, b.read(kCount) + 1);
                step = 3;
                break;
            case 3:
                step = b.forto_adv_r(4, 1, 2, Stream::syllable, kAt, kStop) == 2 ? b.backtrack() : 4;
                break;
            case 4:
                b.write_back(kCount, 3);
                b.write_back(kSyllEnd, 4);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t first_root_vow_steps(RuleBody& b) {
    constexpr Local kAt = kFirstRootVowFrame[0];  // parameter 1
    b.bind(kAt, 1);
    b.fence(1, constant::driver::morph_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Walk the phones leftward from the phone at the pointer,
                     // within the morph; with none to walk it holds (step 4).
                b.starttest(4);
                b.lpta_loadp(kAt);
                if (b.lpta_tstctxtl(Stream::phone) != 0 || b.setscan_l(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 2;
                break;
            case 2:  // A vowel before the pointer: not the morph's first vowel.
                b.bspush_ca_scan(3);
                if (b.testFldeq(Stream::phone, kPhoneClass, kVowel) == 0 && b.advance_tok() == 0) return b.fail();
                step = b.backtrack();
                break;
            case 3:  // Not a vowel: on to the phone left of it, up to the morph's start.
                step = b.advance_tok() != 0 ? b.backtrack() : 2;
                break;
            case 4:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t in_syllable_steps(RuleBody& b) {
    constexpr Local kA = kInSyllableFrame[0];
    constexpr Local kB = kInSyllableFrame[1];
    constexpr Local kC = kInSyllableFrame[2];
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.bind(kC, 3);
    b.no_fence();
    // The same place, or b the syllable edge at or left of a.
    if (same_place(b, kA, kC)) return b.succeed();
    b.lpta_loadpn(kA);
    b.lpta_ctxtl(Stream::syllable);
    b.rpta_loadpn(kB);
    b.compare_ptas();
    return b.testeq() == 0 ? b.succeed() : b.fail();
}

std::int32_t same_inp_steps(RuleBody& b) {
    constexpr Local kStart1 = kSameInpFrame[0];
    constexpr Local kEnd1 = kSameInpFrame[1];
    constexpr Local kStart2 = kSameInpFrame[2];
    constexpr Local kEnd2 = kSameInpFrame[3];
    constexpr Local kAt = kSameInpFrame[4];      // loop over the first stretch
    constexpr Local kStop = kSameInpFrame[5];
    constexpr Local kAfter = kSameInpFrame[6];   // after the unit of the first stretch
    constexpr Local kWalk = kSameInpFrame[7];    // walk over the second stretch
    constexpr Local kWalkOn = kSameInpFrame[8];  // after the unit of the second stretch
    constexpr Local kUnit1 = kSameInpFrame[9];
    constexpr Local kUnit2 = kSameInpFrame[10];
    b.bind(kStart1, 1);
    b.bind(kEnd1, 2);
    b.bind(kStart2, 3);
    b.bind(kEnd2, 4);
    b.pointer_local(kAt);
    b.pointer_local(kStop);
    b.pointer_local(kAfter);
    b.pointer_local(kWalk);
    b.pointer_local(kWalkOn);
    b.token_local(kUnit1);
    b.token_local(kUnit2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Walk both stretches unit by unit; an empty first
                     // stretch goes to the end test at once (step 5).
                b.copyvar(kWalk, kStart2);
                b.startloop(5);
                b.copyvar(kAt, kStart1);
                b.copyvar(kStop, kEnd1);
                step = b.forall_to_test(kAt, kStop) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // The next unit of each stretch; the second running out
                     // first means they differ.
                b.bspush_ca(3);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) != 0 || b.advance_tok() != 0 || b.savetok(kUnit1) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(3, kAfter);
                if (same_place(b, kWalk, kEnd2)) return b.fail();
                b.lpta_loadp(kWalk);
                if (b.setscan_r(Stream::inp) == 0 && b.advance_tok() == 0 && b.savetok(kUnit2) == 0) {
                    b.savescptr(3, kWalkOn);
                }
                step = 3;
                break;
            case 3:  // The two units must agree in every field (compared as
                     // token variables: the value stack holds numbers only).
                b.starttest(4);
                if (b.testeq_tvars(kUnit1, kUnit2) != 0) return b.fail();
                b.copyvar(kWalk, kWalkOn);
                step = 4;
                break;
            case 4:  // On to the next unit of the first stretch.
                step = b.forto_adv_r(5, 1, 2, Stream::inp, kAt, kStop) == 2 ? b.backtrack() : 5;
                break;
            case 5:  // Both stretches must end together.
                b.lpta_loadpn(kWalkOn);
                b.rpta_loadpn(kEnd2);
                b.compare_ptas();
                return b.testneq() == 0 ? b.fail() : b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t copy_token_steps(RuleBody& b) {
    constexpr Local kFirst = kCopyTokenFrame[0];
    constexpr Local kLast = kCopyTokenFrame[1];
    constexpr Local kCopyStart = kCopyTokenFrame[2];  // (out)
    constexpr Local kBefore = kCopyTokenFrame[3];
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.bind(kCopyStart, 3);
    b.bind(kBefore, 4);
    b.no_fence();
    // The copy goes before the destination, one character before the copy.
    b.call<"copy_string">(kFirst, kLast, kCopyStart, kBefore);
    b.rpta_loadp(kCopyStart);
    b.insert_l(Stream::inp, 2, constant::driver::copy_lead, 0);
    b.write_back(kCopyStart, 3);
    return b.succeed();
}

std::int32_t is_spr_steps(RuleBody& b) {
    constexpr Local kAt = kIsSprFrame[0];
    constexpr Local kEnd = kIsSprFrame[1];  // (out)
    b.bind(kAt, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The short form at the pointer?
                b.lpta_loadp(kAt);
                step = b.setscan_r(Stream::inp) == 0 && b.test_string_s(Stream::inp, 2, constant::driver::spr_short) == 0 ? 3 : 2;
                break;
            case 2:  // The long form?
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 3, constant::driver::spr_long) != 0) return b.fail();
                step = 3;
                break;
            case 3:  // The end goes after the form.
                b.savescptr(3, kEnd);
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t is_in_parentheses_steps(RuleBody& b) {
    constexpr Local kFirst = kIsInParenthesesFrame[0];
    constexpr Local kSecond = kIsInParenthesesFrame[1];
    b.bind(kFirst, 1);
    b.bind(kSecond, 2);
    b.no_fence();
    // An opening mark just left of the stretch, a closing one just right.
    b.lpta_loadp(kFirst);
    if (b.setscan_l(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, constant::driver::opening_parenthesis) != 0) return b.fail();
    b.lpta_loadp(kSecond);
    if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, constant::driver::closing_parenthesis) != 0) return b.fail();
    return b.succeed();
}

std::int32_t is_proper_name_steps(RuleBody& b) {
    constexpr Local kWord = kIsProperNameFrame[0];
    b.bind(kWord, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The word begins with a capital and a small letter.
                b.starttest(9);
                b.lpta_loadp(kWord);
                if (b.setscan_r(Stream::inp) != 0) return b.fail();
                if (b.testFldeq(Stream::inp, kLetterCase, kUpper) != 0 || b.advance_tok() != 0 ||
                    b.testFldeq(Stream::inp, kLetterCase, kLower) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 2;
                break;
            case 2:  // At the start of the phrase a capital says nothing.
                b.starttest(5);
                b.lpta_loadp(kWord);
                if (b.setscan_l(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(3);
                b.lpta_loadp(global::phrase_start);
                if (b.test_ptr() == 0) return b.fail();
                step = 3;
                break;
            case 3:  // Nor after the first or the second stop character
                     // (the scan read again from the word).
                b.lpta_loadp(kWord);
                b.setscan_l(Stream::inp);
                b.bspush_ca_scan(4);
                if (b.test_string_s(Stream::inp, 1, constant::driver::name_stop_first) == 0) return b.fail();
                step = 4;
                break;
            case 4:
                b.lpta_loadp(kWord);
                b.setscan_l(Stream::inp);
                if (b.test_string_s(Stream::inp, 1, constant::driver::name_stop_second) == 0) return b.fail();
                step = 5;
                break;
            case 5:  // After the third only in the languages that allow it.
                b.lpta_loadp(kWord);
                if (b.setscan_l(Stream::inp) != 0) return b.succeed();
                if (b.test_string_s(Stream::inp, 1, constant::driver::name_stop_third) != 0) return b.succeed();
                b.starttest(7);
                b.bspush_ca_boa(8);
                b.bspush_ca(9);
                if (language_is(b, global::lang_code_5) || language_is(b, global::lang_code_3)) return b.succeed();
                step = 8;
                break;
            case 8:
                b.bspop_boa();
                return b.fail();
            default:  // Step 9: the word does not begin so.
                return b.fail_at(step, 9);
        }
    }
}

std::int32_t insert_space_steps(RuleBody& b) {
    constexpr Local kAt = kInsertSpaceFrame[0];
    constexpr Local kSeen = kInsertSpaceFrame[1];  // a space or the sentence start is next to the pointer
    b.bind(kAt, 1);
    b.numeric_local(kSeen);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A space just left of the pointer: nothing to insert.
                b.starttest(6);
                b.bspush_ca_boa(3);
                b.lpta_loadp(kAt);
                if (b.setscan_l(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(2);
                if (b.test_string_s(Stream::inp, 1, constant::driver::space_tested) == 0) {
                    b.assign(kSeen, 1);
                    step = b.backtrack(1);
                    break;
                }
                step = 2;
                break;
            case 2:  // The sentence start: nothing to insert either.
                b.lpta_loadp(global::sentence_start);
                if (b.test_ptr() == 0) {
                    b.assign(kSeen, 1);
                    step = b.backtrack(1);
                    break;
                }
                step = b.backtrack();
                break;
            case 3:  // A space just right of the pointer: nothing to insert.
                b.bspop_boa();
                b.bspush_ca_boa(4);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) == 0 && b.test_string_s(Stream::inp, 1, constant::driver::space_tested) == 0) {
                    b.assign(kSeen, 1);
                    step = b.backtrack(1);
                    break;
                }
                step = b.backtrack();
                break;
            case 4:  // Otherwise a space goes right of the pointer.
                b.bspop_boa();
                b.lpta_loadp(kAt);
                b.insert_r(Stream::inp, 2, constant::driver::space_inserted, 0);
                return b.succeed();
            case 6:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("find_last_syll", kFindLastSyllFrame), &find_last_syll_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_numRootSylls", kGetNumRootSyllsFrame), &get_numRootSylls_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("first_root_vow", kFirstRootVowFrame), &first_root_vow_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("in_syllable", kInSyllableFrame), &in_syllable_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("same_inp", kSameInpFrame), &same_inp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("copy_token", kCopyTokenFrame), &copy_token_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_spr", kIsSprFrame), &is_spr_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_in_parentheses", kIsInParenthesesFrame), &is_in_parentheses_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("is_proper_name", kIsProperNameFrame), &is_proper_name_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_space", kInsertSpaceFrame), &insert_space_steps>)

}  // namespace lorvana
