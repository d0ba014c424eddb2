// The targets of the oral open vowel a (rule module f61_29): one of three
// base sets by the syllable's stress (a stressed a before a nasal of its
// word is closer), a vowel framed by palatals, the chains of the phone
// before and the phone after, and the rules of a weak syllable: an a
// between u-like phones, and a word-final a before a vowel of its phrase.
//
// The chains are tables of rules, as those of the front vowels
// (vowel_chains.h, the alternatives form of the ordered rule list).
//
// Threads: the thread that runs the context's rules; no lock.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/vowels/vowel_chains.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace vowel_chains;
using phone_targets::phone_after;
using phone_targets::phone_before;
using phone_tests::has_and_passes;
using phone_tests::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
namespace G = global::acoustics;
namespace V = constant::vowels;

// ---- Base targets ---------------------------------------------------------

// The syllable's stress against one of the rules' stress levels (the
// value pushed last is the left operand).
bool syllable_stress_is(RuleBody& b, Var level) {
    b.npush_v(level);
    b.npush_v(G::syll_stress);
    return b.if_testeq() == 0;
}
bool syllable_stress_below(RuleBody& b, Var level) {
    b.npush_v(level);
    b.npush_v(G::syll_stress);
    return b.if_testlt() == 0;
}


// A palatal, or a high front phone (the two alternatives of the palatal
// frame, either side).
constexpr Phone kPal = with("place_of_artic", "pal");
constexpr Phone kFrontHigh = {false, {0}, field_of(Stream::phone, "backness"), value_of(Stream::phone, "backness", "front"),
                              field_of(Stream::phone, "place_of_artic"), value_of(Stream::phone, "place_of_artic", "high")};

// ---- Chains ---------------------------------------------------------------

constexpr Phone kFront = with("backness", "front");
constexpr Phone kBack = with("backness", "back");

constexpr std::array<Rule, 10> kLeft{{
    {{alt(held_by(V::phone_y)), alt(held_by(V::phone_i)), alt(held_by(V::phone_nasal_y))}, 3,
     [](RuleBody& b) { add_to(b, G::F2_start, 150); add_to(b, G::F3_start, 100); }},
    {{alt(held_by(V::palatal_nasal)), alt(held_by(V::palatal_lateral))}, 2,
     [](RuleBody& b) { add_to(b, G::F1_start, -50); add_to(b, G::F2_start, 200); add_to(b, G::F4_start, -200); }},
    {{alt(by_name("S")), alt(by_name("Z"))}, 2, [](RuleBody& b) { add_to(b, G::F2_start, 50); }},
    {{alt(kPal), alt(kFront)}, 2, [](RuleBody& b) { add_to(b, G::F2_start, 120); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u))}, 2,
     [](RuleBody& b) { add_to(b, G::F2_start, -150); add_to(b, G::F3_start, -50); }},
    {{alt(with("place_of_artic", "lab"))}, 1, [](RuleBody& b) { b.assign(G::F2_start, 1200); }},
    {{alt(kBack)}, 1, [](RuleBody& b) { add_to(b, G::F2_start, -200); }},
    {{alt(by_name("r"))}, 1, [](RuleBody& b) { b.assign(G::F2_start, 1400); b.assign(G::F3_start, -2); }},
    {{alt(by_name("n"))}, 1, [](RuleBody& b) { b.assign(G::F2_start, 1500); b.assign(G::F3_start, 2600); }},
    {{alt(by_name("l"))}, 1, [](RuleBody& b) { add_to(b, G::F2_start, 50); add_to(b, G::F3_start, 100); }},
}};

constexpr std::array<Rule, 13> kRight{{
    {{alt(held_by(V::palatal_nasal)), alt(held_by(V::palatal_lateral))}, 2,
     [](RuleBody& b) { add_to(b, G::F1_end, -50); add_to(b, G::F2_end, 300); add_to(b, G::F4_end, -200); }},
    {{alt(held_by(V::phone_y)), alt(held_by(V::phone_i)), alt(held_by(V::phone_nasal_y))}, 3,
     [](RuleBody& b) { add_to(b, G::F2_end, 100); add_to(b, G::F3_end, 100); }},
    {{alt(by_name("S")), alt(by_name("Z"))}, 2, [](RuleBody& b) { add_to(b, G::F2_end, 50); }},
    {{alt(kPal), alt(kFront)}, 2, [](RuleBody& b) { add_to(b, G::F2_end, 100); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u))}, 2,
     [](RuleBody& b) { add_to(b, G::F2_end, -150); add_to(b, G::F3_end, -50); }},
    {{alt(kBack)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -100); }},
    // A tap or strong r before y or i: each r with each of the two, in turn.
    {{alt(held_by(V::tap_r), held_by(V::phone_y)), alt(held_by(V::tap_r), held_by(V::phone_i)),
      alt(held_by(V::strong_r), held_by(V::phone_y)), alt(held_by(V::strong_r), held_by(V::phone_i))},
     4, [](RuleBody& b) { add_to(b, G::F2_end, 100); }},
    {{alt(by_name("r"))}, 1, [](RuleBody& b) { b.assign(G::F2_end, 1400); add_to(b, G::F3_end, -150); }},
    {{alt(by_name("n"))}, 1, [](RuleBody& b) { b.assign(G::F3_end, -2); add_to(b, G::F2_end, 50); }},
    {{alt(held_by(V::velar_k), by_name("y")), alt(held_by(V::velar_k), by_name("i"))}, 2,
     [](RuleBody& b) { add_to(b, G::F2_end, 150); }},
    {{alt(held_by(V::velar_k), kFront)}, 1, [](RuleBody& b) { add_to(b, G::F2_end, 100); }},
    {{alt(by_name("l"))}, 1, [](RuleBody& b) { add_to(b, G::F2_end, 50); add_to(b, G::F3_end, 100); }},
    {{alt(by_name("#"))}, 1, [](RuleBody& b) { add_to(b, G::F2_end, -50); }},
}};

