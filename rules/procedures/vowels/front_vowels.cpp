// The targets of the oral front vowels (rule module f61_29): the close i,
// the close-mid e and the open-mid E. Each stores the vowel's base targets,
// then corrects them for the phone before and the phone after it (each a
// chain of rules, the first that holds decides) and, for i and e, for a
// weak syllable at a word's end or between a vowel and a palatal.
//
// The chains are tables of rules (vowel_chains.h), the alternatives form
// of the ordered rule list.
//
// Threads: the thread that runs the context's rules; no lock.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/vowels/vowel_chains.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace vowel_chains;
using phone_targets::phone_after;
using phone_targets::phone_before;
using phone_tests::passes;
using scan_steps::scan_right_from;
namespace G = global::acoustics;
namespace V = constant::vowels;

// ---- E --------------------------------------------------------------------

constexpr Phone kPal = with("place_of_artic", "pal");
constexpr Phone kFront = with("backness", "front");
constexpr Phone kBack = with("backness", "back");
constexpr Phone kVel = with("place_of_artic", "vel");
constexpr Phone kLab = with("place_of_artic", "lab");

constexpr std::array<Rule, 4> kOpenELeft{{
    {{alt(by_name("i")), alt(by_name("y")), alt(by_name("N")), alt(by_name("ly")), alt(by_name("Y"))}, 5,
     [](RuleBody& b) { add_to(b, G::F2_start, 150); add_to(b, G::F3_start, 80); }},
    {{alt(by_name("u")), alt(by_name("w")), alt(by_name("u~"))}, 3,
     [](RuleBody& b) { add_to(b, G::F2_start, -200); add_to(b, G::F3_start, -80); }},
    {{alt(kBack)}, 1, [](RuleBody& b) { add_to(b, G::F2_start, 100); add_to(b, G::F3_start, -80); }},
    {{alt(held_by(V::tap_r)), alt(held_by(V::strong_r))}, 2,
     [](RuleBody& b) { add_to(b, G::F2_start, -150); add_to(b, G::F3_start, -100); }},
}};

constexpr std::array<Rule, 9> kOpenERight{{
    {{alt(by_name("N")), alt(by_name("ly")), alt(by_name("i")), alt(by_name("y")), alt(by_name("Y"))}, 5,
     [](RuleBody& b) { b.assign(G::F2_end, -2); b.assign(G::F3_end, -2); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u))}, 2, [](RuleBody& b) { add_to(b, G::F2_end, -100); }},
    {{alt(kPal), alt(kFront)}, 2, [](RuleBody&) {}},
    {{alt(kVel, kBack)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -125); add_to(b, G::F3_end, -100); }},
    {{alt(kVel)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, 100); add_to(b, G::F3_end, -200); }},
    {{alt(kLab), alt(kBack)}, 2, [](RuleBody& b) { add_to(b, G::F2_end, -150); add_to(b, G::F3_end, -80); }},
    {{alt(held_by(V::tap_r))}, 1, [](RuleBody& b) { add_to(b, G::F1_end, 30); add_to(b, G::F3_end, -200); }},
    {{alt(held_by(V::strong_r))}, 1, [](RuleBody& b) { add_to(b, G::F1_end, 30); add_to(b, G::F3_end, -100); }},
    {{alt(held_by(V::pause))}, 1, [](RuleBody& b) { add_to(b, G::F1_end, 50); }},
}};

constexpr Label kOpenELeftBase = 100;
constexpr Label kOpenERightBase = 200;
constexpr Label kOpenEDone = 2;

std::int32_t por_ph_E_steps(RuleBody& b) {
    b.fence(1, V::vowel_fence);
    const Chain left{ChainSide::previous, kOpenELeftBase, kOpenELeft};
    const Chain right{ChainSide::next, kOpenERightBase, kOpenERight};
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Base targets: F1 rises, F2 and F3 fall over the vowel.
                b.assign(G::F1_start, 500); b.assign(G::F1_end, 550);
                b.assign(G::F2_start, 1700); b.assign(G::F2_end, 1600);
                b.assign(G::F3_start, 2550); b.assign(G::F3_end, 2350);
                step = kOpenELeftBase;
                break;
            case kOpenEDone:
                return b.succeed();
            default:
                if (is_chain_step(left, step)) {  // the phone before: the start targets
                    step = chain_step(b, left, step, kOpenERightBase);
                    break;
                }
                if (is_chain_step(right, step)) {  // the phone after: the end targets
                    step = chain_step(b, right, step, kOpenEDone);
                    break;
                }
                return b.fail_at(step);
        }
    }
}

