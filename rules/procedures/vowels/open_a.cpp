// The targets of the oral open vowel a (rule module f61_29): one of three
// base sets by the syllable's stress (a stressed a before a nasal of its
// word is closer), a vowel framed by palatals, the chains of the phone
// before and the phone after, and the rules of a weak syllable: an a
// between u-like phones, and a word-final a before a vowel of its phrase.
//
// The chains are tables, built as those of the front vowels: the steps of
// chain rule r, alternative a, carry the label base + 10 r + a (a = 0
// opens the rule's test and its scan), and every alternative starts from
// the same scan position (bspush_ca_scan).
//
// Threads: the thread that runs the context's rules; no lock.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace G = global::acoustics;
namespace V = constant::vowels;

inline constexpr std::uint8_t kName = field_of(Stream::phone, "name");
inline constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
inline constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
inline constexpr std::uint8_t kPlace = field_of(Stream::phone, "place_of_artic");
inline constexpr std::uint8_t kBackness = field_of(Stream::phone, "backness");
inline constexpr std::uint8_t kNoField = 0xFF;

// ---- Context tables -------------------------------------------------------

// One phone of a context: the phone a one-phone constant holds, or one or
// two field values of the unit (a name is a field value).
struct Phone {
    bool by_constant = false;
    Constant phone{0};
    std::uint8_t field = kNoField;
    std::uint8_t value = 0;
    std::uint8_t field2 = kNoField;
    std::uint8_t value2 = 0;
};
consteval Phone named(std::string_view n) { return {false, {0}, kName, value_of(Stream::phone, "name", n)}; }
consteval Phone held_by(Constant c) { return {true, c}; }
consteval Phone with(std::string_view f, std::string_view v) {
    return {false, {0}, field_of(Stream::phone, f), value_of(Stream::phone, f, v)};
}

// One alternative: a phone, or a phone and the one after it.
struct Alt {
    Phone first;
    Phone then{};
    bool two = false;
};
consteval Alt alt(Phone p) { return {p}; }
consteval Alt alt(Phone p, Phone q) { return {p, q, true}; }

using Change = void (*)(RuleBody&);
using Condition = bool (*)(RuleBody&);

struct Rule {
    std::array<Alt, 5> alts;
    std::uint8_t count;
    Change change;
    Condition also = nullptr;  // a target condition read once the phones matched
};

enum class Side : std::uint8_t { previous, next };

struct Chain {
    Side side;
    Label base;
    std::span<const Rule> rules;
};

// ---- Reads and changes ----------------------------------------------------

// Starts the scan of one side: leftward from the vowel's start, rightward
// from its end. False when the scan cannot start.
bool scan_side(RuleBody& b, Side side) {
    if (side == Side::previous) {
        b.lpta_loadp(G::phone_start_ptr);
        return b.setscan_l(Stream::phone) == 0;
    }
    b.lpta_loadp(G::phone_end_ptr);
    return b.setscan_r(Stream::phone) == 0;
}

// Is the phone at the scan `p`? The scan steps past it (a step the fence
// may refuse, failing the test).
bool phone_is(RuleBody& b, const Phone& p) {
    if (p.by_constant) return b.test_string_s(Stream::phone, 1, p.phone) == 0;
    if (b.testFldeq(Stream::phone, p.field, p.value) != 0) return false;
    if (p.field2 != kNoField && b.testFldeq(Stream::phone, p.field2, p.value2) != 0) return false;
    return b.advance_tok() == 0;
}

bool alt_holds(RuleBody& b, const Alt& a) { return phone_is(b, a.first) && (!a.two || phone_is(b, a.then)); }

bool is_chain_step(const Chain& c, Label step) {
    return step >= c.base && step < c.base + 10 * static_cast<Label>(c.rules.size());
}

