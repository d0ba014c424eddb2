// Rule module f61_28, the nucleus of a syllable: where it lies (its vowel and
// a glide right after the vowel), and the sequence of steps that builds its
// duration in `nuc_dur`, starting from a length that the vowel's quality
// gives (an epenthetic vowel by its neighbours instead).
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kPhoneName = field_of(Stream::phone, "name");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kEpenthetic = value_of(Stream::phone, "diaph_ghost", "epen");
constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
constexpr std::uint8_t kCentral = value_of(Stream::phone, "backness", "cent");
constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
constexpr std::uint8_t kMid = value_of(Stream::phone, "place_of_artic", "mid");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kOpenE = value_of(Stream::phone, "name", "E");
constexpr std::uint8_t kOpenO = value_of(Stream::phone, "name", "c");

// Start durations, in ms times 10000.
constexpr std::int32_t kEpentheticBeforeS = 80000;     // k _ s, p _ s
constexpr std::int32_t kEpentheticBeforeT = 250000;    // k _ t, p _ t
constexpr std::int32_t kEpentheticElsewhere = 500000;
constexpr std::int32_t kOpenStart = 1200000;           // a, E, c
constexpr std::int32_t kMidStart = 1100000;            // e, o; also no vowel at all
constexpr std::int32_t kHighStart = 1000000;           // i, u

