// The phrase side of rule module f61_21: the language's phrase-level rules
// with the syllable stress copied onto the phones, and the syllables of a
// span of words counted (or, for words without syllables yet, estimated).
#include <cstdint>

#include "rules/procedures/driver/language_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using driver::language_is;

constexpr std::uint8_t kSyllableName = field_of(Stream::syllable, "name");
constexpr std::uint8_t kPhoneStress = field_of(Stream::phone, "stress");
constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");

// phrase_level_rules: the first place (in-out) and the last.
constexpr auto kPhraseLevelRulesFrame = frame(kPointer, kPointer);
// copy_stress_to_phones: the first and last places, the syllable's stress,
// the syllable walk's position and bound, the syllable's end and the
// syllable itself.
constexpr auto kCopyStressToPhonesFrame =
    frame(kPointer, kPointer, kShort, kPointer, kPointer, kPointer, token_of(Stream::syllable));
// estimate_nsylls: the first and last places, the count (in-out), then the
// positions and bounds of the walks over the words, syllables and phones.
constexpr auto kEstimateNsyllsFrame =
    frame(kPointer, kPointer, kShort, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t phrase_level_rules_steps(RuleBody& b) {
    constexpr Local kFirst = kPhraseLevelRulesFrame[0];  // parameter 1 (in-out)
    constexpr Local kLast = kPhraseLevelRulesFrame[1];   // parameter 2
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.no_fence();
    // The language's own phrase rules, then every phone takes its
    // syllable's stress; the caller's start moves on to the last place.
    b.call<"lang_phrase_level_rules">(kFirst, kLast);
    b.call<"copy_stress_to_phones">(kFirst, kLast);
    b.copyvar(kFirst, kLast);
    b.write_back(kFirst, 1);
    return b.succeed();
}

std::int32_t copy_stress_to_phones_steps(RuleBody& b) {
    constexpr Local kFirst = kCopyStressToPhonesFrame[0];   // parameter 1
    constexpr Local kLast = kCopyStressToPhonesFrame[1];    // parameter 2
    constexpr Local kStress = kCopyStressToPhonesFrame[2];  // the syllable's stress
    constexpr Local kCursor = kCopyStressToPhonesFrame[3];  // the syllable walk's position
    constexpr Local kBound = kCopyStressToPhonesFrame[4];   // where the walk stops
    constexpr Local kEnd = kCopyStressToPhonesFrame[5];     // the end of the syllable
    constexpr Local kSyllable = kCopyStressToPhonesFrame[6];
    constexpr Label kLoopStart = 1;
    constexpr Label kLoopHead = 2;
    constexpr Label kNextSyllable = 3;
    constexpr Label kDone = 4;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.numeric_local(kStress);
    b.pointer_local(kCursor);
    b.pointer_local(kBound);
    b.pointer_local(kEnd);
    b.token_local(kSyllable);
    b.no_fence();
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // A walk over the syllables from the first place to the last.
                b.startloop(kDone);
                b.lpta_loadpn(kFirst);
                b.lpta_mover(Stream::syllable);
                b.lpta_storep(kCursor);
                b.lpta_loadpn(kLast);
                b.lpta_mover(Stream::syllable);
                b.lpta_storep(kBound);
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // The phones of the syllable take its stress.
                b.bspush_ca(kNextSyllable);
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::syllable) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savetok(kSyllable);
                b.savescptr(kNextSyllable, kEnd);
                b.copyvar(kStress, field(kSyllable, kSyllableName));
                b.lpta_loadp(kCursor);
                b.rpta_loadp(kEnd);
                b.mark_v(Stream::phone, kPhoneStress, kStress, 0);
                step = kNextSyllable;
                break;
            case kNextSyllable:  // The next syllable, while one lies before the last place.
                step = b.forto_adv_upto_r(kDone, kLoopStart, kLoopHead, Stream::syllable, kCursor, kBound) == 2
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

std::int32_t estimate_nsylls_steps(RuleBody& b) {
    constexpr Local kFirst = kEstimateNsyllsFrame[0];       // parameter 1
    constexpr Local kLast = kEstimateNsyllsFrame[1];        // parameter 2
    constexpr Local kCount = kEstimateNsyllsFrame[2];       // parameter 3 (in-out)
    constexpr Local kWordAt = kEstimateNsyllsFrame[3];      // the word walk's position
    constexpr Local kWordEnd = kEstimateNsyllsFrame[4];     // the end of the word
    constexpr Local kWordBound = kEstimateNsyllsFrame[5];   // where the word walk stops
    constexpr Local kSyllableAt = kEstimateNsyllsFrame[6];  // the syllable walk's position
    constexpr Local kSpanBound = kEstimateNsyllsFrame[7];   // where the inner walk stops
    constexpr Local kPhoneAt = kEstimateNsyllsFrame[8];     // the phone walk's position
    constexpr Local kStretchEnd = kEstimateNsyllsFrame[9];  // the end of a stretch without phones
    constexpr Label kBegin = 1;
    constexpr Label kWordLoopStart = 2;
    constexpr Label kWordHead = 3;
    constexpr Label kCountKind = 4;
    constexpr Label kSyllableLoopStart = 5;
    constexpr Label kSyllableHead = 6;
    constexpr Label kNextSyllable = 7;
    constexpr Label kPhoneLoopStart = 8;
    constexpr Label kPhoneHead = 9;
    constexpr Label kVowelTest = 10;
    constexpr Label kNextPlace = 11;
    constexpr Label kNextWord = 12;
    constexpr Label kDone = 13;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.bind(kCount, 3);
    b.pointer_local(kWordAt);
    b.pointer_local(kWordEnd);
    b.pointer_local(kWordBound);
    b.pointer_local(kSyllableAt);
    b.pointer_local(kSpanBound);
    b.pointer_local(kPhoneAt);
    b.pointer_local(kStretchEnd);
    b.no_fence();
    for (Label step = kBegin;;) {
        switch (step) {
            case kBegin:  // The count starts at 0 (a language without the
                          // estimate gives back what it was given).
                if (language_is(b, global::lang_code_6)) {
                    step = kDone;
                    break;
                }
                b.assign(kCount, 0);
                step = kWordLoopStart;
                break;
            case kWordLoopStart:  // A walk over the words from the first place to the last.
                b.startloop(kDone);
                b.lpta_loadpn(kFirst);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kWordAt);
                b.lpta_loadpn(kLast);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kWordBound);
                step = b.forall_to_test(kWordAt, kWordBound) != 0 ? b.backtrack() : kWordHead;
                break;
            case kWordHead:  // The word's end.
                b.bspush_ca(kNextWord);
                b.lpta_loadp(kWordAt);
                if (b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kCountKind, kWordEnd);
                step = kCountKind;
                break;
            case kCountKind:  // A word with syllables has them counted; any other
                              // word has its syllables estimated from its phones.
                if (!language_is(b, global::lang_code_3)) {
                    b.lpta_loadp(kWordAt);
                    if (b.setscan_r(Stream::syllable) == 0 && b.advance_tok() == 0) {
                        step = kSyllableLoopStart;
                        break;
                    }
                }
                step = kPhoneLoopStart;
                break;
            case kSyllableLoopStart:  // The syllables from the word's start to its end.
                b.startloop(kNextWord);
                b.lpta_loadpn(kWordAt);
                b.lpta_mover(Stream::syllable);
                b.lpta_storep(kSyllableAt);
                b.lpta_loadpn(kWordEnd);
                b.lpta_mover(Stream::syllable);
                b.lpta_storep(kSpanBound);
                step = b.forall_to_test(kSyllableAt, kSpanBound) != 0 ? b.backtrack() : kSyllableHead;
                break;
            case kSyllableHead:  // One syllable more.
                b.bspush_ca(kNextSyllable);
                b.lpta_loadp(kSyllableAt);
                if (b.setscan_r(Stream::syllable) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kCount, b.read(kCount) + 1);
                step = kNextSyllable;
                break;
            case kNextSyllable:
                step = b.forto_adv_upto_r(kNextWord, kSyllableLoopStart, kSyllableHead, Stream::syllable, kSyllableAt,
                                          kSpanBound) == 2
                           ? b.backtrack()
                           : kNextWord;
                break;
            case kPhoneLoopStart:  // A walk over the word's places on the phones.
                b.startloop(kNextWord);
                b.copyvar(kPhoneAt, kWordAt);
                b.copyvar(kSpanBound, kWordEnd);
                step = b.forall_to_test(kPhoneAt, kSpanBound) != 0 ? b.backtrack() : kPhoneHead;
                break;
            case kPhoneHead:  // A stretch without phones yet (no phone before
                              // the next place) gets the language's estimate.
                b.bspush_ca(kNextPlace);
                b.lpta_loadp(kPhoneAt);
                if (b.setscan_l(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kPhoneAt);
                if (b.setscan_r(Stream::phone) != 0 || b.advanc() != 0) {
                    step = kVowelTest;
                    break;
                }
                b.savescptr(kNextPlace, kStretchEnd);
                b.starttest_l(kNextPlace);
                b.call<"estimate_lang_nsylls">(kCount, kPhoneAt, kStretchEnd);
                step = kNextPlace;
                break;
            case kVowelTest:  // A vowel next counts one syllable.
                b.starttest(kNextPlace);
                b.lpta_loadp(kPhoneAt);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kPhoneClass, kVowel) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kCount, b.read(kCount) + 1);
                step = kNextPlace;
                break;
            case kNextPlace:  // On to the next place on the phones, up to the word's end.
                step = b.forto_adv_r(kNextWord, kPhoneLoopStart, kPhoneHead, Stream::phone, kPhoneAt, kSpanBound) == 2
                           ? b.backtrack()
                           : kNextWord;
                break;
            case kNextWord:  // The next word, while one lies before the last place.
                step = b.forto_adv_upto_r(kDone, kWordLoopStart, kWordHead, Stream::word, kWordAt, kWordBound) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:
                b.write_back(kCount, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("phrase_level_rules", kPhraseLevelRulesFrame), &phrase_level_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("copy_stress_to_phones", kCopyStressToPhonesFrame), &copy_stress_to_phones_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("estimate_nsylls", kEstimateNsyllsFrame), &estimate_nsylls_steps>)

}  // namespace lorvana