// One step of a chain; answers the next step: `done` once a rule held,
// `none` when none did.
Label chain_step(RuleBody& b, const Chain& c, Label step, Label done, Label none) {
    const auto r = static_cast<std::size_t>((step - c.base) / 10);
    const auto a = static_cast<std::size_t>((step - c.base) % 10);
    const Rule& rule = c.rules[r];
    const Label here = static_cast<Label>(c.base + 10 * r);
    if (a == 0) {  // the rule's test; a scan that cannot start fails it
        b.starttest(r + 1 < c.rules.size() ? static_cast<Label>(here + 10) : none);
        return scan_side(b, c.side) ? static_cast<Label>(here + 1) : b.backtrack();
    }
    if (a < rule.count) b.bspush_ca_scan(static_cast<Label>(here + a + 1));
    if (!alt_holds(b, rule.alts[a - 1]) || (rule.also != nullptr && !rule.also(b))) return b.backtrack();
    rule.change(b);
    return done;
}

Label chain_step(RuleBody& b, const Chain& c, Label step, Label done) { return chain_step(b, c, step, done, done); }

// 16-bit target arithmetic: no guard of -1 and -2.
void add(RuleBody& b, Var v, std::int32_t n) { b.assign(v, static_cast<std::int16_t>(b.read(v) + n)); }
void put(RuleBody& b, Var v, std::int32_t n) { b.assign(v, n); }

bool weak_syllable(RuleBody& b) { return b.test_var_eq(G::syll_flag, 1) == 0; }

// The boundary at the scan has a sync mark of every stream of `list`: the
// retry the test leaves resumes `retry` at the next mark of the boundary.
bool boundary_here(RuleBody& b, Label retry, Constant list) { return b.test_synch(retry, 1, list) == 0; }

// ---- Base targets ---------------------------------------------------------

// The syllable's stress against one of the rules' stress levels (the
// value pushed last is the left operand).
bool stress_is(RuleBody& b, Var level) {
    b.npush_v(level);
    b.npush_v(G::syll_stress);
    return b.if_testeq() == 0;
}
bool stress_below(RuleBody& b, Var level) {
    b.npush_v(level);
    b.npush_v(G::syll_stress);
    return b.if_testlt() == 0;
}

void base_targets(RuleBody& b, std::int16_t f1, std::int16_t f2, std::int16_t f3) {
    put(b, G::F1_start, f1);
    put(b, G::F1_end, f1);
    put(b, G::F2_start, f2);
    put(b, G::F2_end, f2);
    put(b, G::F3_start, f3);
    put(b, G::F3_end, f3);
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
     [](RuleBody& b) { add(b, G::F2_start, 150); add(b, G::F3_start, 100); }},
    {{alt(held_by(V::palatal_nasal)), alt(held_by(V::palatal_lateral))}, 2,
     [](RuleBody& b) { add(b, G::F1_start, -50); add(b, G::F2_start, 200); add(b, G::F4_start, -200); }},
    {{alt(named("S")), alt(named("Z"))}, 2, [](RuleBody& b) { add(b, G::F2_start, 50); }},
    {{alt(kPal), alt(kFront)}, 2, [](RuleBody& b) { add(b, G::F2_start, 120); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u))}, 2,
     [](RuleBody& b) { add(b, G::F2_start, -150); add(b, G::F3_start, -50); }},
    {{alt(with("place_of_artic", "lab"))}, 1, [](RuleBody& b) { put(b, G::F2_start, 1200); }},
    {{alt(kBack)}, 1, [](RuleBody& b) { add(b, G::F2_start, -200); }},
    {{alt(named("r"))}, 1, [](RuleBody& b) { put(b, G::F2_start, 1400); put(b, G::F3_start, -2); }},
    {{alt(named("n"))}, 1, [](RuleBody& b) { put(b, G::F2_start, 1500); put(b, G::F3_start, 2600); }},
    {{alt(named("l"))}, 1, [](RuleBody& b) { add(b, G::F2_start, 50); add(b, G::F3_start, 100); }},
}};