bool low_f2_start(RuleBody& b) { return b.test_var_le(G::F2_start, 1349) == 0; }
bool open_f1_start(RuleBody& b) { return b.test_var_gt(G::F1_start, 550) == 0; }

// The closing rule's sub-rules: a word-final a before a vowel of its
// phrase leans toward it.
constexpr std::array<Rule, 2> kClosing{{
    {{alt(by_name("i")), alt(by_name("i~")), alt(by_name("y"))}, 3, [](RuleBody& b) { add_to(b, G::F2_start, 250); },
     &low_f2_start},
    {{alt(by_name("u")), alt(by_name("w")), alt(by_name("u~"))}, 3, [](RuleBody& b) { add_to(b, G::F1_start, -150); },
     &open_f1_start},
}};

constexpr auto kOpenAFrame = frame(kPointer);
constexpr Local kSaved = kOpenAFrame[0];  // a saved scan position of the frame rules

constexpr Label kBaseNasal = 10;   // stress 2 before a nasal of the same word
constexpr Label kBaseOther = 2;
constexpr Label kPalatal = 20;     // P
constexpr Label kPalatalAt = 21;
constexpr Label kPalatalLeft2 = 22;
constexpr Label kPalatalAcross = 23;
constexpr Label kPalatalWord = 24;
constexpr Label kPalatalRight = 25;
constexpr Label kPalatalRight2 = 26;
constexpr Label kPalatalHeld = 27;
constexpr Label kFrameU = 30;      // U
constexpr Label kFrameUAt = 31;
constexpr Label kFrameULeft = 32;  // 32 to 34: u, w, u~ before
constexpr Label kFrameURight = 35;
constexpr Label kFrameURightAlt = 36;  // 36 to 38: u, w, u~ after
constexpr Label kFrameUHeld = 39;
constexpr Label kClosingRule = 40;     // C
constexpr Label kClosingWord = 41;
constexpr Label kClosingNoPhrase = 42;
constexpr Label kClosingHeld = 43;
constexpr Label kDone = 3;
constexpr Label kLeftBase = 100;
constexpr Label kRightBase = 200;
constexpr Label kClosingBase = 400;

constexpr std::array<Phone, 3> kULike{by_name("u"), by_name("w"), by_name("u~")};

