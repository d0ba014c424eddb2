// Glide durations. A glide in an onset or a coda is timed like a consonant
// (por_ph_w_dur, por_ph_y_dur: module f61_25, leaving cons_dur for
// por_cons_durs). A glide that closes a nucleus gets its own Ms unit from
// get_por_non_vowels (module f61_28), which distribute_nucdur then takes
// out of the nucleus duration.
#include <cstdint>

#include "rules/procedures/durations/fixed_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::durations;
namespace c = constant::durations;

using durations::fixed_from_int;

constexpr std::uint8_t kName = field_of(Stream::phone, "name");
constexpr std::uint8_t kClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kSonorant = value_of(Stream::phone, "sonority", "son");
constexpr std::uint8_t kVoiced = value_of(Stream::phone, "voicing", "voic");
constexpr std::uint8_t kTap = value_of(Stream::phone, "name", "r");
constexpr std::uint8_t kStrongR = value_of(Stream::phone, "name", "R");

bool has(RuleBody& b, std::uint8_t f, std::uint8_t v) { return b.testFldeq(Stream::phone, f, v) == 0; }
// A phone matches only when the scan can move past it.
bool passes(RuleBody& b) { return b.advance_tok() == 0; }
bool right_from(RuleBody& b, Var from) {
    b.lpta_loadp(from);
    return b.setscan_r(Stream::phone) == 0;
}
bool left_from(RuleBody& b, Var from) {
    b.lpta_loadp(from);
    return b.setscan_l(Stream::phone) == 0;
}
// The phone at the scan is a consonant that is not a sonorant: a stop, a
// fricative, an affricate, a nasal or a rhotic.
// judgement: obstruent the negated field tests (sonority, and the r and R
// names in por_ph_y_dur) are plain reads of the field, not a cut
// alternatives block: testFldeq changes nothing, so the answer is the same
// and nothing is left to undo.
bool obstruent(RuleBody& b) { return has(b, kClass, kConsonant) && !has(b, kSonority, kSonorant) && passes(b); }
bool vowel(RuleBody& b) { return has(b, kClass, kVowel) && passes(b); }

