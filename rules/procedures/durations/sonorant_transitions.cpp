// Rule module f61_30, the transitions out of the sonorant consonants (the
// laterals and glides) and out of the palatals ly and N: the two phones
// that meet at `trans_point` decide, the first row that fits wins, and
// several rows open a short list of their own.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/durations/transition_scans.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace durations;
using namespace phone_tests;
namespace c = constant::durations;

// Two rule bodies each pick one transition duration from the phones that meet at `trans_point`.
// Each puts a default in a local slot, then walks a numbered decision list where a step either
// names the next label or takes it from `backtrack`. The order of rows carries meaning: a row is
// reached only after the ones before it have missed, so later tests can be broader. Once a row has
// opened a list of its own, a miss in that list ends at the default and does not return to the
// main rows. Both bodies leave through `kDone`, which copies the slot out.
constexpr std::uint8_t kFric = value_of(Stream::phone, "manner_of_artic", "fric");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kLabial = value_of(Stream::phone, "place_of_artic", "lab");
constexpr std::uint8_t kHigh = value_of(Stream::phone, "place_of_artic", "high");
constexpr std::uint8_t kFront = value_of(Stream::phone, "backness", "front");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kNameA = value_of(Stream::phone, "name", "a");
constexpr std::uint8_t kNameL = value_of(Stream::phone, "name", "l");

// Both bodies share this frame of one short slot. Slot 0 holds the duration while the rows run, so
// the value must fit a short.
constexpr auto kTransDurFrame = frame(kShort);