std::int32_t por_ph_a_steps(RuleBody& b) {
    b.fence(1, V::vowel_fence);
    b.pointer_local(kSaved);
    const Chain left{ChainSide::previous, kLeftBase, kLeft};
    const Chain right{ChainSide::next, kRightBase, kRight};
    const Chain closing{ChainSide::next, kClosingBase, kClosing};
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Stress 2, and a nasal after the vowel with no word
                     // boundary between (a negated boundary test).
                b.starttest(kBaseOther);
                if (!syllable_stress_is(b, global::inton_pos_2)) {
                    step = b.backtrack();
                    break;
                }
                if (!phone_after(b)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kBaseNasal);
                step = b.test_synch(0, 1, V::word_sync) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kBaseNasal:  // The closer a of cama.
                b.bspop_boa();
                if (!has_and_passes(b, field_of(Stream::phone, "manner_of_artic"),
                                    value_of(Stream::phone, "manner_of_artic", "nas"))) {
                    step = b.backtrack();
                    break;
                }
                store_base(b, 450, 1350, 2250);
                step = kPalatal;
                break;
            case kBaseOther:  // Weaker stress: the open a; stronger: the a of
                              // a stressed syllable, with its F4.
                if (syllable_stress_below(b, global::inton_pos_3)) {
                    store_base(b, 650, 1250, 2350);
                } else {
                    store_base(b, 550, 1350, 2300);
                    b.assign(G::F4_start, 3500);
                    b.assign(G::F4_end, 3500);
                }
                step = kPalatal;
                break;

            // P: palatal before, a word boundary after the vowel, palatal
            // after. Its own alternative is the left chain.
            case kPalatal:
                b.starttest(kLeftBase);
                step = phone_before(b) ? kPalatalAt : b.backtrack();
                break;
            case kPalatalAt:  // The saved position; a palatal before ...
                b.savescptr(kPalatalAt, kSaved);
                b.bspush_ca_scan(kPalatalLeft2);
                step = phone_matches(b, kPal) ? kPalatalAcross : b.backtrack();
                break;
            case kPalatalLeft2:  // ... or a high front phone.
                step = phone_matches(b, kFrontHigh) ? kPalatalAcross : b.backtrack();
                break;
            case kPalatalAcross:  // Past the vowel to its end.
                if (!scan_right_from(b, Stream::phone, kSaved) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(G::phone_end_ptr);
                step = b.test_ptr() == 0 ? kPalatalWord : b.backtrack();
                break;
            case kPalatalWord:  // The vowel ends its word.
                step = boundary_retried(b, kPalatalWord, V::word_sync) ? kPalatalRight : b.backtrack();
                break;
            case kPalatalRight:  // A palatal after ...
                b.bspush_ca_scan(kPalatalRight2);
                step = phone_matches(b, kPal) ? kPalatalHeld : b.backtrack();
                break;
            case kPalatalRight2:  // ... or a high front phone.
                step = phone_matches(b, kFrontHigh) ? kPalatalHeld : b.backtrack();
                break;
            case kPalatalHeld:  // A fronter, closer a; the chains are skipped.
                add_to(b, G::F1_start, -150);
                add_to(b, G::F1_end, -150);
                add_to(b, G::F2_start, 250);
                add_to(b, G::F2_end, 250);
                add_to(b, G::F3_start, 200);
                add_to(b, G::F3_end, 200);
                step = kFrameU;
                break;

            // U: u-like phones on both sides of a weak a. Its own
            // alternative is the closing rule.
            case kFrameU:
                b.starttest(kClosingRule);
                step = scan_left_from(b, Stream::phone, G::phone_end_ptr) ? kFrameUAt : b.backtrack();
                break;
            case kFrameUAt:  // The saved position, then past the vowel.
                b.savescptr(kFrameUAt, kSaved);
                step = passes(b) ? kFrameULeft : b.backtrack();
                break;
            case kFrameULeft:
            case kFrameULeft + 1:
            case kFrameULeft + 2: {  // u, w or u~ before, in that order
                const auto k = static_cast<std::size_t>(step - kFrameULeft);
                if (k + 1 < kULike.size()) b.bspush_ca_scan(static_cast<Label>(step + 1));
                step = phone_matches(b, kULike[k]) ? kFrameURight : b.backtrack();
                break;
            }
            case kFrameURight:  // The phone after, from the saved position.
                step = scan_right_from(b, Stream::phone, kSaved) ? kFrameURightAlt : b.backtrack();
                break;
            case kFrameURightAlt:
            case kFrameURightAlt + 1:
            case kFrameURightAlt + 2: {  // u, w or u~ after, in that order
                const auto k = static_cast<std::size_t>(step - kFrameURightAlt);
                if (k + 1 < kULike.size()) b.bspush_ca_scan(static_cast<Label>(step + 1));
                step = phone_matches(b, kULike[k]) && weak_syllable(b) && open_f1_start(b) ? kFrameUHeld : b.backtrack();
                break;
            }
            case kFrameUHeld:  // A closer a between them.
                add_to(b, G::F1_start, -150);
                return b.succeed();

            // C: a word-final a of a weak syllable, inside its phrase.
            case kClosingRule:  // No phone after: nothing to close.
                b.starttest(kDone);
                step = phone_after(b) ? kClosingWord : b.backtrack();
                break;
            case kClosingWord:  // A word boundary after the vowel, and no
                                // phrase boundary from that mark on.
                if (!boundary_retried(b, kClosingWord, V::word_sync)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kClosingNoPhrase);
                step = b.test_synch(0, 1, V::phrase_sync) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kClosingNoPhrase:
                b.bspop_boa();
                step = weak_syllable(b) ? kClosingHeld : b.backtrack();
                break;
            case kClosingHeld:  // No end point; then the vowel after decides.
                b.assign(G::F2_end, -2);
                step = kClosingBase;
                break;
            case kDone:
                return b.succeed();
            default:
                if (is_chain_step(left, step)) {  // the phone before
                    step = chain_step(b, left, step, kRightBase);
                    break;
                }
                if (is_chain_step(right, step)) {  // the phone after
                    step = chain_step(b, right, step, kFrameU);
                    break;
                }
                if (is_chain_step(closing, step)) {  // C1, C2
                    step = chain_step(b, closing, step, kDone);
                    break;
                }
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_a", kOpenAFrame), &por_ph_a_steps>)

}  // namespace lorvana