constexpr std::array<Rule, 13> kRight{{
    {{alt(held_by(V::palatal_nasal)), alt(held_by(V::palatal_lateral))}, 2,
     [](RuleBody& b) { add(b, G::F1_end, -50); add(b, G::F2_end, 300); add(b, G::F4_end, -200); }},
    {{alt(held_by(V::phone_y)), alt(held_by(V::phone_i)), alt(held_by(V::phone_nasal_y))}, 3,
     [](RuleBody& b) { add(b, G::F2_end, 100); add(b, G::F3_end, 100); }},
    {{alt(named("S")), alt(named("Z"))}, 2, [](RuleBody& b) { add(b, G::F2_end, 50); }},
    {{alt(kPal), alt(kFront)}, 2, [](RuleBody& b) { add(b, G::F2_end, 100); }},
    {{alt(held_by(V::phone_w)), alt(held_by(V::phone_u))}, 2,
     [](RuleBody& b) { add(b, G::F2_end, -150); add(b, G::F3_end, -50); }},
    {{alt(kBack)}, 1, [](RuleBody& b) { add(b, G::F2_end, -100); }},
    // A tap or strong r before y or i: each r with each of the two, in turn.
    {{alt(held_by(V::tap_r), held_by(V::phone_y)), alt(held_by(V::tap_r), held_by(V::phone_i)),
      alt(held_by(V::strong_r), held_by(V::phone_y)), alt(held_by(V::strong_r), held_by(V::phone_i))},
     4, [](RuleBody& b) { add(b, G::F2_end, 100); }},
    {{alt(named("r"))}, 1, [](RuleBody& b) { put(b, G::F2_end, 1400); add(b, G::F3_end, -150); }},
    {{alt(named("n"))}, 1, [](RuleBody& b) { put(b, G::F3_end, -2); add(b, G::F2_end, 50); }},
    {{alt(held_by(V::velar_k), named("y")), alt(held_by(V::velar_k), named("i"))}, 2,
     [](RuleBody& b) { add(b, G::F2_end, 150); }},
    {{alt(held_by(V::velar_k), kFront)}, 1, [](RuleBody& b) { add(b, G::F2_end, 100); }},
    {{alt(named("l"))}, 1, [](RuleBody& b) { add(b, G::F2_end, 50); add(b, G::F3_end, 100); }},
    {{alt(named("#"))}, 1, [](RuleBody& b) { add(b, G::F2_end, -50); }},
}};

bool low_f2_start(RuleBody& b) { return b.test_var_le(G::F2_start, 1349) == 0; }
bool open_f1_start(RuleBody& b) { return b.test_var_gt(G::F1_start, 550) == 0; }

