// Rule module f61_05, the voice filters and the word voice defaults. The
// phone procedures compute generic formants and bandwidths; the voice goes
// into them at two places. Once per word with new voice settings,
// set_word_default_acoustic_vals derives the word's open quotient, tilt,
// aspiration, bandwidth and upper-formant defaults and the head-size
// formant scale from cur_klatt (and clamps the head size). And every
// formant, bandwidth and nasal value passes run_filters just before it is
// written: head size, the female formant raise, the narrow-band limits.
// Only the written copy is filtered: the caller hands over its own cell.
// None of these procedures can fail.
#include <cstdint>

#include "rules/procedures/acoustics/acoustic_fence.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/voice_settings.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace fixed_point;
using acoustics::acoustic_fence;
using voice_settings::klatt_field;

constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");
constexpr std::uint8_t kVocalTract = field_of(Stream::klatt, "vocal_tract");
constexpr std::uint8_t kHedSize = field_of(Stream::klatt, "hed_size");
constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");

constexpr std::int32_t kNarrowBand = 8000;  // Hz: the telephone-band voice
constexpr std::int32_t kNeutralHead = 50;

// Every filter: the track code and the value, in-out.
constexpr auto kFilterFrame = frame(kShort, kShort);
constexpr Local kTrack = kFilterFrame[0];  // parameter 1
constexpr Local kValue = kFilterFrame[1];  // parameter 2, written back

// value times factor (a fixed-point factor: 10700 is 1.07), as a whole
// number for a short.
constexpr std::int32_t times_factor(std::int32_t value, std::int32_t factor) {
    return whole_of(fixed_mul(fixed_from_int(value), factor));
}
// whole / divisor in fixed point, as a whole number for a short.
constexpr std::int32_t whole_quotient(std::int32_t whole, std::int32_t divisor) {
    return whole_of(fixed_div(fixed_from_int(whole), fixed_from_int(divisor)));
}

static_assert(times_factor(350, 10700) == 374 && times_factor(351, 11000) == 386);
static_assert(times_factor(3650, 11500) == 4197 && times_factor(400, 11000) == 440);
static_assert(whole_quotient(100 * 36, 100) == 36 && whole_quotient(36 * 8, 10) == 28);

bool female_class(RuleBody& b) {
    return b.read(global::acoustics::vocal_tract_class) == b.read(global::acoustics::vocal_tract_class_1);
}

std::int32_t run_filters_steps(RuleBody& b) {
    b.bind(kTrack, 1);
    b.bind(kValue, 2);
    acoustic_fence(b);
    const std::int32_t track = b.read(kTrack);
    // Head size: the formants F0 to F5 and the upper bandwidths.
    if (klatt_field(b, kHedSize) != kNeutralHead &&
        (track <= b.read(global::acoustics::track_F5) || track == b.read(global::acoustics::track_B4) ||
         track == b.read(global::acoustics::track_B5))) {
        b.call<"size_filter">(kTrack, kValue);
    }
    // A female voice raises the formants F1 to F5.
    if (female_class(b) && track >= b.read(global::acoustics::track_F1) &&
        track <= b.read(global::acoustics::track_F5)) {
        b.call<"filter_by_range">(kTrack, kValue);
    }
    // A narrow-band voice keeps F3, F4 and their bandwidths inside the band.
    if (klatt_field(b, kSampleRate) == kNarrowBand &&
        (track == b.read(global::acoustics::track_F3) || track == b.read(global::acoustics::track_F4) ||
         track == b.read(global::acoustics::track_B3) || track == b.read(global::acoustics::track_B4))) {
        b.call<"eightkHz_filter">(kTrack, kValue);
    }
    b.write_back(kValue, 2);
    return b.succeed();
}

std::int32_t size_filter_steps(RuleBody& b) {
    b.bind(kTrack, 1);
    b.bind(kValue, 2);
    acoustic_fence(b);
    const std::int32_t track = b.read(kTrack);
    const std::int32_t value = b.read(kValue);
    const std::int32_t head = klatt_field(b, kHedSize);
    if (track <= b.read(global::acoustics::track_F5)) {
        // Scaled by the head: the product, then the quotient by 100.
        // judgement: size_filter the product and the quotient are carried in
        // 64 bits; an F5 of 4600 at scale 125 would not fit a fixed cell.
        const std::int64_t product = std::int64_t{value} * b.read(global::acoustics::formant_scale);
        const std::int64_t quotient = div_nearest(product * kFixedOne, 100);
        b.assign(kValue, whole_of(quotient));
    } else if (track == b.read(global::acoustics::track_B5)) {
        // A small male head widens the fifth bandwidth.
        if (head <= 40 && b.read(global::acoustics::vocal_tract_class) ==
                              b.read(global::acoustics::vocal_tract_class_0)) {
            b.assign(kValue, to_short(value * 8));
        }
    } else if (track == b.read(global::acoustics::track_B4)) {
        // Any voice but the male one: a small head widens the fourth
        // bandwidth, which stays at 3000 Hz at most.
        if (klatt_field(b, kVocalTract) != 0) {
            if (head <= 40) b.assign(kValue, times_factor(value, 16000));  // times 1.6
            if (b.read(kValue) > 3000) b.assign(kValue, 3000);
        }
    }
    b.write_back(kValue, 2);
    return b.succeed();
}