std::int32_t find_por_nucleus_steps(RuleBody& b) {
    constexpr Label kSearch = 2;
    constexpr Label kTry = 3;
    constexpr Label kNextPhone = 4;
    constexpr Label kGlideTaken = 5;
    constexpr Label kNucleusEnd = 6;
    constexpr Label kNone = 7;
    b.no_fence();
    // A nucleus stays inside its syllable: a glide that opens the next
    // syllable ("saia") is not part of it.
    b.fence(1, constant::durations::nucleus_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // From the start of the syllable; no syllable, no nucleus.
                b.starttest(kNone);
                b.lpta_loadp(global::durations::syll_start);
                if (b.setscan_r(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                // judgement: find_por_nucleus the search starts at the last sync mark of
                // syll_start's gap: the previous syllable's transition ends in that gap and is a
                // syllable boundary too, and under the fence no step could leave it.
                b.lpta_loadp(global::durations::syll_start);
                b.lpta_mover(Stream::phone);
                step = b.setscan_r(Stream::phone) != 0 ? b.backtrack() : kSearch;
                break;
            case kSearch:  // Try each sync mark of this gap, then the next phone.
                b.bspush_ca_scan(kNextPhone);
                b.bspush_ca_scan(kTry);
                step = b.advanc() == 0 ? kTry : b.backtrack();
                break;
            case kTry:  // Is the phone here the vowel? The nucleus starts here.
                b.savescptr(kTry, global::durations::nuc_start);
                if (b.testFldeq(Stream::phone, kClass, kVowel) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kGlideTaken;
                break;
            case kNextPhone:  // No vowel here: one phone on, up to the fence.
                step = b.advance_tok() == 0 ? kSearch : b.backtrack();
                break;
            case kGlideTaken:  // One glide right after the vowel belongs to the nucleus.
                b.bspush_ca_scan(kNucleusEnd);
                if (b.testFldeq(Stream::phone, kManner, kGlide) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kNucleusEnd;
                break;
            case kNucleusEnd:
                b.savescptr(kNucleusEnd, global::durations::nuc_end);
                return b.succeed();
            case kNone:  // No vowel before the fence: the pointers stay as they were.
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t assign_por_nuc_durs_steps(RuleBody& b) {
    b.no_fence();
    // Each step works on nuc_dur; one that fails leaves it to the next.
    b.call<"assign_por_start_dur">();
    b.call<"adjust_for_glides">();
    b.call<"context_adjust">();
    b.call<"word_stress_adjust">();
    b.call<"word_syll_adjust">();
    b.call<"shorten_weak_syllables">();
    b.call<"phrase_word_final_dur">();
    b.call<"adjust_single_word">();
    b.call<"distribute_nucdur">();
    return b.succeed();
}

constexpr auto kStartDurFrame = frame(kPointer);

// Starts a rightward scan at the nucleus vowel; false when none starts.
bool at_vowel(RuleBody& b) { return scan_steps::scan_right_from(b, Stream::phone, global::durations::nuc_start); }

std::int32_t assign_por_start_dur_steps(RuleBody& b) {
    constexpr Local kBefore = kStartDurFrame[0];  // the gap before the vowel, from the left
    // The epenthetic vowel between two consonants: the phone before it and
    // the one after it.
    constexpr Label kBeforeS = 2;
    constexpr Label kBeforeSNeighbour = 3;
    constexpr Label kBeforeSAfter = 4;
    constexpr Label kBeforeT = 5;
    constexpr Label kBeforeTNeighbour = 6;
    constexpr Label kBeforeTAfter = 7;
    constexpr Label kElsewhere = 8;
    constexpr Label kAfterN_S = 9;
    constexpr Label kAfterN_T = 10;
    // The vowel's quality.
    constexpr Label kQuality = 11;
    constexpr Label kOpenMid = 12;
    constexpr Label kOpenMidC = 13;
    constexpr Label kMidVowel = 14;
    constexpr Label kHighVowel = 15;
    constexpr Label kOther = 16;
    constexpr Label kOpenMidFound = 17;
    b.pointer_local(kBefore);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // An epenthetic vowel goes by its neighbours, not its quality.
                b.starttest(kQuality);
                if (!at_vowel(b) || b.testFldeq(Stream::phone, kGhost, kEpenthetic) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kBeforeS;
                break;
            case kBeforeS:  // k or p before it ...
                b.starttest(kBeforeT);
                b.lpta_loadp(global::durations::nuc_start);
                step = b.setscan_l(Stream::phone) != 0 ? b.backtrack() : kBeforeSNeighbour;
                break;
            case kBeforeSNeighbour:
                b.savescptr(kBeforeSNeighbour, kBefore);
                b.bspush_ca_scan(kAfterN_S);
                step = b.test_string_s(Stream::phone, 1, constant::durations::string_l) == 0 ? kBeforeSAfter
                                                                                              : b.backtrack();
                break;
            case kAfterN_S:
                step = b.test_string_s(Stream::phone, 1, constant::durations::string_n) == 0 ? kBeforeSAfter
                                                                                              : b.backtrack();
                break;
            case kBeforeSAfter:  // ... and s after it: 8 ms ("táxi").
                b.lpta_loadp(kBefore);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::durations::string_b) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(global::durations::nuc_dur, kEpentheticBeforeS);
                return b.succeed();
            case kBeforeT:  // k or p before it ...
                b.starttest(kElsewhere);
                b.lpta_loadp(global::durations::nuc_start);
                step = b.setscan_l(Stream::phone) != 0 ? b.backtrack() : kBeforeTNeighbour;
                break;
            case kBeforeTNeighbour:
                b.savescptr(kBeforeTNeighbour, kBefore);
                b.bspush_ca_scan(kAfterN_T);
                step = b.test_string_s(Stream::phone, 1, constant::durations::string_l) == 0 ? kBeforeTAfter
                                                                                              : b.backtrack();
                break;
            case kAfterN_T:
                step = b.test_string_s(Stream::phone, 1, constant::durations::string_n) == 0 ? kBeforeTAfter
                                                                                              : b.backtrack();
                break;
            case kBeforeTAfter:  // ... and t after it: 25 ms ("pacto").
                b.lpta_loadp(kBefore);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::durations::string_m) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(global::durations::nuc_dur, kEpentheticBeforeT);
                return b.succeed();
            case kElsewhere:  // Any other epenthetic vowel, also at the sentence start.
                b.move_f(global::durations::nuc_dur, kEpentheticElsewhere);
                return b.succeed();
            case kQuality:  // A central vowel (a, a~) is long.
                b.starttest(kOpenMid);
                if (!at_vowel(b) || b.testFldeq(Stream::phone, kBackness, kCentral) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(global::durations::nuc_dur, kOpenStart);
                return b.succeed();
            case kOpenMid:  // So are the open mid vowels, by name: E ...
                b.starttest(kMidVowel);
                if (!at_vowel(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kOpenMidC);
                step = b.testFldeq(Stream::phone, kPhoneName, kOpenE) == 0 && b.advance_tok() == 0 ? kOpenMidFound
                                                                                                   : b.backtrack();
                break;
            case kOpenMidC:  // ... or c.
                step = b.testFldeq(Stream::phone, kPhoneName, kOpenO) == 0 && b.advance_tok() == 0 ? kOpenMidFound
                                                                                                   : b.backtrack();
                break;
            case kOpenMidFound:
                b.move_f(global::durations::nuc_dur, kOpenStart);
                return b.succeed();
            case kMidVowel:  // The close mid vowels.
                b.starttest(kHighVowel);
                if (!at_vowel(b) || b.testFldeq(Stream::phone, kPlace, kMid) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(global::durations::nuc_dur, kMidStart);
                return b.succeed();
            case kHighVowel:  // The high vowels are the shortest.
                b.starttest(kOther);
                if (!at_vowel(b) || b.testFldeq(Stream::phone, kPlace, kHigh) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(global::durations::nuc_dur, kHighStart);
                return b.succeed();
            case kOther:  // Anything else, no vowel among it.
                b.move_f(global::durations::nuc_dur, kMidStart);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("find_por_nucleus", kNoLocals), &find_por_nucleus_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_por_nuc_durs", kNoLocals), &assign_por_nuc_durs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_por_start_dur", kStartDurFrame), &assign_por_start_dur_steps>)

}  // namespace lorvana
