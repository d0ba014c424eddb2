// Glide durations. A glide in an onset or a coda is timed like a consonant
// (por_ph_w_dur, por_ph_y_dur: module f61_25, leaving cons_dur for
// por_cons_durs). A glide that closes a nucleus gets its own Ms unit from
// get_por_non_vowels (module f61_28), which distribute_nucdur then takes
// out of the nucleus duration.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/durations/nucleus_steps.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using durations::kVoiced;
using durations::kVoicing;
using durations::scan_after;
using durations::scan_before;
using durations::set_cons_dur;
using nucleus_steps::scan_after_nucleus;
using nucleus_steps::scan_last_of_nucleus;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kTap = phone("r");
constexpr std::uint8_t kStrongR = phone("R");

// An obstruent (is_obstruent) is a consonant that is not a sonorant: a
// stop, a fricative, an affricate, a nasal or a rhotic.

// ---- por_ph_w_dur() ----------------------------------------------------------------

std::int32_t por_ph_w_dur_steps(RuleBody& b) {
    constexpr Label kBeforeBoundary = 2;
    constexpr Label kAfterLiquid = 3;
    constexpr Label kAfterTap = 4;
    constexpr Label kAfterObstruent = 5;
    constexpr Label kBeforeObstruent = 6;
    constexpr Label kDone = 7;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before a phrase boundary the w is longest.
                set_cons_dur(b, 30);
                b.starttest(kBeforeBoundary);
                if (!scan_after(b) ||
                    b.test_synch(kDone, 1, c::boundary_streams_a) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 60);
                return b.succeed();
            case kBeforeBoundary:  // Opening a phrase.
                b.starttest(kAfterLiquid);
                if (!scan_before(b) ||
                    b.test_synch(kDone, 1, c::boundary_streams_a) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                return b.succeed();
            case kAfterLiquid:  // After l, or else r, at the same phone.
                b.starttest(kAfterObstruent);
                if (!scan_before(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kAfterTap);
                if (!named_by(b, c::cons_row_l)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                return b.succeed();
            case kAfterTap:
                if (!named_by(b, c::cons_row_tap)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                return b.succeed();
            case kAfterObstruent:  // After a stop, fricative, nasal or rhotic.
                b.starttest(kBeforeObstruent);
                if (!scan_before(b) || !is_obstruent(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 15);
                return b.succeed();
            case kBeforeObstruent:  // Before one; otherwise it keeps 30 ms.
                b.starttest(kDone);
                if (!scan_after(b) || !is_obstruent(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 5);
                return b.succeed();
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- por_ph_y_dur() ----------------------------------------------------------------

std::int32_t por_ph_y_dur_steps(RuleBody& b) {
    constexpr Label kAfterVowel = 2;
    constexpr Label kPhraseStart = 3;
    constexpr Label kAfterObstruent = 4;
    constexpr Label kNoWordBoundary = 5;
    constexpr Label kObstruentVoicing = 6;
    constexpr Label kVoiceless = 7;
    constexpr Label kBrief = 8;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Before anything but a vowel the y is short.
                b.starttest(kBrief);
                step = scan_after(b) && has_and_passes(b, kClass, kVowel) ? kAfterVowel : b.backtrack();
                break;
            case kAfterVowel:  // Between two vowels ...
                b.starttest(kPhraseStart);
                if (!scan_before(b) || !has_and_passes(b, kClass, kVowel)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 40);
                return b.succeed();
            case kPhraseStart:  // ... or opening a phrase before a vowel.
                b.starttest(kAfterObstruent);
                if (!scan_steps::scan_left_from(b, Stream::inton_phr, g::trans_phone_start)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 40);
                return b.succeed();
            case kAfterObstruent:  // Inside a word, after a stop, fricative or
                                   // nasal (not after a rhotic): not at a
                                   // word boundary first.
                b.starttest(kBrief);
                if (!scan_before(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kNoWordBoundary);
                step = b.test_synch(kNoWordBoundary, 1, c::boundary_streams_b) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kNoWordBoundary:
                b.bspop_boa();
                // judgement: por_ph_y_dur negated elements are plain reads (phone_tests.h)
                if (!is_obstruent(b) || named(b, kTap) || named(b, kStrongR) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                step = kObstruentVoicing;
                break;
            case kObstruentVoicing:  // Shorter after a voiced one.
                b.starttest(kVoiceless);
                if (!scan_before(b) || !has_and_passes(b, kVoicing, kVoiced)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 5);
                return b.succeed();
            case kVoiceless:
                set_cons_dur(b, 10);
                return b.succeed();
            case kBrief:
                set_cons_dur(b, 20);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- get_por_non_vowels() ----------------------------------------------------------

constexpr auto kNonVowelsFrame = frame(kShort, kPointer);
constexpr Local kNonVowelD = kNonVowelsFrame[0];  // the glide's ms
constexpr Local kNonVowelP = kNonVowelsFrame[1];  // before the glide

// The oral glides and the nasal closure, at labels 3 to 5; the nasal glides
// (steps 1 and 2) come first. The unit is inserted at 7; at 6 the nucleus
// ends in its vowel.
constexpr Label kGlideY = 3;
constexpr Label kNoGlide = 6;
constexpr Label kInsert = 7;
constexpr ListRule kGlideRules[] = {
    {[](RuleBody& b) { return named_by(b, c::glide_case_y); },
     [](RuleBody& b) { b.call<"por_glide_y_dur">(kNonVowelD); }},
    {[](RuleBody& b) { return named_by(b, c::glide_w); }, [](RuleBody& b) { b.call<"por_glide_w_dur">(kNonVowelD); }},
    // The nasal closure M is always brief.
    {[](RuleBody& b) { return named_by(b, c::glide_case_nasal_closure); },
     [](RuleBody& b) { b.assign(kNonVowelD, 3); }},
};
constexpr RuleList kGlideList = rule_list(kGlideY, kGlideRules, kInsert, kNoGlide, &scan_last_of_nucleus);

std::int32_t get_por_non_vowels_steps(RuleBody& b) {
    constexpr Label kNasalW = 2;
    b.numeric_local(kNonVowelD);
    b.pointer_local(kNonVowelP);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kGlideList)) continue;
        switch (step) {
            case 1:  // The nasal glides Y and W, at the same phone.
                b.starttest(kGlideY);
                if (!scan_last_of_nucleus(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNasalW);
                if (!named_by(b, c::glide_case_nasal_y)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_glide_dur">(kNonVowelD);
                step = kInsert;
                break;
            case kNasalW:
                if (!named_by(b, c::glide_case_nasal_w)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_glide_dur">(kNonVowelD);
                step = kInsert;
                break;
            case kInsert:  // One unit over the glide, right up to nuc_end.
                if (!scan_last_of_nucleus(b) || !passes(b)) return b.succeed();
                b.savescptr(kInsert, kNonVowelP);
                b.call<"insert_dur">(kNonVowelD, kNonVowelP, g::nuc_end, g::seg_kind);
                return b.succeed();
            default:  // The nucleus ends in its vowel: nothing to time.
                return b.fail_at(step, kNoGlide);
        }
    }
}

// ---- por_glide_dur(D), por_glide_w_dur(D), por_glide_y_dur(D) -----------------------

constexpr auto kGlideFrame = frame(kShort);
constexpr Local kGlideD = kGlideFrame[0];

// The glide's length, as a rule's change.
template <std::int16_t Ms>
void glide_dur_to(RuleBody& b) {
    b.assign(kGlideD, Ms);
}

// por_glide_dur's rows at labels 1 to 3: the first that holds gives the
// length; 35 ms elsewhere (4). The length is handed back at 5.
constexpr Label kNasalGlideOther = 4;
constexpr Label kNasalGlideAnswer = 5;
constexpr ListRule kNasalGlideRules[] = {
    // "bem", "também": the pair e~ Y.
    {[](RuleBody& b) {
         return scan_last_of_nucleus(b) && b.test_string_s(Stream::phone, 2, c::glide_pair_e_nasal_y) == 0;
     },
     &glide_dur_to<25>},
    {[](RuleBody& b) { return scan_after_nucleus(b) && is_obstruent(b) && passes(b); }, &glide_dur_to<15>},
    {[](RuleBody& b) { return scan_after_nucleus(b) && named_by(b, c::glide_follow_pause); }, &glide_dur_to<50>},
};
constexpr RuleList kNasalGlideList = rule_list(1, kNasalGlideRules, kNasalGlideAnswer, kNasalGlideOther, nullptr);

std::int32_t por_glide_dur_steps(RuleBody& b) {
    b.bind(kGlideD, 1);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kNasalGlideList)) continue;
        switch (step) {
            case kNasalGlideOther:
                b.assign(kGlideD, 35);
                step = kNasalGlideAnswer;
                break;
            case kNasalGlideAnswer:
                b.write_back(kGlideD, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// The oral glides: one length before an obstruent, another elsewhere.
template <std::int16_t BeforeObstruent, std::int16_t Elsewhere>
std::int32_t oral_glide_steps(RuleBody& b) {
    constexpr Label kElsewhere = 2;
    b.bind(kGlideD, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:
                b.starttest(kElsewhere);
                if (!scan_after_nucleus(b) || !is_obstruent(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kGlideD, BeforeObstruent);
                b.write_back(kGlideD, 1);
                return b.succeed();
            case kElsewhere:
                b.assign(kGlideD, Elsewhere);
                b.write_back(kGlideD, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_w_dur", kNoLocals), &por_ph_w_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_y_dur", kNoLocals), &por_ph_y_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("get_por_non_vowels", kNonVowelsFrame), &get_por_non_vowels_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_glide_dur", kGlideFrame), &por_glide_dur_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_glide_w_dur", kGlideFrame), &oral_glide_steps<5, 30>>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_glide_y_dur", kGlideFrame), &oral_glide_steps<10, 25>>)

}  // namespace lorvana