// The female raise of one formant: the factor of the first range (upper
// bound inclusive) that holds the value; a factor of 0 puts `above` in.
struct RangeRow {
    std::int32_t up_to;   // the range's upper bound; the last row takes the rest
    std::int32_t factor;  // fixed point, 0: the value becomes `above`
    std::int32_t above;
};
constexpr std::int32_t kAnyValue = 32767;
constexpr RangeRow kF1Rows[] = {{350, 10700, 0}, {500, 11000, 0}, {650, 11800, 0}, {kAnyValue, 12500, 0}};
constexpr RangeRow kF2Rows[] = {{1100, 10700, 0}, {1300, 11500, 0}, {1700, 11700, 0}, {kAnyValue, 12100, 0}};
constexpr RangeRow kF3Rows[] = {{kAnyValue, 11900, 0}};
constexpr RangeRow kF4Rows[] = {{3000, 12000, 0}, {3650, 11500, 0}, {kAnyValue, 0, 4200}};
constexpr RangeRow kF5Rows[] = {{2700, 12000, 0}, {3999, 11500, 0}, {kAnyValue, 0, 4600}};

template <std::size_t N>
std::int32_t raised(const RangeRow (&rows)[N], std::int32_t value) {
    for (const RangeRow& row : rows) {
        if (value <= row.up_to) return row.factor == 0 ? row.above : times_factor(value, row.factor);
    }
    return value;
}

std::int32_t filter_by_range_steps(RuleBody& b) {
    b.bind(kTrack, 1);
    b.bind(kValue, 2);
    acoustic_fence(b);
    const std::int32_t track = b.read(kTrack);
    const std::int32_t value = b.read(kValue);
    if (track == b.read(global::acoustics::track_F1)) {
        b.assign(kValue, raised(kF1Rows, value));
    } else if (track == b.read(global::acoustics::track_F2)) {
        b.assign(kValue, raised(kF2Rows, value));
    } else if (track == b.read(global::acoustics::track_F3)) {
        b.assign(kValue, raised(kF3Rows, value));
    } else if (track == b.read(global::acoustics::track_F4)) {
        // Only a phone with an F4 target of its own.
        if (b.read(global::acoustics::F4_start) > 0 || b.read(global::acoustics::F4_end) > 0) {
            b.assign(kValue, raised(kF4Rows, value));
        }
    } else if (track == b.read(global::acoustics::track_F5)) {
        if (b.read(global::acoustics::F5_start) > 0 || b.read(global::acoustics::F5_end) > 0) {
            b.assign(kValue, raised(kF5Rows, value));
        }
    }
    b.write_back(kValue, 2);
    return b.succeed();
}

std::int32_t eightkHz_filter_steps(RuleBody& b) {
    b.bind(kTrack, 1);
    b.bind(kValue, 2);
    acoustic_fence(b);
    const std::int32_t track = b.read(kTrack);
    const std::int32_t value = b.read(kValue);
    if (track == b.read(global::acoustics::track_F3)) {
        if (value > 3600) b.assign(kValue, 3600);
    } else if (track == b.read(global::acoustics::track_F4)) {
        if (value > 3900) b.assign(kValue, 3900);
    } else if (track == b.read(global::acoustics::track_B4)) {
        // Widened by half; a female voice takes 1000 Hz whatever it was.
        b.assign(kValue, times_factor(value, 15000));
        if (klatt_field(b, kVocalTract) == 1) {
            b.assign(kValue, 1000);
        } else if (b.read(kValue) > 3000) {
            b.assign(kValue, 3000);
        }
    } else if (track == b.read(global::acoustics::track_B3)) {
        // A female voice widens B3, the more the smaller the head.
        if (female_class(b)) {
            const std::int32_t head = klatt_field(b, kHedSize);
            if (head < 30) {
                b.assign(kValue, to_short(value * 8) < 3000 ? to_short(value * 8) : 3000);
            } else if (head <= 40) {
                b.assign(kValue, to_short(value * 4) < 1000 ? to_short(value * 4) : 1000);
            } else {
                b.assign(kValue, to_short(value * 2) < 500 ? to_short(value * 2) : 500);
            }
        }
    }
    b.write_back(kValue, 2);
    return b.succeed();
}