// The phone after the point is tested first for a tap or strong R, then the phone before it
// chooses one of three lists: laterals, y glides or w. Each list looks at the phone after the
// point again. Example: l before a front phone misses the tap, strong R and pause tests, then
// reaches `kDur65`; l before a strong R gets 5, because that row comes before the laterals.
std::int32_t get_por_son_trans_dur_steps(RuleBody& b) {
    constexpr Local kDur = kTransDurFrame[0];
    constexpr Label kIntoRhotic = 2;
    constexpr Label kIntoStrongR = 3;
    constexpr Label kLaterals = 4;
    constexpr Label kCodaL = 5;
    constexpr Label kNasalW = 6;
    constexpr Label kS2Pause = 7;
    constexpr Label kS2Front = 8;
    constexpr Label kPalatalGlides = 9;
    constexpr Label kNasalY = 10;
    constexpr Label kS3Rounded = 11;
    constexpr Label kS3Lateral = 12;
    constexpr Label kS3Sonorant = 13;
    constexpr Label kS3Stress = 14;
    constexpr Label kS3Consonant = 15;
    constexpr Label kGlideW = 17;
    constexpr Label kS4Obstruent = 18;
    constexpr Label kS4Stop = 19;
    constexpr Label kS4Fric = 20;
    constexpr Label kS4W = 21;
    constexpr Label kS4Glide = 22;
    constexpr Label kS4Stress = 23;
    constexpr Label kS4Vowel = 24;
    constexpr Label kDur5 = 30;
    constexpr Label kDur10 = 31;
    constexpr Label kDur25 = 32;
    constexpr Label kDur30 = 33;
    constexpr Label kDur50 = 34;
    constexpr Label kDur35 = 35;
    constexpr Label kDur65 = 36;
    constexpr Label kDone = 37;
    // Ties the slot to argument 1, the same number that `write_back` uses in `kDone`; the two must
    // stay in step.
    b.bind(kDur, 1);
    b.no_fence();
    // Each turn runs one label, and the loop ends only by a return. The label numbers have gaps,
    // and a number without a case ends in `fail_at`.
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // 40 unless a row says otherwise.
                b.move_i(kDur, 40);
                b.call<"three_cluster">(global::durations::trans_point);
                step = kIntoRhotic;
                break;
            case kIntoRhotic:  // Into a tap or a strong R: 5.
                // Names the row to resume at if this whole row misses. Every row that relies on
                // `backtrack` sets this first, so the label given here is what chains the list
                // together.
                b.starttest(kLaterals);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                // Saves a second choice for the phone just scanned. If it is not a tap,
                // backtracking resumes at `kIntoStrongR`, which for that reason does no scan
                // itself; only when that misses too does control reach `kLaterals`.
                b.bspush_ca_scan(kIntoStrongR);
                step = when_phone_is(b, c::trans_tap, kDur5);
                break;
            case kIntoStrongR:
                step = when_phone_is(b, c::trans_strong_r, kDur5);
                break;
            case kLaterals:  // Out of l, L or W: their own list.
                b.starttest(kPalatalGlides);
                if (!scan_before_point(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kCodaL);
                step = when_phone_is(b, c::trans_lateral, kS2Pause);
                break;
            case kCodaL:
                b.bspush_ca_scan(kNasalW);
                step = when_phone_is(b, c::trans_coda_l, kS2Pause);
                break;
            // The last of the three choices saves no further one, so a miss here leaves the row
            // for `kPalatalGlides`.
            case kNasalW:
                step = when_phone_is(b, c::trans_nasal_glide_w, kS2Pause);
                break;
            case kS2Pause:  // Before a pause: 50.
                b.starttest(kS2Front);
                step = !scan_after(b) ? b.backtrack() : when_phone_is(b, c::trans_pause, kDur50);
                break;
            case kS2Front:  // Before a front phone: 65; else 40.
                // With `kDone` as the resume label, a miss keeps the 40 set in step 1 and skips
                // the y and w rows, which cannot apply once the phone before the point has matched
                // a lateral.
                b.starttest(kDone);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kBackness, kFront, kDur65);
                break;
            case kPalatalGlides:  // Out of y or Y: their own list.
                b.starttest(kGlideW);
                if (!scan_before_point(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNasalY);
                step = when_phone_is(b, c::trans_glide_y, kS3Rounded);
                break;
            case kNasalY:
                step = when_phone_is(b, c::trans_nasal_glide_y, kS3Rounded);
                break;
            case kS3Rounded:  // Into the rounded vowel: 50.
                b.starttest(kS3Lateral);
                step = !scan_after(b) ? b.backtrack() : when_phone_is(b, c::trans_rounded_o, kDur50);
                break;
            // Tested by name ahead of the sonorant row, so the stress of an l is not consulted: a
            // stressed l after y gets 30, not the 50 of `kS3Stress`.
            case kS3Lateral:  // Into l: 30.
                b.starttest(kS3Sonorant);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kName, kNameL, kDur30);
                break;
            case kS3Sonorant:  // Into another sonorant: by its stress.
                b.starttest(kS3Consonant);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kSonority, kSon, kS3Stress);
                break;
            // Reads the stress of the phone that `kS3Sonorant` scanned, so it must be entered from
            // there. Any value other than 0 or 1 keeps the default.
            case kS3Stress:  // Unstressed 30, stressed 50, secondary 40.
                if (stress_is(b, 0)) {
                    step = kDur30;
                } else if (stress_is(b, 1)) {
                    step = kDur50;
                } else {
                    step = kDone;
                }
                break;
            case kS3Consonant:  // Into a consonant that is not labial: 25; else 40.
                // Sonorants have already left through the row above, so only other phones arrive
                // here. A labial consonant, a phone that is no consonant, or no phone at all
                // backtracks to `kDone` and keeps 40.
                b.starttest(kDone);
                // judgement: get_por_son_trans_dur negated elements are plain reads (phone_tests.h)
                step = !scan_after(b) || !has(b, kClass, kCon) || has(b, kPlace, kLabial) ? b.backtrack() : kDur25;
                break;
            case kGlideW:  // Out of w: its own list; else 40.
                // No resume label is needed, since both outcomes are named directly. This is the
                // last kind of phone before the point that has a list, so a miss means the
                // default.
                step = scan_before_point(b) && named_by(b, c::trans_glide_w) ? kS4Obstruent : kDone;
                break;
            case kS4Obstruent:  // Into a nasal, stop or fricative: 25 ...
                b.starttest(kS4W);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                // Nasal, stop and fricative are three choices on one scanned phone. Each of the
                // first two saves the next before testing, and the fricative test falls through to
                // `kS4W`.
                b.bspush_ca_scan(kS4Stop);
                step = when_phone(b, kManner, kNasal, kDur25);
                break;
            case kS4Stop:
                b.bspush_ca_scan(kS4Fric);
                step = when_phone(b, kManner, kStop, kDur25);
                break;
            case kS4Fric:
                step = when_phone(b, kManner, kFric, kDur25);
                break;
            // Must stay ahead of the general glide row, which would otherwise time a w by its
            // stress: w into a stressed w gives 10, not 35.
            case kS4W:  // ... into another w: 10 ...
                step = scan_after(b) && named_by(b, c::trans_glide_w) ? kDur10 : kS4Glide;
                break;
            case kS4Glide:  // ... into another glide: by its stress ...
                b.starttest(kS4Vowel);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kManner, kGlide, kS4Stress);
                break;
            // The values do not rise with stress as they do in `kS3Stress`: secondary stress keeps
            // the default 40, which is longer than the 35 for primary.
            case kS4Stress:  // (stressed 35, unstressed 25, secondary 40)
                if (stress_is(b, 1)) {
                    step = kDur35;
                } else if (stress_is(b, 0)) {
                    step = kDur25;
                } else {
                    step = kDone;
                }
                break;
            case kS4Vowel:  // ... into a vowel: 30; else 40.
                b.starttest(kDone);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kClass, kVowel, kDur30);
                break;
            case kDur5:
                b.move_i(kDur, 5);
                step = kDone;
                break;
            case kDur10:
                b.move_i(kDur, 10);
                step = kDone;
                break;
            case kDur25:
                b.move_i(kDur, 25);
                step = kDone;
                break;
            case kDur30:
                b.move_i(kDur, 30);
                step = kDone;
                break;
            case kDur35:
                b.move_i(kDur, 35);
                step = kDone;
                break;
            case kDur50:
                b.move_i(kDur, 50);
                step = kDone;
                break;
            case kDur65:
                b.move_i(kDur, 65);
                step = kDone;
                break;
            // Every path that succeeds passes through here, since the rows change only the local
            // slot. Returning earlier would leave the caller without the result.
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// Apart from the stop-before-pause row, the rows here depend only on the phone after the point,
// with its stress and whether a word boundary lies between. Example: a stressed back phone that is
// not high goes `kBackOrA`, `kH2List`, `kDur50`; the same phone with no stress gets 70.
std::int32_t get_portl_high_pal_trans_dur_steps(RuleBody& b) {
    constexpr Local kDur = kTransDurFrame[0];
    constexpr Label kStopPause = 2;
    constexpr Label kBackOrA = 3;
    constexpr Label kIntoA = 4;
    constexpr Label kH2List = 5;
    constexpr Label kInWord = 6;
    constexpr Label kInWordOpen = 7;
    constexpr Label kInWordTap = 8;
    constexpr Label kGlideW = 9;
    constexpr Label kTap = 10;
    constexpr Label kSonorant = 11;
    constexpr Label kSonorantStress = 12;
    constexpr Label kDur15 = 20;
    constexpr Label kDur20 = 21;
    constexpr Label kDur30 = 22;
    constexpr Label kDur35 = 23;
    constexpr Label kDur50 = 24;
    constexpr Label kDur70 = 25;
    constexpr Label kDur75 = 26;
    constexpr Label kDone = 27;
    b.bind(kDur, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // 50 unless a row says otherwise.
                b.move_i(kDur, 50);
                b.call<"three_cluster">(global::durations::trans_point);
                step = kStopPause;
                break;
            case kStopPause:  // A stop before a pause: 15.
                b.starttest(kBackOrA);
                // Both sides have to fit. The pause test comes last because it reads the phone
                // that `scan_after` has just reached.
                step = !scan_before_point(b) || !has(b, kManner, kStop) || !scan_after(b)
                           ? b.backtrack()
                           : when_phone_is(b, c::trans_pause, kDur15);
                break;
            case kBackOrA:  // Into a back vowel or a: their own list.
                b.starttest(kInWord);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kIntoA);
                step = when_phone(b, kBackness, kBack, kH2List);
                break;
            case kIntoA:
                step = when_phone(b, kName, kNameA, kH2List);
                break;
            // Works on the phone scanned in `kBackOrA`. Height is tested before stress, so a
            // stressed high back phone gets 75, not 50. The last branch takes secondary stress
            // along with unstressed.
            case kH2List:  // A high one 75; else stressed 50, unstressed 70.
                if (has(b, kPlace, kHigh)) {
                    step = kDur75;
                } else if (stress_is(b, 1)) {
                    step = kDur50;
                } else {
                    step = kDur70;
                }
                break;
            case kInWord:  // Inside a word, into w or a tap: 50 ...
                b.starttest(kGlideW);
                if (!scan_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kInWordOpen);
                // The boundary test is used as a negation. A result of 0 means the word boundary
                // was met, and `backtrack(1)` gives up the row for `kGlideW`; otherwise the plain
                // `backtrack` resumes at the saved `kInWordOpen`, where the row goes on.
                step = b.test_synch(kInWordOpen, 1, c::trans_word_sync_h) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kInWordOpen:
                // Takes off the mark set by `bspush_ca_scan_boa` before this step saves a choice
                // of its own.
                b.bspop_boa();
                b.bspush_ca_scan(kInWordTap);
                step = when_phone_is(b, c::trans_glide_w, kDur50);
                break;
            case kInWordTap:
                step = when_phone_is(b, c::trans_tap, kDur50);
                break;
            // The boundary is not tested again here. A w inside a word has already taken 50 in the
            // row above, so a w that gets this far stands across a boundary. The tap row below
            // relies on the same order, and moving either one up would shorten transitions inside
            // words.
            case kGlideW:  // ... across words, into w 20 ...
                step = scan_after(b) && named_by(b, c::trans_glide_w) ? kDur20 : kTap;
                break;
            case kTap:  // ... or into a tap 35.
                step = scan_after(b) && named_by(b, c::trans_tap) ? kDur35 : kSonorant;
                break;
            case kSonorant:  // Into another sonorant: by its stress; else 50.
                b.starttest(kDone);
                step = !scan_after(b) ? b.backtrack() : when_phone(b, kSonority, kSon, kSonorantStress);
                break;
            case kSonorantStress:  // Unstressed 30, else 50.
                // Only stress 0 changes the value; primary and secondary both keep the 50 from
                // step 1.
                step = stress_is(b, 0) ? kDur30 : kDone;
                break;
            case kDur15:
                b.move_i(kDur, 15);
                step = kDone;
                break;
            case kDur20:
                b.move_i(kDur, 20);
                step = kDone;
                break;
            case kDur30:
                b.move_i(kDur, 30);
                step = kDone;
                break;
            case kDur35:
                b.move_i(kDur, 35);
                step = kDone;
                break;
            // Writes the same number as the default, but as a separate setting: changing the 50 in
            // step 1 would move the fall-through cases and leave the rows that jump here as they
            // are.
            case kDur50:
                b.move_i(kDur, 50);
                step = kDone;
                break;
            case kDur70:
                b.move_i(kDur, 70);
                step = kDone;
                break;
            case kDur75:
                b.move_i(kDur, 75);
                step = kDone;
                break;
            case kDone:
                b.write_back(kDur, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

// Joins each rule name to its steps function. The frame given here must be the one the function
// takes its slot from.
LORVANA_RULE_BODY(BodyOf<body_shape("get_por_son_trans_dur", kTransDurFrame), &get_por_son_trans_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_portl_high_pal_trans_dur", kTransDurFrame), &get_portl_high_pal_trans_dur_steps>)

}  // namespace lorvana
