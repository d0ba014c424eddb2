// Rule module f61_26: the targets of the six stops. Each sets its F1, the
// amplitudes of its burst, its voicing, aspiration and tilt by its
// neighbours, and leaves F2 to F5 to the locus of its place: labial for p
// and b, dental (palatal when affricated) for t and d, velar for k and g.
// A burst after the stressed syllable of its word is 10 dB weaker, and a
// voiceless stop before a pause is released with aspiration.
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using namespace phone_tests;
using consonant_steps::pause_phone;
using phone_targets::current_phone;
using phone_targets::phone_after;
using phone_targets::phone_before;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;

// The codes are looked up by name at compile time, and each value belongs to the field it was
// looked up under. Test kBack against kBackness, kNasalized against kNasality, and the two
// diaph_ghost values against kGhost; a value paired with another field would compare unrelated
// codes.
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kGhost = field_of(Stream::phone, "diaph_ghost");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kBack = value_of(Stream::phone, "backness", "back");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");
// por_ph_t looks for this value on the stop itself, while por_ph_d looks for kBeforeAffricate on
// the phone after the stop. The two are not interchangeable.
constexpr std::uint8_t kAffricated = value_of(Stream::phone, "diaph_ghost", "+C");
constexpr std::uint8_t kBeforeAffricate = value_of(Stream::phone, "diaph_ghost", "+J");
constexpr std::uint8_t kNameW = value_of(Stream::phone, "name", "w");
// Phone names differ by case: "w" and "W" are two phones. The b and d rules test only the
// lower-case name; the g rule tests both.
constexpr std::uint8_t kNameNasalW = value_of(Stream::phone, "name", "W");
constexpr std::uint8_t kNameTap = value_of(Stream::phone, "name", "r");

// The syllables after the stressed one weaken the burst.
bool after_the_stress(RuleBody& b) { return b.read(g::syll_stress_position) > 2; }
// Reads the amplitude, subtracts 10 and writes it back, so the burst level must already be set and
// each call lowers it again. A burst_af of 62 becomes 52. There is no floor; the lowest level it
// meets here is the 30 of por_ph_d, which becomes 20.
void weaken(RuleBody& b, Var amplitude) { b.assign(amplitude, b.read(amplitude) - 10); }

// Phone tests at the scan (phone_tests.h); a phone matches only when the
// scan can also move past it. Under the caller's test: a failure goes to
// its alternative.
bool back_high(RuleBody& b) { return is_back_high(b) && passes(b); }

// ---- por_ph_p() -------------------------------------------------------------------

constexpr auto kAnchoredFrame = frame(kPointer);