// ---- e --------------------------------------------------------------------

constexpr std::array<Rule, 5> kCloseELeft{{
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u)), alt(held_by(V::phone_nasal_w)),
      alt(held_by(V::phone_u_nasal))},
     4, [](RuleBody& b) { add_to(b, G::F2_start, -400); add_to(b, G::F3_start, -100); }},
    {{alt(by_name("N")), alt(by_name("ly"))}, 2, [](RuleBody& b) { add_to(b, G::F2_start, 150); add_to(b, G::F3_start, 250); }},
    {{alt(by_name("i")), alt(by_name("y")), alt(by_name("Y"))}, 3,
     [](RuleBody& b) { add_to(b, G::F2_start, 150); add_to(b, G::F3_start, 80); }},
    {{alt(kBack)}, 1, [](RuleBody& b) { add_to(b, G::F2_start, -100); add_to(b, G::F3_start, -80); }},
    {{alt(held_by(V::tap_r)), alt(held_by(V::strong_r))}, 2,
     [](RuleBody& b) { add_to(b, G::F2_start, -150); add_to(b, G::F3_start, -100); }},
}};

constexpr std::array<Rule, 9> kCloseERight{{
    {{alt(by_name("N"))}, 1,
     [](RuleBody& b) {
         b.assign(G::F2_end, -2); b.assign(G::F3_end, -2);
         b.assign(G::FNZ_target, static_cast<std::int16_t>(b.read(G::FNP_target) + 20));
     }},
    {{alt(by_name("ly")), alt(by_name("i")), alt(by_name("y")), alt(by_name("Y"))}, 4,
     [](RuleBody& b) { b.assign(G::F2_end, -2); b.assign(G::F3_end, -2); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u)), alt(held_by(V::phone_nasal_w)),
      alt(held_by(V::phone_u_nasal))},
     4, [](RuleBody& b) { add_to(b, G::F2_end, -200); add_to(b, G::F3_end, -100); }},
    {{alt(kPal), alt(kFront)}, 2, [](RuleBody&) {}},
    {{alt(kVel, kBack)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -300); }},
    {{alt(kVel)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, 100); }},
    {{alt(kBack)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -150); add_to(b, G::F3_end, -80); }},
    {{alt(held_by(V::tap_r))}, 1, [](RuleBody& b) { add_to(b, G::F1_start, 30); add_to(b, G::F3_end, -200); }},
    {{alt(held_by(V::strong_r))}, 1, [](RuleBody& b) { add_to(b, G::F1_start, 30); add_to(b, G::F3_end, -100); }},
}};

// A nasal consonant after the vowel lowers its F1.
constexpr std::array<Rule, 1> kCloseENasal{{
    {{alt(with("manner_of_artic", "nas"))}, 1, [](RuleBody& b) { add_to(b, G::F1_start, -20); }},
}};

// G1: before a glide the weak e keeps its targets.
constexpr std::array<Rule, 1> kCloseEGlide{{
    {{alt(with("manner_of_artic", "glid"))}, 1, [](RuleBody&) {}},
}};

// The held F2 of a weak e: the mean of its two targets, lowered by 100, in
// the rules' fixed point (half the sum is exact there), stored as the
// rules' whole number.
constexpr std::int32_t lowered_mean(std::int32_t start, std::int32_t end) {
    return fixed_point::whole_of((start + end) * 5000 - 1000000);
}
static_assert(lowered_mean(1900, 1900) == 1800 && lowered_mean(1901, 1900) == 1800);
static_assert(lowered_mean(100, 100) == 0 && lowered_mean(50, 50) == -50);

constexpr Label kCloseELeftBase = 100;
constexpr Label kCloseERightBase = 200;
constexpr Label kCloseENasalBase = 300;
constexpr Label kCloseEGlideBase = 400;
constexpr Label kCloseEWeak = 3;
constexpr Label kCloseEPalatal = 4;      // G2 (a), its saved position
constexpr Label kCloseEPalatalB = 5;     // G2 (b)
constexpr Label kCloseEPalatalBAt = 6;   // G2 (b), its saved position
constexpr Label kCloseEMean = 7;         // G3
constexpr Label kCloseEDone = 8;
constexpr Label kCloseEPalatalTest = 9;  // G2
constexpr Label kCloseENoTargets = 10;   // G2 held

