// Rule module f61_06, the source patterns: some consonants get a shaped
// noise or voicing source instead of a flat value. modulate_burst shapes
// the release of a stop, modulate_noise the frication of a fricative and
// modulate_nas_AV places the voicing of a nasal. Each writes its tracks
// through the writers and marks the amplitudes as written (fric_off,
// AV_off) so that the generic amplitude writers leave them alone for this
// phone. extend_vals does nothing and nothing calls it. None of them fails.
#include <cstdint>

#include "rules/procedures/acoustics/acoustic_fence.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using acoustics::acoustic_fence;
using fixed_point::fixed_from_int;
using fixed_point::fixed_mul;
using fixed_point::to_cell;
using fixed_point::to_short;

// A fixed time plus a fixed offset.
constexpr std::int32_t later(std::int32_t t, std::int32_t offset) { return to_cell(std::int64_t{t} + offset); }

// modulate_burst: the release's start (parameter), the value being
// written, the end of its first span, a position that is none.
constexpr auto kBurstFrame = frame(kFixed, kShort, kFixed, kPointer);
// modulate_noise: the value being written, the middle of the phone, a
// position that is none.
constexpr auto kNoiseFrame = frame(kShort, kFixed, kPointer);
// modulate_nas_AV: the time of the voicing point, a position that is none.
constexpr auto kNasalFrame = frame(kFixed, kPointer);

std::int32_t modulate_burst_steps(RuleBody& b) {
    constexpr Local kStart = kBurstFrame[0];
    constexpr Local kValue = kBurstFrame[1];
    constexpr Local kTime = kBurstFrame[2];
    constexpr Local kNowhere = kBurstFrame[3];
    namespace g = global::acoustics;
    b.bind(kStart, 1);
    b.numeric_local(kValue);
    b.numeric_local(kTime);
    b.pointer_local(kNowhere);
    acoustic_fence(b);
    // The burst: 5 dB above the release's level for its first 5 ms, the
    // level itself at 6 ms, falling 10 dB by the phone's end.
    b.assign(kValue, to_short(b.read(g::burst_AF) + 5));
    b.move_f(kTime, later(b.read_fixed(kStart), fixed_from_int(5)));
    b.call<"doAF">(kValue, kStart, kTime, g::burst_start_ptr, kNowhere);
    b.move_f(kTime, later(b.read_fixed(kStart), fixed_from_int(6)));
    b.call<"doAF">(g::burst_AF, kTime, kTime, kNowhere, kNowhere);
    b.assign(kValue, to_short(b.read(g::burst_AF) - 10));
    b.call<"doAF">(kValue, g::phone_end_time, g::phone_end_time, g::phone_end_ptr, g::phone_end_ptr);
    // The parallel amplitudes of the release, held over it.
    b.call<"addStreamArraySsVal">(g::track_A1F, g::burst_A1F, kStart, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A2F, g::burst_A2F, kStart, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A3F, g::burst_A3F, kStart, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A4F, g::burst_A4F, kStart, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A5F, g::burst_A5F, kStart, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_AB, g::burst_AB, kStart, g::phone_end_time);
    // No voicing, aspiration or tilt during the release.
    b.assign(kValue, 0);
    b.call<"doAV">(kValue, kStart, g::phone_end_time, g::burst_start_ptr, g::phone_end_ptr);
    b.call<"addStreamArraySsVal">(g::track_AH, kValue, kStart, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_TL, kValue, kStart, g::phone_end_time);
    return b.succeed();
}

std::int32_t modulate_noise_steps(RuleBody& b) {
    constexpr Local kValue = kNoiseFrame[0];
    constexpr Local kMiddle = kNoiseFrame[1];
    constexpr Local kNowhere = kNoiseFrame[2];
    namespace g = global::acoustics;
    b.numeric_local(kValue);
    b.numeric_local(kMiddle);
    b.pointer_local(kNowhere);
    acoustic_fence(b);
    // The frication swells 10 dB from either edge to the middle of the
    // fricative; the track runs straight between the three points.
    b.move_f(kMiddle, later(b.read_fixed(g::phone_start_time), fixed_mul(b.read_fixed(g::phone_duration), 5000)));
    b.assign(kValue, to_short(b.read(g::AF_target) - 5));
    b.call<"doAF">(kValue, g::phone_start_time, g::phone_start_time, g::phone_start_ptr, g::phone_start_ptr);
    b.assign(kValue, to_short(b.read(g::AF_target) + 5));
    b.call<"doAF">(kValue, kMiddle, kMiddle, kNowhere, kNowhere);
    b.assign(kValue, to_short(b.read(g::AF_target) - 5));
    b.call<"doAF">(kValue, g::phone_end_time, g::phone_end_time, g::phone_end_ptr, g::phone_end_ptr);
    // The parallel amplitudes held over the whole phone.
    b.call<"addStreamArraySsVal">(g::track_AB, g::AB_target, g::phone_start_time, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A1F, g::A1F_target, g::phone_start_time, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A2F, g::A2F_target, g::phone_start_time, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A3F, g::A3F_target, g::phone_start_time, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A4F, g::A4F_target, g::phone_start_time, g::phone_end_time);
    b.call<"addStreamArraySsVal">(g::track_A5F, g::A5F_target, g::phone_start_time, g::phone_end_time);
    b.assign(g::fric_off, 1);
    return b.succeed();
}

std::int32_t modulate_nas_AV_steps(RuleBody& b) {
    constexpr Local kTime = kNasalFrame[0];
    constexpr Local kNowhere = kNasalFrame[1];
    namespace g = global::acoustics;
    b.numeric_local(kTime);
    b.pointer_local(kNowhere);
    acoustic_fence(b);
    // Once per phone: one voicing target at 80 % of the nasal.
    if (b.read(g::AV_off) != 0) return b.succeed();
    b.move_f(kTime, later(b.read_fixed(g::phone_start_time), fixed_mul(b.read_fixed(g::phone_duration), 8000)));
    b.call<"doAV">(g::AV_target, kTime, kTime, kNowhere, kNowhere);
    b.assign(g::AV_off, 1);
    return b.succeed();
}

std::int32_t extend_vals_steps(RuleBody& b) {
    acoustic_fence(b);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("modulate_burst", kBurstFrame), &modulate_burst_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("modulate_noise", kNoiseFrame), &modulate_noise_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("modulate_nas_AV", kNasalFrame), &modulate_nas_AV_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("extend_vals", kNoLocals), &extend_vals_steps>)

}  // namespace lorvana
