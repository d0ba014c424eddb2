// Rule module f61_27, its share of tone targets: where the three tone
// targets of an accented syllable lie, and the extra targets before an
// accent that a long unstressed stretch or the words before it call for.
// t1 is the syllable's start (or the end of the voiced part before an
// obstruent coda), t2 the end of its vowel, t3 a target after it: the
// start of the next vowel, or the word's last phone before an unstressed
// final syllable.
#include <cstdint>

#include "rules/procedures/intonation/tone_scans.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using phone_tests::has;
using phone_tests::is_obstruent;
using phone_tests::named;
using phone_tests::phone;
using place_tests::different_places;
using place_tests::is_null;
using place_tests::same_place;
using scan_steps::boundary_at_scan;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using tone_scans::field_above;
using tone_scans::field_below;
using tone_scans::field_is;
using tone_scans::onto_stream;

namespace g = global::intonation;
namespace kc = constant::intonation;

constexpr std::uint8_t kSyllName = field_of(Stream::syllable, "name");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kPhoneStress = field_of(Stream::phone, "stress");

bool vowel_passed(RuleBody& b) { return has(b, kClass, kVowel) && passes(b); }
bool consonant_passed(RuleBody& b) { return has(b, kClass, kConsonant) && passes(b); }

// The stressed voiced phone at the scan, passed.
bool stressed_voiced_passed(RuleBody& b) {
    return has(b, kVoicing, kVoiced) && field_is(b, Stream::phone, kPhoneStress, 1) && passes(b);
}

// ---- por_position_t_ptrs() ---------------------------------------------------

constexpr auto kTargetsFrame = frame(kPointer, kShort);