// G2: the scan from the saved position (the vowel's start) steps past the
// vowel and must reach its end; then the phone after is tested.
bool across_vowel_then(RuleBody& b, Local saved, const Phone& after) {
    if (!scan_right_from(b, Stream::phone, saved) || !passes(b)) return false;
    b.lpta_loadp(G::phone_end_ptr);
    return b.test_ptr() == 0 && phone_matches(b, after);
}

constexpr auto kCloseEFrame = frame(kPointer);
constexpr Local kSaved = kCloseEFrame[0];  // where G2's leftward scan started

std::int32_t por_ph_e_steps(RuleBody& b) {
    b.pointer_local(kSaved);
    b.fence(1, V::vowel_fence);
    const Chain left{ChainSide::previous, kCloseELeftBase, kCloseELeft};
    const Chain right{ChainSide::next, kCloseERightBase, kCloseERight};
    const Chain nasal{ChainSide::next, kCloseENasalBase, kCloseENasal};
    const Chain glide{ChainSide::next, kCloseEGlideBase, kCloseEGlide};
    constexpr Phone kVowel = with("class", "vow");
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Base targets: flat over the vowel.
                b.assign(G::F1_start, 350); b.assign(G::F1_end, 350);
                b.assign(G::F2_start, 1900); b.assign(G::F2_end, 1900);
                b.assign(G::F3_start, 2600); b.assign(G::F3_end, 2600);
                step = kCloseELeftBase;
                break;
            case kCloseEWeak:  // Only a weak syllable's e takes the closing rules.
                step = b.test_var_eq(G::syll_flag, 1) == 0 ? kCloseEGlideBase : kCloseEDone;
                break;
            case kCloseEPalatalTest:  // G2, a test whose own alternative is G3;
                                      // (b) comes after the retries of (a).
                b.starttest(kCloseEMean);
                b.bspush_ca(kCloseEPalatalB);
                step = phone_before(b) ? kCloseEPalatal : b.backtrack();
                break;
            case kCloseEPalatal:  // G2 (a): a vowel before, a palatal after.
                b.savescptr(kCloseEPalatal, kSaved);
                step = phone_matches(b, kVowel) && across_vowel_then(b, kSaved, kPal) ? kCloseENoTargets : b.backtrack();
                break;
            case kCloseEPalatalB:  // G2 (b): a palatal before, a vowel after.
                step = phone_before(b) ? kCloseEPalatalBAt : b.backtrack();
                break;
            case kCloseEPalatalBAt:
                b.savescptr(kCloseEPalatalBAt, kSaved);
                step = phone_matches(b, kPal) && across_vowel_then(b, kSaved, kVowel) ? kCloseENoTargets : b.backtrack();
                break;
            case kCloseENoTargets:  // G2 held: the e has no formant targets of its own.
                b.assign(G::F2_start, -2); b.assign(G::F2_end, -2);
                b.assign(G::F3_start, -2); b.assign(G::F3_end, -2);
                step = kCloseEDone;
                break;
            case kCloseEMean:  // G3: F2 held at the lowered mean of its targets.
                if (b.test_var_gt(G::F2_start, 0) == 0 && b.test_var_gt(G::F2_end, 0) == 0) {
                    b.assign(G::F2_start, lowered_mean(b.read(G::F2_start), b.read(G::F2_end)));
                    b.assign(G::F2_end, -1);
                }
                step = kCloseEDone;
                break;
            case kCloseEDone:
                return b.succeed();
            default:
                if (is_chain_step(left, step)) {  // the phone before
                    step = chain_step(b, left, step, kCloseERightBase);
                    break;
                }
                if (is_chain_step(right, step)) {  // the phone after
                    step = chain_step(b, right, step, kCloseENasalBase);
                    break;
                }
                if (is_chain_step(nasal, step)) {  // a nasal after
                    step = chain_step(b, nasal, step, kCloseEWeak);
                    break;
                }
                if (is_chain_step(glide, step)) {  // G1 holds: done; else G2
                    step = chain_step(b, glide, step, kCloseEDone, kCloseEPalatalTest);
                    break;
                }
                return b.fail_at(step);
        }
    }
}

// ---- i --------------------------------------------------------------------