void set_cons_dur(RuleBody& b, std::int32_t ms) { b.move_f(g::cons_dur, fixed_from_int(ms)); }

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
                if (!right_from(b, g::trans_point) ||
                    b.test_synch(kDone, 1, c::boundary_streams_a) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 60);
                return b.succeed();
            case kBeforeBoundary:  // Opening a phrase.
                b.starttest(kAfterLiquid);
                if (!left_from(b, g::trans_phone_start) ||
                    b.test_synch(kDone, 1, c::boundary_streams_a) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                return b.succeed();
            case kAfterLiquid:  // After l, or else r, at the same phone.
                b.starttest(kAfterObstruent);
                if (!left_from(b, g::trans_phone_start)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kAfterTap);
                if (b.test_string_s(Stream::phone, 1, c::cons_row_l) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                return b.succeed();
            case kAfterTap:
                if (b.test_string_s(Stream::phone, 1, c::cons_row_tap) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 50);
                return b.succeed();
            case kAfterObstruent:  // After a stop, fricative, nasal or rhotic.
                b.starttest(kBeforeObstruent);
                if (!left_from(b, g::trans_phone_start) || !obstruent(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 15);
                return b.succeed();
            case kBeforeObstruent:  // Before one; otherwise it keeps 30 ms.
                b.starttest(kDone);
                if (!right_from(b, g::trans_point) || !obstruent(b)) {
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
                step = right_from(b, g::trans_point) && vowel(b) ? kAfterVowel : b.backtrack();
                break;
            case kAfterVowel:  // Between two vowels ...
                b.starttest(kPhraseStart);
                if (!left_from(b, g::trans_phone_start) || !vowel(b)) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 40);
                return b.succeed();
            case kPhraseStart:  // ... or opening a phrase before a vowel.
                b.starttest(kAfterObstruent);
                b.lpta_loadp(g::trans_phone_start);
                if (b.setscan_l(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                set_cons_dur(b, 40);
                return b.succeed();
            case kAfterObstruent:  // Inside a word, after a stop, fricative or
                                   // nasal (not after a rhotic): not at a
                                   // word boundary first.
                b.starttest(kBrief);
                if (!left_from(b, g::trans_phone_start)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kNoWordBoundary);
                step = b.test_synch(kNoWordBoundary, 1, c::boundary_streams_b) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kNoWordBoundary:
                b.bspop_boa();
                if (!has(b, kClass, kConsonant) || has(b, kSonority, kSonorant) || has(b, kName, kTap) ||
                    has(b, kName, kStrongR) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                step = kObstruentVoicing;
                break;
            case kObstruentVoicing:  // Shorter after a voiced one.
                b.starttest(kVoiceless);
                if (!left_from(b, g::trans_phone_start) || !has(b, kVoicing, kVoiced) || !passes(b)) {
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

std::int32_t get_por_non_vowels_steps(RuleBody& b) {
    constexpr Local kD = kNonVowelsFrame[0];  // the glide's ms
    constexpr Local kP = kNonVowelsFrame[1];  // before the glide
    constexpr Label kNasalW = 2;
    constexpr Label kGlideY = 3;
    constexpr Label kGlideW = 4;
    constexpr Label kClosure = 5;
    constexpr Label kNoGlide = 6;
    constexpr Label kInsert = 7;
    b.numeric_local(kD);
    b.pointer_local(kP);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The nasal glides Y and W, at the same phone.
                b.starttest(kGlideY);
                if (!left_from(b, g::nuc_end)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kNasalW);
                if (b.test_string_s(Stream::phone, 1, c::glide_case_nasal_y) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_glide_dur">(kD);
                step = kInsert;
                break;
            case kNasalW:
                if (b.test_string_s(Stream::phone, 1, c::glide_case_nasal_w) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_glide_dur">(kD);
                step = kInsert;
                break;
            case kGlideY:
                b.starttest(kGlideW);
                if (!left_from(b, g::nuc_end) || b.test_string_s(Stream::phone, 1, c::glide_case_y) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_glide_y_dur">(kD);
                step = kInsert;
                break;
            case kGlideW:
                b.starttest(kClosure);
                if (!left_from(b, g::nuc_end) || b.test_string_s(Stream::phone, 1, c::glide_w) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"por_glide_w_dur">(kD);
                step = kInsert;
                break;
            case kClosure:  // The nasal closure M is always brief.
                b.starttest(kNoGlide);
                if (!left_from(b, g::nuc_end) || b.test_string_s(Stream::phone, 1, c::glide_case_nasal_closure) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kD, 3);
                step = kInsert;
                break;
            case kInsert:  // One unit over the glide, right up to nuc_end.
                if (!left_from(b, g::nuc_end) || b.advance_tok() != 0) return b.succeed();
                b.savescptr(kInsert, kP);
                b.call<"insert_dur">(kD, kP, g::nuc_end, g::seg_kind);
                return b.succeed();
            default:  // The nucleus ends in its vowel: nothing to time.
                return b.fail_at(step, kNoGlide);
        }
    }
}

// ---- por_glide_dur(D), por_glide_w_dur(D), por_glide_y_dur(D) -----------------------

constexpr auto kGlideFrame = frame(kShort);
constexpr Local kGlideD = kGlideFrame[0];

std::int32_t por_glide_dur_steps(RuleBody& b) {
    constexpr Label kBeforeObstruent = 2;
    constexpr Label kBeforePause = 3;
    constexpr Label kOther = 4;
    b.bind(kGlideD, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // "bem", "também": the pair e~ Y.
                b.starttest(kBeforeObstruent);
                if (!left_from(b, g::nuc_end) || b.test_string_s(Stream::phone, 2, c::glide_pair_e_nasal_y) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kGlideD, 25);
                b.write_back(kGlideD, 1);
                return b.succeed();
            case kBeforeObstruent:
                b.starttest(kBeforePause);
                if (!right_from(b, g::nuc_end) || !obstruent(b)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kGlideD, 15);
                b.write_back(kGlideD, 1);
                return b.succeed();
            case kBeforePause:
                b.starttest(kOther);
                if (!right_from(b, g::nuc_end) || b.test_string_s(Stream::phone, 1, c::glide_follow_pause) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kGlideD, 50);
                b.write_back(kGlideD, 1);
                return b.succeed();
            case kOther:
                b.assign(kGlideD, 35);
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
                if (!right_from(b, g::nuc_end) || !obstruent(b)) {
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
