// Rule module f61_06, the parameter-track writers: the only way the acoustic
// and intonation rules put values on the 28 tracks the synthesizer samples.
// A value held over a span is two points, a target one point. The runtime
// refuses a point earlier than the track's last one; the writers drop it and
// succeed anyway, so that a caller's rule goes on.
#include <cstdint>

#include "rules/procedures/acoustics/acoustic_fence.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using acoustics::acoustic_fence;
using place_tests::same_place;
using voice_settings::klatt_field;

constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");
constexpr std::uint8_t kSonority = field_of(Stream::phone, "sonority");
constexpr std::uint8_t kNotSonorant = value_of(Stream::phone, "sonority", "~son");
constexpr std::int32_t kFullyBreathy = 100;

// addStreamArraySsVal: track, value, start and end time.
constexpr auto kSpanFrame = frame(kShort, kShort, kFixed, kFixed);
// addStreamArrayPtVal: track, value, time, point kind, where.
constexpr auto kPointFrame = frame(kShort, kShort, kFixed, kShort, kPointer);
// add_filtered_val: track, value, start and end time, from, to.
constexpr auto kFilteredFrame = frame(kShort, kShort, kFixed, kFixed, kPointer, kPointer);
// doAV, doAF, doFNP, doFNZ: value, start and end time, from, to.
constexpr auto kTrackFrame = frame(kShort, kFixed, kFixed, kPointer, kPointer);

// Equal times as fixed values: a read of the two cells only.
bool same_time(RuleBody& b, Var a, Var c) { return b.read_fixed(a) == b.read_fixed(c); }

void bind_track_params(RuleBody& b) {
    b.bind(kTrackFrame[0], 1);
    b.bind(kTrackFrame[1], 2);
    b.bind(kTrackFrame[2], 3);
    b.bind(kTrackFrame[3], 4);
    b.bind(kTrackFrame[4], 5);
}

std::int32_t add_stream_array_ss_val_steps(RuleBody& b) {
    constexpr Local kTrack = kSpanFrame[0];
    constexpr Local kValue = kSpanFrame[1];
    constexpr Local kStart = kSpanFrame[2];
    constexpr Local kEnd = kSpanFrame[3];
    b.bind(kTrack, 1);
    b.bind(kValue, 2);
    b.bind(kStart, 3);
    b.bind(kEnd, 4);
    acoustic_fence(b);
    // A span of no length is a single point, at time 0 as anywhere; else a
    // plateau. A refused point is dropped without failing the caller.
    if (same_time(b, kStart, kEnd)) {
        b.addStreamArrayPtValC(kTrack, kValue, kStart);
    } else {
        b.addStreamArraySsValC(kTrack, kValue, kStart, kEnd);
    }
    return b.succeed();
}

std::int32_t add_stream_array_pt_val_steps(RuleBody& b) {
    constexpr Local kTrack = kPointFrame[0];
    constexpr Local kValue = kPointFrame[1];
    constexpr Local kTime = kPointFrame[2];
    constexpr Local kKind = kPointFrame[3];
    constexpr Local kWhere = kPointFrame[4];
    b.bind(kTrack, 1);
    b.bind(kValue, 2);
    b.bind(kTime, 3);
    b.bind(kKind, 4);
    b.bind(kWhere, 5);
    acoustic_fence(b);
    // The kind and the place only tell the callers apart; the track gets the
    // same point whatever they say.
    b.addStreamArrayPtValC(kTrack, kValue, kTime);
    return b.succeed();
}

std::int32_t add_filtered_val_steps(RuleBody& b) {
    constexpr Local kTrack = kFilteredFrame[0];
    constexpr Local kValue = kFilteredFrame[1];
    constexpr Local kStart = kFilteredFrame[2];
    constexpr Local kEnd = kFilteredFrame[3];
    b.bind(kTrack, 1);
    b.bind(kValue, 2);
    b.bind(kStart, 3);
    b.bind(kEnd, 4);
    b.bind(kFilteredFrame[4], 5);
    b.bind(kFilteredFrame[5], 6);
    acoustic_fence(b);
    // The filters may change the value in place; a filter that fails leaves
    // it as it was.
    b.call<"run_filters">(kTrack, kValue);
    b.call<"addStreamArraySsVal">(kTrack, kValue, kStart, kEnd);
    return b.succeed();
}

std::int32_t do_av_steps(RuleBody& b) {
    constexpr Local kValue = kTrackFrame[0];
    constexpr Local kStart = kTrackFrame[1];
    constexpr Local kEnd = kTrackFrame[2];
    constexpr Local kFrom = kTrackFrame[3];
    bind_track_params(b);
    acoustic_fence(b);
    // A fully breathy voice has no voicing, except while a pause is written.
    if (klatt_field(b, kBreathi) == kFullyBreathy &&
        b.read(global::acoustics::pause_in_progress) == 0) {
        return b.succeed();
    }
    // In point mode a single target at the start; else a plateau.
    if (b.read_fixed(global::acoustics::av_point_mode) != 0) {
        b.call<"addStreamArrayPtVal">(global::acoustics::track_AV, kValue, kStart, global::acoustics::point_kind_3,
                                      kFrom);
    } else {
        b.call<"addStreamArraySsVal">(global::acoustics::track_AV, kValue, kStart, kEnd);
    }
    return b.succeed();
}