constexpr std::array<Rule, 4> kCloseILeft{{
    {{alt(held_by(V::palatal_nasal)), alt(held_by(V::palatal_lateral))}, 2,
     [](RuleBody& b) { add_to(b, G::F2_start, 100); add_to(b, G::F3_start, 100); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u)), alt(held_by(V::phone_o)), alt(held_by(V::phone_u_nasal)),
      alt(held_by(V::phone_nasal_w))},
     5, [](RuleBody& b) { add_to(b, G::F2_start, -200); add_to(b, G::F3_start, -100); }},
    {{alt(held_by(V::tap_r))}, 1, [](RuleBody& b) { add_to(b, G::F2_start, -100); add_to(b, G::F3_start, -450); }},
    {{alt(held_by(V::strong_r))}, 1, [](RuleBody& b) { add_to(b, G::F2_start, -100); add_to(b, G::F3_start, -150); }},
}};

constexpr std::array<Rule, 5> kCloseIRight{{
    {{alt(kVel)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, 100); add_to(b, G::F3_end, -300); }},
    {{alt(held_by(V::palatal_nasal)), alt(held_by(V::palatal_lateral))}, 2,
     [](RuleBody& b) { b.assign(G::F2_end, -2); b.assign(G::F3_end, -2); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u)), alt(held_by(V::phone_o)), alt(held_by(V::phone_u_nasal)),
      alt(held_by(V::phone_nasal_w))},
     5, [](RuleBody& b) { add_to(b, G::F2_end, -200); add_to(b, G::F3_end, -100); }},
    {{alt(held_by(V::tap_r))}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -100); add_to(b, G::F3_end, -250); }},
    {{alt(held_by(V::strong_r))}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -100); add_to(b, G::F3_end, -150); }},
}};

bool high_f2_end(RuleBody& b) { return b.test_var_gt(G::F2_end, 2000) == 0; }

// The final rule's sub-rules: a word-final i before a central vowel or a u
// of the same phrase bends its F2 toward it.
constexpr std::array<Rule, 2> kCloseIBend{{
    {{alt(with("backness", "cent"))}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -350); }, &high_f2_end},
    {{alt(by_name("u")), alt(by_name("u~"))}, 2, [](RuleBody& b) { add_to(b, G::F2_end, -550); }, &high_f2_end},
}};

constexpr Label kCloseILeftBase = 100;
constexpr Label kCloseIRightBase = 200;
constexpr Label kCloseIFinalBase = 300;
constexpr Label kCloseIFinal = 3;        // the final rule's condition
constexpr Label kCloseIWordEnd = 4;      // a word boundary after the vowel
constexpr Label kCloseINoPhrase = 5;     // ... and no phrase boundary there
constexpr Label kCloseIDone = 6;

std::int32_t por_ph_i_steps(RuleBody& b) {
    b.fence(1, V::vowel_fence);
    const Chain left{ChainSide::previous, kCloseILeftBase, kCloseILeft};
    const Chain right{ChainSide::next, kCloseIRightBase, kCloseIRight};
    const Chain final_rules{ChainSide::next, kCloseIFinalBase, kCloseIBend};
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Base targets; F1 is held from its start.
                b.assign(G::F1_start, 270);
                b.assign(G::F2_start, 2190); b.assign(G::F2_end, 2190);
                b.assign(G::F3_start, 2800); b.assign(G::F3_end, 2800);
                step = kCloseILeftBase;
                break;
            case kCloseIFinal:  // The vowel does not open the word ...
                b.starttest(kCloseIDone);
                b.lpta_loadpn(G::phone_start_ptr);
                b.rpta_loadpn(G::cur_word);
                if (b.compare_ptas() != 0 || b.testneq() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = phone_after(b) ? kCloseIWordEnd : b.backtrack();
                break;
            case kCloseIWordEnd:  // ... it ends it ...
                if (!boundary_retried(b, kCloseIWordEnd, V::word_sync)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kCloseINoPhrase);
                step = b.test_synch(0, 1, V::phrase_sync) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kCloseINoPhrase:  // ... inside its phrase, in a weak syllable.
                b.bspop_boa();
                step = weak_syllable(b) ? kCloseIFinalBase : b.backtrack();
                break;
            case kCloseIDone:
                return b.succeed();
            default:
                if (is_chain_step(left, step)) {  // the phone before
                    step = chain_step(b, left, step, kCloseIRightBase);
                    break;
                }
                if (is_chain_step(right, step)) {  // the phone after
                    step = chain_step(b, right, step, kCloseIFinal);
                    break;
                }
                if (is_chain_step(final_rules, step)) {  // the final rule's sub-rules
                    step = chain_step(b, final_rules, step, kCloseIDone);
                    break;
                }
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_i", kNoLocals), &por_ph_i_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_e", kCloseEFrame), &por_ph_e_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_E", kNoLocals), &por_ph_E_steps>)

}  // namespace lorvana