// The closing rule's sub-rules: a word-final a before a vowel of its
// phrase leans toward it.
constexpr std::array<Rule, 2> kClosing{{
    {{alt(named("i")), alt(named("i~")), alt(named("y"))}, 3, [](RuleBody& b) { add(b, G::F2_start, 250); },
     &low_f2_start},
    {{alt(named("u")), alt(named("w")), alt(named("u~"))}, 3, [](RuleBody& b) { add(b, G::F1_start, -150); },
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

constexpr std::array<Phone, 3> kULike{named("u"), named("w"), named("u~")};

std::int32_t por_ph_a_steps(RuleBody& b) {
    b.fence(1, V::vowel_fence);
    b.pointer_local(kSaved);
    const Chain left{Side::previous, kLeftBase, kLeft};
    const Chain right{Side::next, kRightBase, kRight};
    const Chain closing{Side::next, kClosingBase, kClosing};
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Stress 2, and a nasal after the vowel with no word
                     // boundary between (a negated boundary test).
                b.starttest(kBaseOther);
                if (!stress_is(b, global::inton_pos_2)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(G::phone_end_ptr);
                if (b.setscan_r(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kBaseNasal);
                step = b.test_synch(0, 1, V::word_sync) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kBaseNasal:  // The closer a of cama.
                b.bspop_boa();
                if (b.testFldeq(Stream::phone, field_of(Stream::phone, "manner_of_artic"),
                                value_of(Stream::phone, "manner_of_artic", "nas")) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                base_targets(b, 450, 1350, 2250);
                step = kPalatal;
                break;
            case kBaseOther:  // Weaker stress: the open a; stronger: the a of
                              // a stressed syllable, with its F4.
                if (stress_below(b, global::inton_pos_3)) {
                    base_targets(b, 650, 1250, 2350);
                } else {
                    base_targets(b, 550, 1350, 2300);
                    put(b, G::F4_start, 3500);
                    put(b, G::F4_end, 3500);
                }
                step = kPalatal;
                break;

            // P: palatal before, a word boundary after the vowel, palatal
            // after. Its own alternative is the left chain.
            case kPalatal:
                b.starttest(kLeftBase);
                b.lpta_loadp(G::phone_start_ptr);
                step = b.setscan_l(Stream::phone) == 0 ? kPalatalAt : b.backtrack();
                break;
            case kPalatalAt:  // The saved position; a palatal before ...
                b.savescptr(kPalatalAt, kSaved);
                b.bspush_ca_scan(kPalatalLeft2);
                step = phone_is(b, kPal) ? kPalatalAcross : b.backtrack();
                break;
            case kPalatalLeft2:  // ... or a high front phone.
                step = phone_is(b, kFrontHigh) ? kPalatalAcross : b.backtrack();
                break;
            case kPalatalAcross:  // Past the vowel to its end.
                b.lpta_loadp(kSaved);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(G::phone_end_ptr);
                step = b.test_ptr() == 0 ? kPalatalWord : b.backtrack();
                break;
            case kPalatalWord:  // The vowel ends its word.
                step = boundary_here(b, kPalatalWord, V::word_sync) ? kPalatalRight : b.backtrack();
                break;
            case kPalatalRight:  // A palatal after ...
                b.bspush_ca_scan(kPalatalRight2);
                step = phone_is(b, kPal) ? kPalatalHeld : b.backtrack();
                break;
            case kPalatalRight2:  // ... or a high front phone.
                step = phone_is(b, kFrontHigh) ? kPalatalHeld : b.backtrack();
                break;
            case kPalatalHeld:  // A fronter, closer a; the chains are skipped.
                add(b, G::F1_start, -150);
                add(b, G::F1_end, -150);
                add(b, G::F2_start, 250);
                add(b, G::F2_end, 250);
                add(b, G::F3_start, 200);
                add(b, G::F3_end, 200);
                step = kFrameU;
                break;

            // U: u-like phones on both sides of a weak a. Its own
            // alternative is the closing rule.
            case kFrameU:
                b.starttest(kClosingRule);
                b.lpta_loadp(G::phone_end_ptr);
                step = b.setscan_l(Stream::phone) == 0 ? kFrameUAt : b.backtrack();
                break;
            case kFrameUAt:  // The saved position, then past the vowel.
                b.savescptr(kFrameUAt, kSaved);
                step = b.advance_tok() == 0 ? kFrameULeft : b.backtrack();
                break;
            case kFrameULeft:
            case kFrameULeft + 1:
            case kFrameULeft + 2: {  // u, w or u~ before, in that order
                const auto k = static_cast<std::size_t>(step - kFrameULeft);
                if (k + 1 < kULike.size()) b.bspush_ca_scan(static_cast<Label>(step + 1));
                step = phone_is(b, kULike[k]) ? kFrameURight : b.backtrack();
                break;
            }
            case kFrameURight:  // The phone after, from the saved position.
                b.lpta_loadp(kSaved);
                step = b.setscan_r(Stream::phone) == 0 ? kFrameURightAlt : b.backtrack();
                break;
            case kFrameURightAlt:
            case kFrameURightAlt + 1:
            case kFrameURightAlt + 2: {  // u, w or u~ after, in that order
                const auto k = static_cast<std::size_t>(step - kFrameURightAlt);
                if (k + 1 < kULike.size()) b.bspush_ca_scan(static_cast<Label>(step + 1));
                step = phone_is(b, kULike[k]) && weak_syllable(b) && open_f1_start(b) ? kFrameUHeld : b.backtrack();
                break;
            }
            case kFrameUHeld:  // A closer a between them.
                add(b, G::F1_start, -150);
                return b.succeed();

            // C: a word-final a of a weak syllable, inside its phrase.
            case kClosingRule:  // No phone after: nothing to close.
                b.starttest(kDone);
                b.lpta_loadp(G::phone_end_ptr);
                step = b.setscan_r(Stream::phone) == 0 ? kClosingWord : b.backtrack();
                break;
            case kClosingWord:  // A word boundary after the vowel, and no
                                // phrase boundary from that mark on.
                if (!boundary_here(b, kClosingWord, V::word_sync)) {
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
                put(b, G::F2_end, -2);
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
