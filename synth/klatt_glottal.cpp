#include "synth/klatt_glottal.h"

#include <algorithm>

#include "synth/klatt_fixed.h"
#include "synth/klatt_noise.h"
#include "synth/klatt_resonator.h"
#include "synth/klatt_tables.h"

namespace lorvana {

namespace {

// Period length in thousandths of a sample.
std::int64_t period_b(const KlattHandle& h) {
    const std::int64_t rate = h.constants.rate;
    const std::int64_t f0 = h.f0 > 0 ? h.f0 : 1;
    const std::int64_t d = h.rate_divisor;
    if (d > 0) return (d * 10000 / f0) * (rate / d);
    return rate * 10000 / f0;
}

void run_tilt(KlattHandle& h, std::int32_t* buffer, int n) {
    KlattResonator& tilt = h.res[klatt_slot::tilt];
    if (tilt.hold == 0 || n <= 0) return;
    if (h.exact_resonators)
        resonator_run_exact(tilt, buffer, n);
    else
        resonator_run(tilt, buffer, n);
}

// Sum of the three flutter waves at the frame's start: each a wave read from
// the quarter-sine table by the quarter of its cycle.
std::int32_t flutter_sum(const KlattHandle& h) {
    std::int64_t t = h.samples_since_open;
    std::int64_t r = h.constants.rate;
    if (h.rate_divisor > 0) {
        const std::int64_t per = r / h.rate_divisor;
        t = per > 0 ? t / per : t;
        r = h.rate_divisor;
    }
    if (r <= 0) return 0;
    std::int32_t sum = 0;
    for (std::int32_t f : kFlutterRates) {
        const auto phase = static_cast<std::int32_t>((f * t) % r);
        const std::int32_t p = q15_div(phase, static_cast<std::int32_t>(r));
        const int q = p > 24576 ? 3 : p > 16384 ? 2 : p > 8192 ? 1 : 0;
        const int i = ((p - 8192 * q) * 50) >> 15;
        switch (q) {
            case 0: sum += kFlutterTable[i]; break;
            case 1: sum += kFlutterTable[50 - i]; break;
            case 2: sum -= kFlutterTable[i]; break;
            default: sum -= kFlutterTable[50 - i]; break;
        }
    }
    return sum;
}

void tilt_setup(KlattHandle& h, const KlattFrame& frame) {
    KlattResonator& tilt = h.res[klatt_slot::tilt];
    const std::int32_t tl = frame[klatt_param::tl];
    if (tl <= 0 || h.voicing_hold <= 0) {
        tilt.hold = 0;
        return;
    }
    const int i = std::min(tl, 35);
    tilt.hold = h.voicing_hold;
    tilt.ramp_count = 0;
    tilt.valid = 1;
    h.slot_f[klatt_slot::tilt] = (kTiltCutoff[i] * 3) >> 3;
    h.slot_bw[klatt_slot::tilt] = kTiltCutoff[i];
    if (h.rate_class == 0 || h.rate_class == 1) {
        const KlattTiltEntry& e = (h.rate_class == 1 ? kTiltTable11025 : kTiltTable8000)[i];
        std::int32_t a = e.a, b = e.b;
        // Normalise to the fixed scalings: A enters times 4, B times 2.
        if (e.a_scale < 2) a >>= (2 - e.a_scale);
        if (e.b_scale < 1) b >>= (1 - e.b_scale);
        tilt.a = static_cast<std::int16_t>(a);
        tilt.b = static_cast<std::int16_t>(b & ~1);
        tilt.c = static_cast<std::int16_t>(e.c & ~3);
        tilt.a_scale = 2;
        tilt.b_scale = 1;
    } else {
        const std::int32_t bw = std::clamp<std::int32_t>(kTiltCutoff[i], 10, 4000);
        const std::int32_t f = std::clamp<std::int32_t>((kTiltCutoff[i] * 3) >> 3, 10,
                                                         std::min(5000, klatt_frequency_top(h)));
        set_resonator(tilt, h.bw_table[bw - 10], h.freq_table[f - 10]);
    }
}

// The pulse gain and diplophonia delay of the period that starts now, and
// which of the pair comes next.
struct PeriodShape {
    std::int32_t delay;
    std::int32_t gain;
    std::int32_t closed;
};

PeriodShape alternate(KlattHandle& h) {
    if (!h.diplo_on) return {0, h.pulse_gain, h.closed_phase};
    if (!h.diplo_second) {
        h.diplo_second = 1;
        h.pulse_gain = h.full_gain;
        return {0, h.full_gain, h.closed_phase};
    }
    // The second of the pair starts late, weaker, and keeps the period's length.
    h.diplo_second = 0;
    h.pulse_gain = h.reduced_gain;
    // The delay is di percent of the frame's nominal closed phase; this
    // period's closed phase, rounded with the remainder (or a fluttered f0),
    // can be shorter. Capped at it, the closed phase never goes below zero
    // and the period keeps its length.
    const std::int32_t delay = std::min(h.diplo_delay, h.closed_phase);
    return {delay, h.reduced_gain, h.closed_phase - delay};
}

void write_zeros(KlattHandle& h, int& pos, std::int32_t count) {
    std::fill(h.source + pos, h.source + pos + count, 0);
    noise_spans_add(h, false, count);
    pos += count;
}

std::int32_t pulse_shape(std::int32_t t, std::int32_t d) {
    const std::int32_t v = (((21845 - t) * t) >> 15) * 16;
    return mul_q15(v, d);
}

void write_pulse(KlattHandle& h, int& pos, std::int32_t from, std::int32_t count, std::int32_t len,
                 std::int32_t gain) {
    glottal_pulse_samples(h.source + pos, from, count, len, glottal_pulse_factor(gain, h.constants.rate));
    noise_spans_add(h, true, count);
    pos += count;
}

}  // namespace

void period_setup(KlattHandle& h) {
    const std::int64_t b = period_b(h);
    const std::int64_t rem = h.period_remainder;
    const std::int64_t f0 = h.f0 > 0 ? h.f0 : 1;
    std::int64_t t = (b - rem + 999) / 1000;
    std::int64_t op = ((499 - rem) * f0 + std::int64_t{h.oq} * h.constants.rate * 100) / (f0 * 1000);
    // A period of at least one sample, so that every period moves the block
    // on (an f0 above the sample rate would otherwise give none), and an open
    // phase that fits in it.
    if (t < 1) t = 1;
    op = std::clamp<std::int64_t>(op, 0, t);
    h.period = static_cast<std::int32_t>(t);
    h.open_phase = static_cast<std::int32_t>(op);
    h.closed_phase = static_cast<std::int32_t>(t - op);
}

void period_advance(KlattHandle& h) {
    // Within 0 .. 999 by itself, except after a period raised to one sample
    // (f0 above the sample rate): there the excess is dropped, so that the
    // remainder stays a fraction of a sample instead of growing with every
    // period until it overflows.
    const std::int64_t rem = std::int64_t{h.period} * 1000 + h.period_remainder - period_b(h);
    h.period_remainder = static_cast<std::int32_t>(std::clamp<std::int64_t>(rem, 0, 999));
}

std::int32_t glottal_pulse_factor(std::int32_t gain, std::int32_t rate) {
    return q15_div(3 * gain, 4 * rate);
}

std::int32_t glottal_pulse_value(std::int32_t j, std::int32_t op, std::int32_t d) {
    return glottal_pulse_value(j, q15_divisor(op), d);
}

std::int32_t glottal_pulse_value(std::int32_t j, const Q15Divisor& op, std::int32_t d) {
    return pulse_shape(q15_div(j, op), d);
}

void glottal_pulse_samples(std::int32_t* out, std::int32_t from, std::int32_t count, std::int32_t op,
                           std::int32_t d) {
    if (count <= 0) return;
    if (from < 0 || op < 1 || std::int64_t{from} + count > op) {
        const Q15Divisor divisor = q15_divisor(op);
        for (std::int32_t j = 0; j < count; ++j) out[j] = glottal_pulse_value(from + j, divisor, d);
        return;
    }
    // For 0 <= j < op, q15_div(j, op) is floor((j 2^16 + op) / (2 op)), the
    // quotient rounded half up: stepped by 2^16 a sample as a quotient and a
    // remainder below 2 op.
    // The usual short phases divide in 32 bits, the quicker division.
    const std::int64_t den = 2 * std::int64_t{op};
    const std::int64_t num = (std::int64_t{from} << 16) + op;
    std::int64_t t, rem;
    if (num <= UINT32_MAX) {
        const auto n32 = static_cast<std::uint32_t>(num), d32 = static_cast<std::uint32_t>(den);
        t = n32 / d32;
        rem = n32 % d32;
    } else {
        t = num / den;
        rem = num % den;
    }
    const auto d32 = static_cast<std::uint32_t>(den);
    const std::int64_t step_t = 65536u / d32;
    const std::int64_t step_rem = std::int64_t{65536u % d32} - den;
    for (std::int32_t j = 0; j < count; ++j) {
        out[j] = pulse_shape(static_cast<std::int32_t>(t), d);
        const std::int64_t r = rem + step_rem;
        const std::int64_t under = r >> 63;  // -1: no carry
        rem = r + (den & under);
        t += step_t + (1 & ~under);
    }
}

std::int32_t glottal_pulse_sample(std::int32_t j, std::int32_t op, std::int32_t gain,
                                  std::int32_t rate) {
    return glottal_pulse_value(j, op, glottal_pulse_factor(gain, rate));
}

void glottal_source_update(KlattHandle& h, const KlattFrame& frame) {
    const std::int32_t fl = frame[klatt_param::fl];
    if (fl != 0) {
        const std::int32_t sum = flutter_sum(h);
        h.f0 = std::max(1, clamp32(std::int64_t{h.f0} + mul_q15(mul_q15(h.f0, sum), fl)));
    }
    if (h.oq > 0) {
        const std::int32_t level = level_sum(h.av, h.voicing_db, h.common_db);
        h.full_gain = level > 0 ? static_cast<std::int32_t>((std::int64_t{db_to_gain(level)} * 591) >> 5) : 0;
    }
    if (!h.diplo_on && h.di > 0) {
        h.diplo_on = 1;
        h.diplo_second = 0;
    } else if (h.diplo_on && h.di <= 0) {
        h.diplo_on = 0;
    }
    if (h.diplo_on) {
        const std::int64_t num = std::int64_t{100 - h.oq} * h.di * h.constants.rate;
        h.diplo_delay = static_cast<std::int32_t>(num / (std::int64_t{h.f0} * 1000));
        h.reduced_gain = h.di >= 100 ? 0 : static_cast<std::int32_t>(std::int64_t{100 - h.di} * h.full_gain / 100);
    } else {
        h.pulse_gain = h.full_gain;
    }
    tilt_setup(h, frame);
    h.tilt_set = 1;
}

void glottal_fill_block(KlattHandle& h, const KlattFrame& frame, int n, bool& source_updated) {
    noise_spans_clear(h);
    int pos = 0;
    // What the period in progress still owes: delay, rest of the pulse, closed phase.
    if (h.owed_delay > 0) {
        const std::int32_t k = std::min(h.owed_delay, n - pos);
        write_zeros(h, pos, k);
        h.owed_delay -= k;
    }
    if (h.owed_open > 0 && pos < n) {
        const std::int32_t k = std::min(h.owed_open, n - pos);
        write_pulse(h, pos, h.owed_open_length - h.owed_open, k, h.owed_open_length, h.owed_open_gain);
        h.owed_open -= k;
    }
    if (h.owed_closed > 0 && pos < n) {
        const std::int32_t k = std::min(h.owed_closed, n - pos);
        write_zeros(h, pos, k);
        h.owed_closed -= k;
    }
    // The owed samples keep the tilt they began with.
    run_tilt(h, h.source, pos);
    const int tilted = pos;

    if (pos < n && (h.f0 <= 0 || h.av == 0)) {
        std::fill(h.source + pos, h.source + n, 0);
        noise_spans_add(h, h.ah != 0, n - pos);
        pos = n;
        h.owed_delay = h.owed_open = h.owed_closed = 0;
        h.period_remainder = 0;
    } else if (pos < n) {
        if (!source_updated) {
            glottal_source_update(h, frame);
            source_updated = true;
        }
        period_setup(h);
        while (pos < n && n - pos >= h.period) {
            const PeriodShape s = alternate(h);
            write_zeros(h, pos, s.delay);
            write_pulse(h, pos, 0, h.open_phase, h.open_phase, s.gain);
            write_zeros(h, pos, s.closed);
            period_advance(h);
            period_setup(h);
        }
        // Less than a period left: write what fits and owe the rest. Also
        // when whole periods filled the block exactly: the next period,
        // set up with this frame's settings, is then owed whole.
        const PeriodShape s = alternate(h);
        std::int32_t k = std::min(s.delay, n - pos);
        write_zeros(h, pos, k);
        h.owed_delay = s.delay - k;
        k = std::min(h.open_phase, n - pos);
        write_pulse(h, pos, 0, k, h.open_phase, s.gain);
        h.owed_open = h.open_phase - k;
        h.owed_open_length = h.open_phase;
        h.owed_open_gain = s.gain;
        k = std::min(s.closed, n - pos);
        write_zeros(h, pos, k);
        h.owed_closed = s.closed - k;
        period_advance(h);
    }
    noise_spans_pad(h);
    run_tilt(h, h.source + tilted, n - tilted);
}

}  // namespace lorvana