std::int32_t por_position_t_ptrs_steps(RuleBody& b) {
    constexpr Local kClashMark = kTargetsFrame[0];
    constexpr Local kMinNextLevel = kTargetsFrame[1];
    constexpr Label kVoicedEnd = 2;
    constexpr Label kSkipObstruent = 3;
    constexpr Label kSecond = 4;
    constexpr Label kVowelEnd = 5;
    constexpr Label kSkipConsonant = 6;
    constexpr Label kThird = 7;
    constexpr Label kAfterSyllable = 8;
    constexpr Label kClash = 9;
    constexpr Label kNextVowel = 10;
    constexpr Label kVowelStart = 11;
    constexpr Label kSkipOnset = 12;
    constexpr Label kDone = 13;
    b.pointer_local(kClashMark);
    b.numeric_local(kMinNextLevel);
    b.fence(0, kc::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The syllable's edges; no third target yet.
                b.copyvar(g::t1_ptr, g::syll_start);
                b.copyvar(g::t2_ptr, g::syll_end);
                b.copyvar(g::t3_ptr, g::nil_ptr);
                if (!different_places(b, g::t1_ptr, g::word_start)) {
                    step = kSecond;
                    break;
                }
                // Inside a word the first target moves left over the obstruent
                // coda of the syllable before, to the end of its voiced part.
                b.starttest(kSecond);
                step = scan_left_from(b, Stream::phone, g::t1_ptr) ? kVoicedEnd : b.backtrack();
                break;
            case kVoicedEnd:
                b.bspush_ca_scan(kSkipObstruent);
                keep_scan_place(b, kVoicedEnd, g::t1_ptr);
                step = (has(b, kSonority, kSonorant) || named(b, phone("r"))) && passes(b) ? kSecond : b.backtrack();
                break;
            case kSkipObstruent:
                step = is_obstruent(b) && !named(b, phone("r")) && passes(b) ? kVoicedEnd : b.backtrack();
                break;
            case kSecond:  // The second target: the end of the syllable's vowel,
                           // left of a closed syllable's coda.
                b.starttest(kThird);
                step = scan_left_from(b, Stream::phone, g::t2_ptr) ? kVowelEnd : b.backtrack();
                break;
            case kVowelEnd:
                b.bspush_ca_scan(kSkipConsonant);
                keep_scan_place(b, kVowelEnd, g::t2_ptr);
                step = vowel_passed(b) ? kThird : b.backtrack();
                break;
            case kSkipConsonant:
                step = consonant_passed(b) ? kVowelEnd : b.backtrack();
                break;
            case kThird:  // A vowel that ends the phrase has no third target.
                if (same_place(b, g::t2_ptr, g::phrase_end)) {
                    step = kDone;
                    break;
                }
                // Before an unstressed final syllable: the word's last phone,
                // and nothing more (the procedure answers 94).
                // judgement: por_position_t_ptrs the rule tests two unstressed
                // final syllables, then one, with the same action: one test of
                // the word's last syllable has that effect
                // judgement: por_position_t_ptrs the runtime's lpta_movel and
                // lpta_mover cross only the sync marks of a gap; the move of
                // one phone that the rule makes is a scan over that phone
                b.starttest(kAfterSyllable);
                if (!scan_left_from(b, Stream::syllable, g::word_end) || !field_is(b, Stream::syllable, kSyllName, 0) ||
                    !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(g::t3_ptr, g::word_end);
                if (scan_left_from(b, Stream::phone, g::word_end) && passes(b)) keep_scan_place(b, kDone, g::t3_ptr);
                return b.fail();
            case kAfterSyllable:  // Otherwise one phone after the syllable.
                b.copyvar(g::t3_ptr, g::syll_end);
                if (scan_right_from(b, Stream::phone, g::syll_end) && passes(b)) keep_scan_place(b, kDone, g::t3_ptr);
                step = is_null(b, g::t3_ptr) ? kDone : kClash;
                break;
            case kClash:  // A stress clash with the next word keeps it there.
                b.move_i(kMinNextLevel, -1);
                b.starttest(kNextVowel);
                if (!scan_right_from(b, Stream::word, g::word_start) ||
                    !field_above(b, Stream::word, kStressLevel, 0) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                if (b.npush_fld(Stream::word, kStressLevel) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.npush_v(kMinNextLevel);
                if (b.if_testlt() != 0 || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(g::t3_ptr);
                if (b.lpta_tstctxtr(Stream::syllable) != 0 || b.setscan_l(Stream::syllable) != 0) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kNextVowel, kClashMark);
                if (!field_is(b, Stream::syllable, kSyllName, 1) || !passes(b) ||
                    !scan_right_from(b, Stream::syllable, kClashMark) || !field_is(b, Stream::syllable, kSyllName, 1) ||
                    !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            case kNextVowel:  // Otherwise the start of the next vowel, past the
                              // consonants and glides before it.
                b.starttest(kDone);
                step = scan_right_from(b, Stream::phone, g::t3_ptr) ? kVowelStart : b.backtrack();
                break;
            case kVowelStart:
                b.bspush_ca_scan(kSkipOnset);
                keep_scan_place(b, kVowelStart, g::t3_ptr);
                step = vowel_passed(b) ? kDone : b.backtrack();
                break;
            case kSkipOnset:
                step = (has(b, kClass, kConsonant) || has(b, kManner, kGlide)) && passes(b) ? kVowelStart
                                                                                              : b.backtrack();
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_add_target() --------------------------------------------------------

constexpr auto kAddTargetFrame = frame(kPointer, kPointer, kPointer, kPointer, kShort, kShort);

std::int32_t por_add_target_steps(RuleBody& b) {
    constexpr Local kLeftMark = kAddTargetFrame[0];
    constexpr Local kWordMark = kAddTargetFrame[1];
    constexpr Local kFirstSyllEnd = kAddTargetFrame[2];
    constexpr Local kTargetPos = kAddTargetFrame[3];
    constexpr Local kTime = kAddTargetFrame[4];
    constexpr Local kRange = kAddTargetFrame[5];
    constexpr Label kLoneVowel = 2;
    constexpr Label kAfterClitic = 3;
    constexpr Label kTwoClitics = 4;
    constexpr Label kCliticStart = 5;
    constexpr Label kCliticVoiced = 6;
    constexpr Label kStressedBefore = 7;
    constexpr Label kBeforeVoiced = 8;
    constexpr Label kAfterUnstressed = 9;
    constexpr Label kUnstressedAnchor = 10;
    constexpr Label kFirstPhone = 11;
    constexpr Label kPoint = 12;
    constexpr Label kNoPoint = 13;
    constexpr Label kVowelFrom = 14;
    constexpr Label kVowelOnset = 15;
    constexpr Label kVowelConsonant = 16;
    b.pointer_local(kLeftMark);
    b.pointer_local(kWordMark);
    b.pointer_local(kFirstSyllEnd);
    b.pointer_local(kTargetPos);
    b.numeric_local(kTime);
    b.numeric_local(kRange);
    b.fence(0, kc::intonation_fence);
    b.move_i(kTime, 0);
    // Where the search for the vowel of the anchor goes on: at that vowel,
    // or where it started when no vowel follows the consonants there.
    Label after_vowel = kNoPoint;
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Case 1: three unstressed syllables open the word, after
                     // an unstressed syllable.
                b.starttest(kAfterClitic);
                if (!scan_left_from(b, Stream::syllable, g::word_start)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, 1, kLeftMark);
                if (!field_is(b, Stream::syllable, kSyllName, 0) || !passes(b) ||
                    !scan_right_from(b, Stream::syllable, kLeftMark)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, 1, kWordMark);
                if (!field_is(b, Stream::syllable, kSyllName, 0) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, 1, kFirstSyllEnd);
                step = field_is(b, Stream::syllable, kSyllName, 0) && passes(b) &&
                               field_is(b, Stream::syllable, kSyllName, 0) && passes(b)
                           ? kLoneVowel
                           : b.backtrack();
                break;
            case kLoneVowel:  // Not when the first syllable is a lone vowel. Low
                              // at the word's start, high at that syllable's end.
                if (scan_right_from(b, Stream::phone, kWordMark) && vowel_passed(b) && scan_is_at(b, kFirstSyllEnd)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kRange, 70);
                b.call<"insert_f0">(kWordMark, kTime, kRange);
                b.move_i(kRange, 110);
                b.call<"insert_f0">(kFirstSyllEnd, kTime, kRange);
                return b.succeed();
            case kAfterClitic:  // Case 2: after a clitic, a word whose first two
                                // syllables make the accent pattern.
                b.starttest(kAfterUnstressed);
                if (!scan_left_from(b, Stream::word, g::word_start)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kAfterClitic, kLeftMark);
                step = field_below(b, Stream::word, kStressLevel, 0) && passes(b) &&
                               scan_right_from(b, Stream::word, kLeftMark) && onto_stream(b, Stream::syllable) &&
                               b.test_string_i(Stream::syllable, 2, kc::accent_pattern) == 0
                           ? kTwoClitics
                           : b.backtrack();
                break;
            case kTwoClitics:  // The anchor: after a second clitic before it, the
                               // end of that clitic's first syllable ...
                b.starttest(kStressedBefore);
                if (!scan_left_from(b, Stream::word, g::word_start) || !passes(b) ||
                    !field_below(b, Stream::word, kStressLevel, 0) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kTwoClitics, kTargetPos);
                if (!scan_right_from(b, Stream::syllable, kTargetPos) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kTwoClitics, kTargetPos);
                after_vowel = kCliticStart;  // ... at the vowel after the consonants there
                step = kVowelFrom;
                break;
            case kCliticStart:  // No point in the phrase's first syllable ...
                if (scan_left_from(b, Stream::syllable, kTargetPos) && passes(b) && scan_is_at(b, g::phrase_start)) {
                    return b.succeed();
                }
                step = kCliticVoiced;
                break;
            case kCliticVoiced:  // ... nor after a one-vowel word that follows a
                                 // stressed voiced phone.
                b.starttest(kPoint);
                step = scan_left_from(b, Stream::phone, kTargetPos) && vowel_passed(b) &&
                               boundary_at_scan(b, kc::boundary_set) && stressed_voiced_passed(b)
                           ? kNoPoint
                           : b.backtrack();
                break;
            case kStressedBefore:  // Else after a previous word of the preceding-
                                   // word pattern: at its first vowel.
                b.starttest(kNoPoint);
                if (!scan_left_from(b, Stream::word, g::word_start) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kStressedBefore, kTargetPos);
                after_vowel = kBeforeVoiced;
                // Its first two syllables, read from its start rightward.
                step = scan_right_from(b, Stream::word, kTargetPos) && onto_stream(b, Stream::syllable) &&
                               b.test_string_i(Stream::syllable, 2, kc::preceding_word_pattern) == 0
                           ? kVowelFrom
                           : b.backtrack();
                break;
            case kBeforeVoiced:  // None when a stressed voiced phone ends the word
                                 // before and a vowel begins this one.
                b.starttest(kPoint);
                if (!scan_left_from(b, Stream::phone, kTargetPos)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kBeforeVoiced, kLeftMark);
                step = boundary_at_scan(b, kc::boundary_set) && stressed_voiced_passed(b) &&
                               scan_right_from(b, Stream::phone, kLeftMark) && vowel_passed(b)
                           ? kNoPoint
                           : b.backtrack();
                break;
            case kAfterUnstressed:  // Case 3: after an unstressed word, a word
                                    // whose first two syllables make the
                                    // accent pattern.
                b.starttest(kNoPoint);
                if (!scan_left_from(b, Stream::word, g::word_start)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kAfterUnstressed, kLeftMark);
                step = field_is(b, Stream::word, kStressLevel, 0) && passes(b) &&
                               scan_right_from(b, Stream::word, kLeftMark) && onto_stream(b, Stream::syllable) &&
                               b.test_string_i(Stream::syllable, 2, kc::accent_pattern) == 0
                           ? kUnstressedAnchor
                           : b.backtrack();
                break;
            case kUnstressedAnchor:  // The end of the first syllable when an
                                     // unstressed one follows, else after the
                                     // word's first phone.
                b.starttest(kFirstPhone);
                if (!scan_right_from(b, Stream::syllable, g::word_start) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kUnstressedAnchor, kTargetPos);
                step = field_is(b, Stream::syllable, kSyllName, 0) && passes(b) ? kPoint : b.backtrack();
                break;
            case kFirstPhone:
                if (scan_right_from(b, Stream::phone, g::word_start) && passes(b)) {
                    keep_scan_place(b, kFirstPhone, kTargetPos);
                }
                step = kPoint;
                break;
            case kVowelFrom:  // The anchor moves right over consonants to a
                              // vowel; without one it stays.
                b.starttest(after_vowel);
                step = scan_right_from(b, Stream::phone, kTargetPos) ? kVowelOnset : b.backtrack();
                break;
            case kVowelOnset:
                b.bspush_ca_scan(kVowelConsonant);
                keep_scan_place(b, kVowelOnset, kTargetPos);
                step = vowel_passed(b) ? after_vowel : b.backtrack();
                break;
            case kVowelConsonant:
                step = consonant_passed(b) ? kVowelOnset : b.backtrack();
                break;
            case kPoint:  // One point at the anchor's start, mid range.
                b.move_i(kRange, 50);
                b.call<"insert_f0">(kTargetPos, kTime, kRange);
                return b.succeed();
            case kNoPoint:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_position_t_ptrs", kTargetsFrame), &por_position_t_ptrs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_add_target", kAddTargetFrame), &por_add_target_steps>)

}  // namespace lorvana