// Works as a step machine: each case does one piece of work and names the next case. starttest
// gives the case to take if the test fails, and backtrack returns that label, so a failed test
// selects another setting and does not fail the rule. The burst levels are set in steps 2 and 3
// and lowered only in step 6, once both have their values. The other five rules run the same way.
std::int32_t por_ph_p_steps(RuleBody& b) {
    // Indexes the frame that is also given to body_shape at the end of the file. It is registered
    // as a pointer before savescptr stores the scan in it.
    constexpr Local kAnchor = kAnchoredFrame[0];  // the gap before the stop
    // Labels share one switch with the plain steps, so their numbers start after the last step,
    // here 6. A new step needs a number that no label uses.
    constexpr Label kBeforeStop = 7;
    constexpr Label kBetweenVowels = 8;
    constexpr Label kElsewhere = 9;
    b.pointer_local(kAnchor);
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A low F1 rising into the release.
                b.move_i(g::seg_f1_start, 225);
                b.move_i(g::seg_f1_end, 275);
                step = 2;
                break;
            case 2:  // Between two vowels the burst is stronger.
                // Set before phone_before is tried, so that a p with no phone before it also ends
                // in kElsewhere and gets 57.
                b.starttest(kElsewhere);
                step = phone_before(b) ? kBeforeStop : b.backtrack();
                break;
            case kBeforeStop:  // Anchored at the stop: a vowel just before
                               // it, and one just after it.
                b.savescptr(kBeforeStop, kAnchor);
                // The order of the operands is the walk through the phones: the one before is
                // tested and passed, the stop is stepped over, and the one after is tested. "apa"
                // passes all of them and gets 62; a p with a consonant on either side stops the
                // chain and gets 57.
                step = has_and_passes(b, kClass, kVowel) && current_phone(b) && passes(b) &&
                               has_and_passes(b, kClass, kVowel)
                           ? kBetweenVowels
                           : b.backtrack();
                break;
            case kBetweenVowels:
                b.move_i(g::burst_af, 62);
                step = 3;
                break;
            case kElsewhere:
                b.move_i(g::burst_af, 57);
                step = 3;
                break;
            case 3:
                b.move_i(g::burst_ab, 60);
                step = 4;
                break;
            case 4:  // F2 to F5 from the lips.
                b.call<"por_labial_Fv">();
                step = 5;
                break;
            case 5:  // Released with aspiration into a pause.
                // The alternative is simply the next step, so the test guards one assignment. When
                // no pause follows, release_ah is not written here and the rule goes on to step 6.
                b.starttest(6);
                if (!phone_after(b) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::release_ah, 45);
                step = 6;
                break;
            case 6:
                // Both outcomes of the pause test arrive here. After the stress a p between vowels
                // goes from 62 and 60 to 52 and 50, and elsewhere from 57 and 60 to 47 and 50. The
                // aspiration of the release is not lowered.
                if (after_the_stress(b)) {
                    weaken(b, g::burst_ab);
                    weaken(b, g::burst_af);
                }
                return b.succeed();
            default:
                // backtrack chooses labels at run time, so a label without a case ends here and
                // the rule fails with that step number.
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_t() -------------------------------------------------------------------

std::int32_t por_ph_t_steps(RuleBody& b) {
    // The same frame as in por_ph_p, since both rules need one pointer to anchor the test between
    // vowels.
    constexpr Local kAnchor = kAnchoredFrame[0];
    constexpr Label kBeforeStop = 7;
    constexpr Label kBetweenVowels = 8;
    constexpr Label kElsewhere = 9;
    constexpr Label kDental = 10;
    b.pointer_local(kAnchor);
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.move_i(g::seg_f1_start, 300);
                b.move_i(g::seg_f1_end, 300);
                step = 2;
                break;
            case 2:  // Between two vowels the burst is stronger.
                b.starttest(kElsewhere);
                step = phone_before(b) ? kBeforeStop : b.backtrack();
                break;
            case kBeforeStop:
                b.savescptr(kBeforeStop, kAnchor);
                // The same walk as in por_ph_p: vowel, stop, vowel. If any part fails, kElsewhere
                // sets 54 instead of 57.
                step = has_and_passes(b, kClass, kVowel) && current_phone(b) && passes(b) &&
                               has_and_passes(b, kClass, kVowel)
                           ? kBetweenVowels
                           : b.backtrack();
                break;
            case kBetweenVowels:
                b.move_i(g::burst_af, 57);
                step = 3;
                break;
            case kElsewhere:
                b.move_i(g::burst_af, 54);
                step = 3;
                break;
            case 3:
                // Only burst_af is lowered, because this rule sets no burst_ab. It has to follow
                // step 2, which sets the level: 57 becomes 47 and 54 becomes 44.
                if (after_the_stress(b)) weaken(b, g::burst_af);
                step = 4;
                break;
            case 4:  // An affricated t ("tia") takes the palatal locus.
                b.starttest(kDental);
                // The mark is read on the t itself, not on the vowel after it. If it is absent,
                // the test falls to kDental; both branches continue at 5, so exactly one of the
                // two locus rules is called.
                if (!current_phone(b) || !has_and_passes(b, kGhost, kAffricated)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_pal_Fv">();
                step = 5;
                break;
            case kDental:
                b.call<"por_dental_Fv">();
                step = 5;
                break;
            case 5:  // Released with aspiration into a pause.
                b.starttest(6);
                if (!phone_after(b) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::release_ah, 45);
                step = 6;
                break;
            case 6:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_k() -------------------------------------------------------------------

std::int32_t por_ph_k_steps(RuleBody& b) {
    // These seven labels form one decision about the next phone. The cases are tried from the most
    // specific to the most general, and kOther takes whatever is left.
    constexpr Label kFrontI = 6;
    constexpr Label kFrontY = 7;
    constexpr Label kFrontE = 8;
    constexpr Label kFront = 9;
    constexpr Label kBackHigh = 10;
    constexpr Label kBackVowel = 11;
    constexpr Label kOther = 12;
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.move_i(g::burst_af, 60);
                b.move_i(g::seg_f1_start, 300);
                b.move_i(g::seg_f1_end, 300);
                step = 2;
                break;
            case 2:  // The burst's spectrum follows the next phone: high
                     // before a front vowel or y ...
                b.starttest(kBackHigh);
                // With no next phone the three front tests are skipped. The rule then goes through
                // kBackHigh and kBackVowel, which fail for the same reason, and ends in kOther.
                step = phone_after(b) ? kFrontI : b.backtrack();
                break;
            case kFrontI:
                // Pushes the next candidate before trying this one, so a mismatch on i goes on to
                // y and then to e, each tried on the same phone. The chain works as an "or" of
                // three one-phone strings.
                b.bspush_ca_scan(kFrontY);
                step = named_by(b, c::front_i) ? kFront : b.backtrack();
                break;
            case kFrontY:
                b.bspush_ca_scan(kFrontE);
                step = named_by(b, c::row_y) ? kFront : b.backtrack();
                break;
            case kFrontE:
                // The last candidate pushes no alternative, so a mismatch here falls back to the
                // one from step 2, kBackHigh.
                step = named_by(b, c::front_e) ? kFront : b.backtrack();
                break;
            case kFront:
                // The front branch sets a3f, a4f and a5f and leaves burst_a2f alone; the three
                // branches below set only burst_a2f.
                b.move_i(g::burst_a3f, 65);
                b.move_i(g::burst_a4f, 15);
                b.move_i(g::burst_a5f, 20);
                step = 3;
                break;
            case kBackHigh:  // ... low before a back vowel, lowest before u.
                b.starttest(kBackVowel);
                // The next phone is looked up again, because the earlier tests may have moved the
                // scan. This case must come before kBackVowel: a back high phone would pass that
                // test too and get 73 instead of 75.
                if (!phone_after(b) || !back_high(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_a2f, 75);
                step = 3;
                break;
            case kBackVowel:
                b.starttest(kOther);
                // Only backness is tested, so a back phone of any class matches, not just a vowel.
                if (!phone_after(b) || !has_and_passes(b, kBackness, kBack)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_a2f, 73);
                step = 3;
                break;
            case kOther:  // Anything else, and no next phone at all.
                b.move_i(g::burst_a2f, 68);
                step = 3;
                break;
            case 3:
                // Lowers the overall burst_af from 60 to 50; the levels that shape the spectrum,
                // set just before, keep their values.
                if (after_the_stress(b)) weaken(b, g::burst_af);
                step = 4;
                break;
            case 4:  // Released with aspiration into a pause.
                b.starttest(5);
                if (!phone_after(b) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::release_ah, 45);
                step = 5;
                break;
            case 5:  // F2 to F5 from the velum.
                b.call<"por_velar_Fv">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_b() -------------------------------------------------------------------

std::int32_t por_ph_b_steps(RuleBody& b) {
    constexpr Label kOral = 6;
    constexpr Label kBeforeW = 7;
    constexpr Label kRounded = 8;
    constexpr Label kUnrounded = 9;
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.move_i(g::burst_ab, 60);
                b.move_i(g::seg_f1_start, 200);
                b.move_i(g::seg_f1_end, 200);
                b.move_i(g::seg_av, 35);
                step = 2;
                break;
            case 2:  // Steeper tilt after a nasalized phone.
                // A b with no phone before it takes the same path as one after an oral phone, and
                // gets a tilt of 35 rather than 70.
                b.starttest(kOral);
                if (!phone_before(b) || !has_and_passes(b, kNasality, kNasalized)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_tl, 70);
                step = 3;
                break;
            case kOral:
                b.move_i(g::seg_tl, 35);
                step = 3;
                break;
            case 3:  // A stronger burst before a rounded u or w.
                // Two tests lead to kRounded: first the features back and high, then the name "w".
                // Only when both fail, or when no phone follows, does the burst get 40 instead of
                // 45.
                b.starttest(kBeforeW);
                step = phone_after(b) && back_high(b) ? kRounded : b.backtrack();
                break;
            case kBeforeW:
                b.starttest(kUnrounded);
                step = phone_after(b) && has_and_passes(b, kName, kNameW) ? kRounded
                                                                                             : b.backtrack();
                break;
            case kRounded:
                b.move_i(g::burst_af, 45);
                step = 4;
                break;
            case kUnrounded:
                b.move_i(g::burst_af, 40);
                step = 4;
                break;
            case 4:
                // Runs after every branch has set its level: 45 becomes 35, 40 becomes 30, and the
                // burst_ab of 60 becomes 50.
                if (after_the_stress(b)) {
                    weaken(b, g::burst_ab);
                    weaken(b, g::burst_af);
                }
                step = 5;
                break;
            case 5:  // F2 to F5 from the lips.
                b.call<"por_labial_Fv">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_d() -------------------------------------------------------------------

std::int32_t por_ph_d_steps(RuleBody& b) {
    constexpr Label kBeforeW = 5;
    constexpr Label kBeforeObstruent = 6;
    constexpr Label kBeforeUnstressed = 7;
    constexpr Label kRounded = 8;
    constexpr Label kWeak = 9;
    constexpr Label kDental = 10;
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.move_i(g::seg_f1_start, 200);
                b.move_i(g::seg_f1_end, 200);
                b.move_i(g::seg_av, 35);
                // The default burst. It stays when none of the tests in step 2 and its
                // alternatives match, for instance when no phone follows.
                b.move_i(g::burst_af, 35);
                b.move_i(g::seg_tl, 35);
                step = 2;
                break;
            case 2:  // Stronger before a rounded u or w ...
                // The rounded tests come first and therefore win: before an unstressed u the burst
                // is 45, though the test for an unstressed phone would also match and give 30.
                b.starttest(kBeforeW);
                step = phone_after(b) && back_high(b) ? kRounded : b.backtrack();
                break;
            case kBeforeW:
                b.starttest(kBeforeObstruent);
                step = phone_after(b) && has_and_passes(b, kName, kNameW) ? kRounded
                                                                                             : b.backtrack();
                break;
            case kRounded:
                b.move_i(g::burst_af, 45);
                step = 3;
                break;
            case kBeforeObstruent:  // ... weaker before an obstruent ...
                b.starttest(kBeforeUnstressed);
                step = phone_after(b) && is_obstruent(b) && passes(b)
                           ? kWeak
                           : b.backtrack();
                break;
            case kBeforeUnstressed:  // ... or an unstressed phone.
                // The last alternative is step 3 itself, so a stressed phone that is neither
                // rounded nor an obstruent leaves the burst at 35.
                b.starttest(3);
                step = phone_after(b) && stress_is(b, 0) && passes(b) ? kWeak : b.backtrack();
                break;
            case kWeak:
                b.move_i(g::burst_af, 30);
                step = 3;
                break;
            case 3:
                // Applies on top of the choice above, so the two reductions add up: before an
                // unstressed phone and after the stress the burst is 30 less 10, or 20.
                if (after_the_stress(b)) weaken(b, g::burst_af);
                step = 4;
                break;
            case 4:  // Before an affricate ("dia") the palatal locus.
                b.starttest(kDental);
                // The mark is read on the phone after the d. Without a next phone the test fails
                // and the dental locus is used.
                if (!phone_after(b) || !has_and_passes(b, kGhost, kBeforeAffricate)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_pal_Fv">();
                return b.succeed();
            case kDental:
                b.call<"por_dental_Fv">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_g() -------------------------------------------------------------------

constexpr auto kVelarFrame = frame(kShort, kShort);

// Sets the voicing first, then the burst's spectrum, then the release, and calls the velar locus
// near the end, because the last step corrects the voicing by the F2 that comes from it. The two
// short locals only carry the levels for the final release.
std::int32_t por_ph_g_steps(RuleBody& b) {
    constexpr Local kReleaseAH = kVelarFrame[0];
    constexpr Local kReleaseCompanion = kVelarFrame[1];
    constexpr Label kAfterObstruent = 9;
    constexpr Label kBesideObstruent = 10;
    constexpr Label kPrevBackHigh = 11;
    constexpr Label kPrevW = 12;
    constexpr Label kPrevNasalW = 13;
    constexpr Label kNextRounded = 14;
    constexpr Label kNextBackHigh = 15;
    constexpr Label kNextW = 16;
    constexpr Label kNextNasalW = 17;
    constexpr Label kBetweenRounded = 18;
    constexpr Label kVoiced = 19;
    constexpr Label kFrontI = 20;
    constexpr Label kFrontY = 21;
    constexpr Label kFrontE = 22;
    constexpr Label kFront = 23;
    constexpr Label kSecondSet = 24;
    constexpr Label kSecondU = 25;
    constexpr Label kRoundedVowel = 26;
    constexpr Label kBackVowel = 27;
    constexpr Label kOther = 28;
    b.numeric_local(kReleaseAH);
    b.numeric_local(kReleaseCompanion);
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.move_i(g::seg_f1_start, 200);
                b.move_i(g::seg_f1_end, 200);
                step = 2;
                break;
            case 2:  // A full burst up to the stressed syllable.
                // Uses the same boundary as after_the_stress, but sets both levels outright
                // instead of calling weaken: positions up to 2 get 55, and 3 or more get 35, a
                // drop of 20 rather than 10.
                b.move_i(g::burst_af, b.read(g::syll_stress_position) < 3 ? 55 : 35);
                step = 3;
                break;
            case 3:  // Beside an obstruent the voicing is weak and breathy:
                     // after one ...
                b.starttest(kAfterObstruent);
                step = phone_before(b) && is_obstruent(b) && passes(b)
                           ? kBesideObstruent
                           : b.backtrack();
                break;
            case kAfterObstruent:  // ... or before one other than the tap.
                b.starttest(4);
                // The exception for the tap holds on this side only; the test of the phone before
                // the g has none. If this test fails as well, step 4 chooses the voicing.
                step = phone_after(b) && is_obstruent(b) && !has(b, kName, kNameTap) && passes(b)
                           ? kBesideObstruent
                           : b.backtrack();
                break;
            case kBesideObstruent:
                // This branch goes straight to 5, past the rounded test, so an obstruent on one
                // side outweighs a u on the other. It is also the only one that sets seg_ah, and
                // it sets no tilt.
                b.move_i(g::seg_av, 20);
                b.move_i(g::seg_ah, 12);
                step = 5;
                break;
            case 4:  // Between two rounded high sounds (u, w, W) less voicing.
                     // The phone before: back over the stop from its end.
                b.starttest(kVoiced);
                // The scan starts at the far edge of the stop, so the first passes uses up the g
                // itself. Without it the tests below would look at the g and not at the phone
                // before it.
                step = scan_left_from(b, Stream::phone, g::next_phone_pos) && passes(b) ? kPrevBackHigh : b.backtrack();
                break;
            case kPrevBackHigh:
                b.bspush_ca_scan(kPrevW);
                step = back_high(b) ? kNextRounded : b.backtrack();
                break;
            case kPrevW:
                b.bspush_ca_scan(kPrevNasalW);
                step = has_and_passes(b, kName, kNameW) ? kNextRounded : b.backtrack();
                break;
            case kPrevNasalW:
                step = has_and_passes(b, kName, kNameNasalW) ? kNextRounded : b.backtrack();
                break;
            case kNextRounded:  // The phone after.
                // The scan is placed anew on the other side of the stop. Both sides must match:
                // "ugu" gets a voicing of 30, while "uga" fails here and ends in kVoiced with 40.
                step = phone_after(b) ? kNextBackHigh : b.backtrack();
                break;
            case kNextBackHigh:
                b.bspush_ca_scan(kNextW);
                step = back_high(b) ? kBetweenRounded : b.backtrack();
                break;
            case kNextW:
                b.bspush_ca_scan(kNextNasalW);
                step = has_and_passes(b, kName, kNameW) ? kBetweenRounded : b.backtrack();
                break;
            case kNextNasalW:
                step = has_and_passes(b, kName, kNameNasalW) ? kBetweenRounded : b.backtrack();
                break;
            case kBetweenRounded:
                b.move_i(g::seg_tl, 35);
                b.move_i(g::seg_av, 30);
                step = 5;
                break;
            case kVoiced:
                b.move_i(g::seg_tl, 35);
                b.move_i(g::seg_av, 40);
                step = 5;
                break;
            case 5:  // The burst's spectrum follows the next phone, unless a
                     // syllable boundary comes first.
                b.starttest(6);
                if (!phone_after(b)) {
                    step = b.backtrack();
                    break;
                }
                // At a syllable boundary the rule goes directly to the release, as it does with no
                // next phone, and then sets neither burst_a3f nor burst_a2f.
                step = b.test_synch(6, 1, c::row_f) == 0 ? 6 : kFrontI;
                break;
            case kFrontI:  // High before a front vowel or y ...
                // Opens a test of its own, so that a phone other than i, y or e goes on to
                // kSecondSet instead of taking step 5's alternative, which would skip the
                // spectrum.
                b.starttest(kSecondSet);
                if (!phone_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kFrontY);
                step = named_by(b, c::front_i) ? kFront : b.backtrack();
                break;
            case kFrontY:
                b.bspush_ca_scan(kFrontE);
                step = named_by(b, c::row_y) ? kFront : b.backtrack();
                break;
            case kFrontE:
                step = named_by(b, c::front_e) ? kFront : b.backtrack();
                break;
            case kFront:
                b.move_i(g::burst_a3f, 65);
                step = 6;
                break;
            case kSecondSet:  // ... low before w or u ...
                b.starttest(kBackVowel);
                if (!phone_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kSecondU);
                // Matches w and u by name, where por_ph_k tests features. A back phone that is
                // neither of the two goes on to kBackVowel and gets 72 instead of 74.
                step = named_by(b, c::row_w) ? kRoundedVowel : b.backtrack();
                break;
            case kSecondU:
                step = named_by(b, c::back_u) ? kRoundedVowel : b.backtrack();
                break;
            case kRoundedVowel:
                b.move_i(g::burst_a2f, 74);
                step = 6;
                break;
            case kBackVowel:  // ... a little higher before another back vowel.
                b.starttest(kOther);
                if (!phone_after(b) || !has_and_passes(b, kBackness, kBack)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::burst_a2f, 72);
                step = 6;
                break;
            case kOther:
                // Reached only when there is a next phone, since step 5 has already left for 6
                // without one. In por_ph_k the matching case also covers a missing phone.
                b.move_i(g::burst_a2f, 70);
                step = 6;
                break;
            case 6:  // A g two phones before a pause ends voiced into it.
                b.starttest(7);
                // Looks one phone further than the voiceless stops do: the pause must follow the
                // phone after the g, as in a final "-ga", not the g itself.
                if (!scan_right_from(b, Stream::phone, g::after_next_phone_pos) || !pause_phone(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(kReleaseAH, 40);
                b.move_i(kReleaseCompanion, 45);
                b.call<"final_voiced_release">(kReleaseAH, kReleaseCompanion);
                step = 7;
                break;
            case 7:  // F2 to F5 from the velum.
                b.call<"por_velar_Fv">();
                step = 8;
                break;
            case 8:  // A steep F2 fall leaves little room for voicing.
                // Has to follow the call in step 7, which supplies F2. Only a fall of more than
                // 600 counts: 2300 to 1700 leaves the voicing as it was, 2310 to 1700 sets it to
                // 20, and a rise gives a negative difference and never matches. The value replaces
                // whichever voicing was chosen before.
                if (static_cast<std::int16_t>(b.read(g::seg_f2_start) - b.read(g::seg_f2_end)) > 600) {
                    b.move_i(g::seg_av, 20);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

// The frame named in each shape must be the one its steps index: the pointer frame for p and t,
// the two shorts for g, and kNoLocals for k, b and d, which register no locals.
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_p", kAnchoredFrame), &por_ph_p_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_t", kAnchoredFrame), &por_ph_t_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_k", kNoLocals), &por_ph_k_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_b", kNoLocals), &por_ph_b_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_d", kNoLocals), &por_ph_d_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_g", kVelarFrame), &por_ph_g_steps>)

}  // namespace lorvana