std::int32_t do_af_steps(RuleBody& b) {
    constexpr Local kValue = kTrackFrame[0];
    constexpr Local kStart = kTrackFrame[1];
    constexpr Local kEnd = kTrackFrame[2];
    constexpr Local kFrom = kTrackFrame[3];
    constexpr Local kTo = kTrackFrame[4];
    bind_track_params(b);
    acoustic_fence(b);
    // Frication asked for exactly at the phone's end is one point at the
    // phone's end time, whatever the times passed say.
    if (same_place(b, kFrom, kTo) && same_place(b, kFrom, global::acoustics::phone_end_ptr)) {
        b.call<"addStreamArrayPtVal">(global::acoustics::track_AF, kValue, global::acoustics::phone_end_time,
                                      global::acoustics::point_kind_2, global::acoustics::phone_end_ptr);
    } else {
        b.call<"addStreamArraySsVal">(global::acoustics::track_AF, kValue, kStart, kEnd);
    }
    return b.succeed();
}

std::int32_t do_fnp_steps(RuleBody& b) {
    constexpr Local kValue = kTrackFrame[0];
    constexpr Local kStart = kTrackFrame[1];
    constexpr Local kEnd = kTrackFrame[2];
    bind_track_params(b);
    acoustic_fence(b);
    b.call<"run_filters">(global::acoustics::track_FNP, kValue);
    b.call<"addStreamArraySsVal">(global::acoustics::track_FNP, kValue, kStart, kEnd);
    return b.succeed();
}

std::int32_t do_fnz_steps(RuleBody& b) {
    constexpr Local kValue = kTrackFrame[0];
    constexpr Local kStart = kTrackFrame[1];
    constexpr Local kEnd = kTrackFrame[2];
    constexpr Local kFrom = kTrackFrame[3];
    bind_track_params(b);
    acoustic_fence(b);
    b.call<"run_filters">(global::acoustics::track_FNZ, kValue);
    // A nasal zero of no length is a target point.
    if (same_time(b, kStart, kEnd)) {
        b.call<"addStreamArrayPtVal">(global::acoustics::track_FNZ, kValue, kStart, global::acoustics::point_kind_3,
                                      kFrom);
    } else {
        b.call<"addStreamArraySsVal">(global::acoustics::track_FNZ, kValue, kStart, kEnd);
    }
    return b.succeed();
}

std::int32_t insert_acoustic_vals_steps(RuleBody& b) {
    constexpr Label kSonorant = 2;
    constexpr Label kRelease = 3;
    acoustic_fence(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The formants, the bandwidths over the phone, the nasal
                     // pole and zero; then the amplitudes by the phone's
                     // sonority.
                b.call<"doF">(global::acoustics::track_F1, global::acoustics::F1_start, global::acoustics::F1_end);
                b.call<"doF">(global::acoustics::track_F2, global::acoustics::F2_start, global::acoustics::F2_end);
                b.call<"doF">(global::acoustics::track_F3, global::acoustics::F3_start, global::acoustics::F3_end);
                b.call<"doF">(global::acoustics::track_F4, global::acoustics::F4_start, global::acoustics::F4_end);
                b.call<"doF">(global::acoustics::track_F5, global::acoustics::F5_start, global::acoustics::F5_end);
                b.call<"add_filtered_val">(global::acoustics::track_B1, global::acoustics::B1_target,
                                           global::acoustics::phone_start_time, global::acoustics::phone_end_time,
                                           global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr);
                b.call<"add_filtered_val">(global::acoustics::track_B2, global::acoustics::B2_target,
                                           global::acoustics::phone_start_time, global::acoustics::phone_end_time,
                                           global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr);
                b.call<"add_filtered_val">(global::acoustics::track_B3, global::acoustics::B3_target,
                                           global::acoustics::phone_start_time, global::acoustics::phone_end_time,
                                           global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr);
                b.call<"add_filtered_val">(global::acoustics::track_B4, global::acoustics::B4_target,
                                           global::acoustics::phone_start_time, global::acoustics::phone_end_time,
                                           global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr);
                b.call<"add_filtered_val">(global::acoustics::track_B5, global::acoustics::B5_target,
                                           global::acoustics::phone_start_time, global::acoustics::phone_end_time,
                                           global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr);
                b.call<"do_FTZ_FTP">();
                // An obstruent gets the obstruent amplitudes; a sonorant, or
                // no phone at all, the sonorant ones.
                b.starttest(kSonorant);
                b.lpta_loadp(global::acoustics::phone_start_ptr);
                if (b.setscan_r(Stream::phone) != 0 || b.testFldeq(Stream::phone, kSonority, kNotSonorant) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"do_non_son_amps">();
                step = kRelease;
                break;
            case kSonorant:
                b.call<"do_son_amps">();
                step = kRelease;
                break;
            case kRelease:  // The release of a stop or affricate.
                b.call<"do_release">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("addStreamArraySsVal", kSpanFrame), &add_stream_array_ss_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("addStreamArrayPtVal", kPointFrame), &add_stream_array_pt_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("add_filtered_val", kFilteredFrame), &add_filtered_val_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("doAV", kTrackFrame), &do_av_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("doAF", kTrackFrame), &do_af_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("doFNP", kTrackFrame), &do_fnp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("doFNZ", kTrackFrame), &do_fnz_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_acoustic_vals", kNoLocals), &insert_acoustic_vals_steps>)

}  // namespace lorvana
