// The F0 settings of the voice in force, from the current word's klatt
// unit, and the bridging points where the voice changes between two
// words: the last syllable before the change writes a point with the old
// voice, the first syllable after it switches the settings and writes one
// in the pause between them.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using fixed_point::fixed_mul;
using fixed_point::whole_of;
using voice_settings::klatt_field;

constexpr std::uint8_t kMidline = field_of(Stream::klatt, "Midline");
constexpr std::uint8_t kRangeval = field_of(Stream::klatt, "Rangeval");
constexpr std::uint8_t kBDeclnLevel = field_of(Stream::klatt, "BDeclnLevel");
constexpr std::uint8_t kBDeclnScale = field_of(Stream::klatt, "BDeclnScale");
constexpr std::uint8_t kADeclnLevel = field_of(Stream::klatt, "ADeclnLevel");
constexpr std::uint8_t kADeclnScale = field_of(Stream::klatt, "ADeclnScale");
constexpr std::int32_t kUnset = -9999;  // a klatt field the voice leaves open

// A 16-bit field of the current word's voice, or `fallback` when the voice
// leaves it unset.
std::int32_t klatt_field_or(RuleBody& b, std::uint8_t k, std::int32_t fallback) {
    const std::int32_t v = klatt_field(b, k);
    return v == kUnset ? fallback : v;
}

// Whether the voices of two klatt tokens differ in midline, else in range.
bool midline_differs(RuleBody& b, Var x, Var y) {
    return b.read_fixed(field(x, kMidline)) != b.read_fixed(field(y, kMidline));
}
bool range_differs(RuleBody& b, Var x, Var y) { return b.read(field(x, kRangeval)) != b.read(field(y, kRangeval)); }

// ---- init_voice_vars() ---------------------------------------------------------

std::int32_t init_voice_vars_steps(RuleBody& b) {
    b.fence(0, constant::intonation::intonation_fence);
    b.call<"set_f0_wind_and_base">();
    const std::int32_t floor = whole_of(fixed_mul(b.read_fixed(field(global::intonation::klatt_vals, kMidline)), 5000));
    b.assign(global::intonation::voice_f0_floor, floor);
    b.assign(global::intonation::base_decl_level, klatt_field_or(b, kBDeclnLevel, -1));
    // By default the baseline falls 3 per estimated syllable, in the units
    // the F0 values are kept in (tenths of a hertz: 0.3 Hz a syllable),
    // never by more than the floor, and the range scale is 10. A fall of
    // 3 Hz a syllable took every phrase of more than a few syllables down
    // to the floor, where no tone could be heard.
    std::int32_t scale = klatt_field_or(b, kBDeclnScale, 3 * b.read(global::intonation::phrase_syll_estimate));
    if (scale > floor) scale = floor;
    b.assign(global::intonation::base_decl_scale, scale);
    b.assign(global::intonation::range_decl_level, klatt_field_or(b, kADeclnLevel, 0));
    b.assign(global::intonation::range_decl_scale, klatt_field_or(b, kADeclnScale, 10));
    // A voice without a range keeps the rates it had.
    if (b.read_fixed(global::intonation::f0_window) != 0) {
        b.call<"f0_step">(global::intonation::phrase_syll_estimate, global::intonation::f0_base,
                          global::intonation::base_decl_level, global::intonation::base_decl_scale,
                          global::intonation::base_decl_rate);
        b.call<"f0_step">(global::intonation::phrase_syll_estimate, global::intonation::f0_window,
                          global::intonation::range_decl_level, global::intonation::range_decl_scale,
                          global::intonation::range_decl_rate);
    }
    return b.succeed();
}

// ---- add_f0_for_new_voice() ------------------------------------------------------

constexpr auto kNewVoiceFrame = frame(kPointer, kShort, kShort);

std::int32_t add_f0_for_new_voice_steps(RuleBody& b) {
    constexpr Local kAnchor = kNewVoiceFrame[0];  // left of the pause phone
    constexpr Local kTime = kNewVoiceFrame[1];
    constexpr Local kHeight = kNewVoiceFrame[2];
    constexpr Label kChanged = 2;
    constexpr Label kPause = 3;
    constexpr Label kDone = 4;
    b.pointer_local(kAnchor);
    b.numeric_local(kTime);
    b.numeric_local(kHeight);
    b.fence(0, constant::intonation::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The first word has no voice before it to change from.
                b.starttest(kDone);
                b.lpta_loadp(global::intonation::syll_start);
                if (b.setscan_l(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = midline_differs(b, global::intonation::prev_klatt_vals, global::intonation::klatt_vals) ||
                               range_differs(b, global::intonation::prev_klatt_vals, global::intonation::klatt_vals)
                           ? kChanged
                           : kDone;
                break;
            case kChanged:  // The new voice takes effect at once, inside the
                            // phrase.
                b.call<"init_voice_vars">();
                step = kPause;
                break;
            case kPause:  // The pause the change brought: a point late in it,
                          // in the middle of the new voice's range.
                b.starttest(kDone);
                b.lpta_loadp(global::intonation::syll_start);
                if (b.setscan_l(Stream::phone) != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::intonation::voice_change_pause) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kDone, kAnchor);
                b.move_i(kTime, 95);
                b.move_i(kHeight, 50);
                b.call<"insert_f0">(kAnchor, kTime, kHeight);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- add_f0_for_next_voice() -----------------------------------------------------

constexpr auto kNextVoiceFrame = frame(kShort);

// Early in the span after the syllable, at the height of the last target,
// still with the current voice.
std::int32_t add_f0_for_next_voice_steps(RuleBody& b) {
    constexpr Local kTime = kNextVoiceFrame[0];
    b.numeric_local(kTime);
    b.fence(0, constant::intonation::intonation_fence);
    b.move_i(kTime, 5);
    if (midline_differs(b, global::intonation::next_klatt_vals, global::intonation::klatt_vals) &&
        b.call<"insert_f0">(global::intonation::syll_end, kTime, global::intonation::last_range_percent) == 0) {
        return b.succeed();
    }
    if (range_differs(b, global::intonation::next_klatt_vals, global::intonation::klatt_vals)) {
        b.call<"insert_f0">(global::intonation::syll_end, kTime, global::intonation::last_range_percent);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("init_voice_vars", kNoLocals), &init_voice_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("add_f0_for_new_voice", kNewVoiceFrame), &add_f0_for_new_voice_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("add_f0_for_next_voice", kNextVoiceFrame), &add_f0_for_next_voice_steps>)

}  // namespace lorvana
