// Syllabification (rule module f61_38): the phones of a word walked left to
// right; for every vowel the place where its syllable begins is made a
// boundary of the syllable stream, and the vowels are counted. The syllable
// units themselves come later, from the stress rules, between these
// boundaries.
#include <cstdint>

#include "rules/procedures/phonology/letter_rules.h"
#include "rules/procedures/shared/scan_steps.h"

namespace lorvana {
namespace {

namespace L = constant::phonology;
using phonology::kConsonantPhone;
using phonology::kPhoneClass;
using phonology::kVowelPhone;
using scan_steps::boundary_at_scan;
using scan_steps::scan_left_from;
using scan_steps::takes;

constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kStop = value_of(Stream::phone, "manner_of_artic", "stop");
constexpr std::uint8_t kFricative = value_of(Stream::phone, "manner_of_artic", "fric");

// Phones that may stand second in an onset after a stop or fricative
// (placa, pedra, quando, praia), in the order they are tried.
constexpr Constant kClusterSecond[] = {L::cluster_second_1, L::cluster_second_2, L::cluster_second_3,
                                       L::cluster_second_4};
// Obstruents that make no onset with the first of those (atleta).
constexpr Constant kClusterExcluded[] = {L::cluster_excluded_1, L::cluster_excluded_2};
// Phones that, between two vowels, close the syllable of the first (praia, mãe).
constexpr Constant kPostVocalic[] = {L::cluster_second_4, L::cluster_second_3, L::post_vocalic_1,
                                     L::post_vocalic_2};

// ---- create_syllables -------------------------------------------------------

// The word's edges; the walk's position and where it stops.
constexpr auto kCreateFrame = frame(kPointer, kPointer, kPointer, kPointer);

std::int32_t create_syllables_steps(RuleBody& b) {
    constexpr Local kWordStart = kCreateFrame[0];  // parameter 1
    constexpr Local kWordEnd = kCreateFrame[1];    // parameter 2
    constexpr Local kAt = kCreateFrame[2];
    constexpr Local kStopAt = kCreateFrame[3];
    constexpr Label kLoopHead = 2;
    constexpr Label kNextPhone = 3;
    constexpr Label kCounted = 4;
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    b.pointer_local(kAt);
    b.pointer_local(kStopAt);
    b.fence(1, L::syllable_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // From the left edge of the word's first phone to the
                     // left edge of what follows its last; a word without
                     // phones has nothing to walk.
                b.startloop(kCounted);
                b.lpta_loadp(kWordStart);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kAt);
                b.lpta_loadp(kWordEnd);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kStopAt);
                step = b.forall_to_test(kAt, kStopAt) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // A vowel phone: its syllable's start, and one
                             // syllable more. Any other phone is passed over.
                b.bspush_ca(kNextPhone);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kPhoneClass, kVowelPhone) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"assign_syll_onset">(kAt);
                b.assign(global::phonology::word_syllable_count,
                         b.read(global::phonology::word_syllable_count) + 1);
                step = kNextPhone;
                break;
            case kNextPhone:  // On to the next phone, up to the word's end.
                step = b.forto_adv_upto_r(kCounted, 1, kLoopHead, Stream::phone, kAt, kStopAt) == 2 ? b.backtrack()
                                                                                                      : kCounted;
                break;
            case kCounted:  // The stem's syllables: those of the word less the
                            // two of a suffix the dictionary found.
                b.copyvar(global::phonology::stem_syllable_count, global::phonology::word_syllable_count);
                if (b.test_var_eq(global::phonology::suffix_found, 1) == 0) {
                    b.assign(global::phonology::stem_syllable_count,
                             b.read(global::phonology::word_syllable_count) - 2);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- assign_syll_onset ------------------------------------------------------

// The vowel's left edge; the place chosen for the syllable's start.
constexpr auto kOnsetFrame = frame(kPointer, kPointer);
constexpr Local kVowel = kOnsetFrame[0];  // parameter 1
constexpr Local kOnset = kOnsetFrame[1];

// A scan leftward from the vowel's left edge.
bool scan_before_vowel(RuleBody& b) { return scan_left_from(b, Stream::phone, kVowel); }

// Is the phone before the vowel one of `phones`? Each is tried on a fresh
// scan; the scan stays before the phone that matched.
template <std::size_t N>
bool phone_before_in(RuleBody& b, const Constant (&phones)[N]) {
    for (const Constant& phone : phones) {
        if (scan_before_vowel(b) && b.test_string_s(Stream::phone, 1, phone) == 0) return true;
    }
    return false;
}

// Is the pair before the vowel one that makes no onset: the first
// cluster-second phone after an excluded obstruent? Each obstruent is tried
// on a fresh scan.
bool excluded_pair_before(RuleBody& b) {
    for (const Constant& first : kClusterExcluded) {
        if (scan_before_vowel(b) && b.test_string_s(Stream::phone, 1, kClusterSecond[0]) == 0 &&
            b.test_string_s(Stream::phone, 1, first) == 0) {
            return true;
        }
    }
    return false;
}

// Is the phone the scan reads next a stop or, failing that, a fricative?
bool obstruent_next(RuleBody& b) {
    return b.testFldeq(Stream::phone, kManner, kStop) == 0 || b.testFldeq(Stream::phone, kManner, kFricative) == 0;
}

// The place `at` becomes a syllable boundary (a boundary already there stays).
std::int32_t syllable_starts_at(RuleBody& b, Local at) {
    b.lpta_loadp(at);
    b.proj_def(Stream::syllable);
    return b.succeed();
}

std::int32_t assign_syll_onset_steps(RuleBody& b) {
    constexpr Label kOnsetless = 11;
    constexpr Label kWordInitial = 2;
    constexpr Label kInitialRun = 21;
    constexpr Label kInitialEdge = 22;
    constexpr Label kCluster = 3;
    constexpr Label kClusterPair = 31;
    constexpr Label kClusterStart = 32;
    constexpr Label kPostVocalicPhone = 4;
    constexpr Label kSingle = 5;
    constexpr Label kSingleStart = 51;
    b.bind(kVowel, 1);
    b.pointer_local(kOnset);
    b.fence(1, L::syllable_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // No consonant that the scan can pass before the vowel:
                     // the syllable has no onset and starts at the vowel.
                b.starttest(kWordInitial);
                b.bspush_ca_boa(kOnsetless);
                step = scan_before_vowel(b) && takes(b, Stream::phone, kPhoneClass, kConsonantPhone) ? b.backtrack(1)
                                                                                                    : b.backtrack();
                break;
            case kOnsetless:
                b.bspop_boa();
                return syllable_starts_at(b, kVowel);
            case kWordInitial:  // The consonants before the word's first vowel
                                // all belong to it (psicologia): over every
                                // consonant, then back one at a time, looking
                                // for the word's start.
                b.starttest(kCluster);
                step = scan_before_vowel(b) ? kInitialRun : b.backtrack();
                break;
            case kInitialRun:
                b.bspush_ca_scan(kInitialEdge);
                step = takes(b, Stream::phone, kPhoneClass, kConsonantPhone) ? kInitialRun : b.backtrack();
                break;
            case kInitialEdge:  // The word starts here: no new boundary.
                if (boundary_at_scan(b, L::onset_word_start)) return b.succeed();
                step = b.backtrack();
                break;
            case kCluster:  // A stop or fricative and a cluster-second phone
                            // open the syllable together (pe.dra), except
                            // tl and dl (at.le.ta).
                b.starttest(kPostVocalicPhone);
                b.bspush_ca_boa(kClusterPair);
                step = excluded_pair_before(b) ? b.backtrack(1) : b.backtrack();
                break;
            case kClusterPair:
                b.bspop_boa();
                if (phone_before_in(b, kClusterSecond) && obstruent_next(b) && b.advance_tok() == 0) {
                    b.savescptr(kClusterStart, kOnset);
                    step = kClusterStart;
                    break;
                }
                step = b.backtrack();
                break;
            case kClusterStart:
                return syllable_starts_at(b, kOnset);
            case kPostVocalicPhone:  // A glide between two vowels ends the
                                     // syllable before (pray.a).
                b.starttest(kSingle);
                if (phone_before_in(b, kPostVocalic) &&
                    b.testFldeq(Stream::phone, kPhoneClass, kVowelPhone) == 0) {
                    return syllable_starts_at(b, kVowel);
                }
                step = b.backtrack();
                break;
            case kSingle:  // Otherwise the one consonant before the vowel
                           // opens its syllable (ca.sa, ad.vo).
                if (scan_before_vowel(b) && b.advance_tok() == 0) {
                    b.savescptr(kSingleStart, kOnset);
                    step = kSingleStart;
                    break;
                }
                return b.succeed();
            case kSingleStart:
                return syllable_starts_at(b, kOnset);
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("create_syllables", kCreateFrame), &create_syllables_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_syll_onset", kOnsetFrame), &assign_syll_onset_steps>)

}  // namespace lorvana