// The bandwidth and upper-formant defaults of one kind of voice.
struct VoiceDefaults {
    std::int16_t b1, b2, b3, b4, b5, f4, f5;
};
constexpr VoiceDefaults kSmallHeadFemale{200, 100, 350, 500, 500, 4200, 4600};
constexpr VoiceDefaults kBreathyFemale{350, 100, 350, 1000, 1000, 4200, 4600};
constexpr VoiceDefaults kFemale{300, 200, 150, 300, 500, 4200, 4600};
constexpr VoiceDefaults kMale{120, 100, 150, 330, 260, 3600, 3900};

void put_defaults(RuleBody& b, const VoiceDefaults& d) {
    b.assign(global::acoustics::B1_default, d.b1);
    b.assign(global::acoustics::B2_default, d.b2);
    b.assign(global::acoustics::B3_default, d.b3);
    b.assign(global::acoustics::B4_default, d.b4);
    b.assign(global::acoustics::B5_default, d.b5);
    b.assign(global::acoustics::F4_default, d.f4);
    b.assign(global::acoustics::F5_default, d.f5);
}

std::int32_t set_word_default_acoustic_vals_steps(RuleBody& b) {
    acoustic_fence(b);
    const std::int32_t tract = klatt_field(b, kVocalTract);
    const std::int32_t breathi = klatt_field(b, kBreathi);
    // The source defaults: open quotient, tilt and aspiration. Any other
    // vocal tract keeps the previous word's.
    if (tract == 1) {
        const std::int32_t formants = b.read(global::acoustics::num_cascade_formants);
        b.assign(global::acoustics::OQ_default, formants == 3 ? 70 : formants == 4 ? 85 : 100);
        b.assign(global::acoustics::TL_default, whole_quotient(to_short(breathi * 36), 100));
        b.assign(global::acoustics::AH_default, whole_quotient(to_short(breathi * 50), 100));
        // The narrow band takes four fifths of tilt and aspiration.
        if (klatt_field(b, kSampleRate) == kNarrowBand) {
            b.assign(global::acoustics::TL_default,
                     whole_quotient(to_short(b.read(global::acoustics::TL_default) * 8), 10));
            b.assign(global::acoustics::AH_default,
                     whole_quotient(to_short(b.read(global::acoustics::AH_default) * 8), 10));
        }
        if (b.read(global::acoustics::small_head_female) == 1) {
            b.assign(global::acoustics::TL_default, to_short(b.read(global::acoustics::TL_default) + 18));
        }
    } else if (tract == 0) {
        const std::int32_t share = fixed_div(fixed_from_int(breathi), fixed_from_int(100));
        b.assign(global::acoustics::OQ_default,
                 whole_of(std::int64_t{fixed_from_int(56)} + fixed_mul(share, fixed_from_int(43))));
        b.assign(global::acoustics::TL_default, whole_quotient(to_short(breathi * 35), 100));
        b.assign(global::acoustics::AH_default,
                 whole_of(std::int64_t{fixed_from_int(34)} +
                          fixed_div(fixed_from_int(to_short(breathi * 20)), fixed_from_int(100))));
    }
    // The head size of the word stays within 0 to 100.
    if (klatt_field(b, kHedSize) > 100) {
        b.assign(field(global::acoustics::cur_klatt, kHedSize), 100);
    } else if (klatt_field(b, kHedSize) < 0) {
        b.assign(field(global::acoustics::cur_klatt, kHedSize), 0);
    }
    // Bandwidths, F4 and F5: the first kind of voice that fits.
    if (b.read(global::acoustics::small_head_female) == 1) {
        put_defaults(b, kSmallHeadFemale);
    } else if (tract == 1 && breathi == 100) {
        put_defaults(b, kBreathyFemale);
    } else if (tract == 1) {
        put_defaults(b, kFemale);
    } else if (tract == 0) {
        put_defaults(b, kMale);
    }
    // The formant scale: 125 % at head size 0, 100 % at 50, 75 % at 100.
    const std::int32_t half_head = fixed_mul(fixed_from_int(klatt_field(b, kHedSize)), 5000);
    b.assign(global::acoustics::formant_scale, whole_of(std::int64_t{fixed_from_int(125)} - half_head));
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("run_filters", kFilterFrame), &run_filters_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("size_filter", kFilterFrame), &size_filter_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("filter_by_range", kFilterFrame), &filter_by_range_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("eightkHz_filter", kFilterFrame), &eightkHz_filter_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_word_default_acoustic_vals", kNoLocals), &set_word_default_acoustic_vals_steps>)

}  // namespace lorvana
