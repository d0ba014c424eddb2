// One frame of the synthesizer: set-up of every filter from the frame, then
// blocks of at most 200 samples through source, cascade, parallel branch and
// output.
//
//   V = tilt(pulses) + aspiration                      (source)
//   V = F1(F2(...Fn(TZ(TP(NZ(NP(V)))))))               (cascade, highest formant first)
//   V += bypass * N + sum_m (+-) Pm(N)                 (parallel, signs alternate)
//   out = V / 16, times the output gain
#include <algorithm>

#include "synth/klatt_fixed.h"
#include "synth/klatt_glottal.h"
#include "synth/klatt_ident.h"
#include "synth/klatt_noise.h"
#include "synth/klatt_resonator.h"
#include "synth/klatt_resonator_lanes.h"
#include "synth/klatt_synth.h"
#include "synth/klatt_tap.h"

namespace lorvana {

namespace {

namespace kp = klatt_param;

// Turns the frame's duration into a sample count. With time_scale 100, ui 10 and rate 11025 the
// product is 100 * 11025 * 10 / 100000 = 110. With a rate divisor the count is truncated at the
// divisor's rate first and then multiplied up: divisor 8000 at rate 16000 gives 80 * 2 = 160, a
// whole number of coarse samples.
std::int32_t samples_for_frame(const KlattHandle& h, std::int32_t ui) {
    const std::int64_t ts = h.constants.time_scale;
    const std::int64_t rate = h.constants.rate;
    const std::int64_t d = h.rate_divisor;
    const std::int64_t ns = d > 0 ? (ts * d * ui / 100000) * (rate / d) : ts * rate * ui / 100000;
    // A zero or negative duration gives 0, so the block loop does not run. The cap comes before
    // the narrowing cast.
    return ns > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(ns, INT32_MAX)) : 0;
}

// Limits f (also to the top of the frequency table) and bw and looks up the
// slot's table values.
void look_up(KlattHandle& h, int slot, std::int32_t f, std::int32_t bw, std::int32_t f_limit) {
    f = std::clamp(f, 10, std::min(f_limit, klatt_frequency_top(h)));
    bw = std::clamp(bw, 10, 4000);
    // The limited values are stored, not the requested ones. end_of_frame copies them to prev_f
    // and prev_bw, so two requests beyond the same limit count as no change and start no ramp.
    h.slot_f[slot] = f;
    h.slot_bw[slot] = bw;
    // Both tables begin at the value 10, hence the offset: f = 500 reads entry 490. The clamps
    // above keep the index from going negative.
    h.cos_value[slot] = h.freq_table[f - 10];
    h.radius_value[slot] = h.bw_table[bw - 10];
}

void pole_zero_setup(KlattHandle& h, const KlattFrame& fr, int pole, int zero, int fp, int bp,
                     int fz, int bz) {
    // The comparison uses the frame's raw values, before any limiting. A hold of 0 also makes
    // end_of_frame clear the filter's memory, so a pair that comes back later starts from rest.
    if (fr[fp] == fr[fz] && fr[bp] == fr[bz]) {
        // Pole and zero cancel: neither takes part.
        h.res[pole].hold = 0;
        h.res[zero].hold = 0;
        return;
    }
    h.res[pole].hold = h.voicing_hold;
    h.res[zero].hold = h.voicing_hold;
    look_up(h, pole, fr[fp], fr[bp], 5000);
    look_up(h, zero, fr[fz], fr[bz], 5000);
}

std::int32_t parallel_gain(const KlattHandle& h, std::int32_t amplitude, int m) {
    // Odd formants get +4 and even ones -4, which gives the alternating signs of the parallel sum.
    const std::int32_t sign = (m & 1) ? 4 : -4;
    return mul_q15(db_to_gain(level_sum(amplitude, h.af, h.common_db, h.frication_db)), sign);
}

// Order matters here: holds first, then table look-ups, then coefficients, because the later steps
// skip a slot by its hold and read the values that look_up stored. The antiresonators come after
// the coefficient loop, which fills the slots they are derived from.
void frame_setup(KlattHandle& h, const KlattFrame& fr) {
    const int n = h.cascade_count;
    h.av = fr[kp::av];
    h.ah = fr[kp::ah];
    h.af = fr[kp::af];
    // A running source restarts its hold at the full length. Once the source is 0 the hold is left
    // alone here and counted down block by block in cascade_block or parallel_block, which lets
    // the filters ring out.
    if (h.av != 0 || h.ah != 0) h.voicing_hold = kKlattHoldMs;
    if (h.af != 0) h.frication_hold = kKlattHoldMs;

    if (h.voicing_hold > 0) {
        pole_zero_setup(h, fr, klatt_slot::nasal_pole, klatt_slot::nasal_zero, kp::fnp, kp::bnp,
                        kp::fnz, kp::bnz);
        pole_zero_setup(h, fr, klatt_slot::tracheal_pole, klatt_slot::tracheal_zero, kp::ftp,
                        kp::btp, kp::ftz, kp::btz);
    }
    for (int m = 1; m <= n; ++m) {
        const int cs = klatt_slot::cascade(m);
        // Formants 6 and up may use the handle's own limit when one is set; the lower ones stay at
        // 5000.
        const std::int32_t limit = (m >= 6 && h.upper_limit > 0) ? h.upper_limit : 5000;
        h.res[cs].hold = h.voicing_hold;
        // This runs even without voicing, because the parallel formant below copies its frequency
        // and cosine from the cascade slot.
        look_up(h, cs, fr[kp::formant_f(m)], fr[kp::formant_b(m)], limit);
        const int ps = klatt_slot::parallel(m);
        if (h.frication_hold > 0) {
            // A formant with amplitude 0 keeps what is left of its earlier hold instead of a fresh
            // one, so it fades out while the others go on.
            if (fr[kp::parallel_a(m)] != 0) h.res[ps].hold = h.frication_hold;
            const std::int32_t bw = std::clamp(fr[kp::parallel_b(m)], 10, 4000);
            // The parallel formant shares the cascade's frequency but has a bandwidth of its own,
            // so just the radius needs a new look-up.
            h.slot_f[ps] = h.slot_f[cs];
            h.slot_bw[ps] = bw;
            h.cos_value[ps] = h.cos_value[cs];
            h.radius_value[ps] = h.bw_table[bw - 10];
        } else {
            h.res[ps].hold = 0;
        }
    }
    // Cascade coefficients, ramped from the previous frame's after a change.
    for (int s = 1; s <= n + 4; ++s) {
        KlattResonator& r = h.res[s];
        if (r.hold == 0) continue;
        set_resonator(r, h.radius_value[s], h.cos_value[s]);
        // prev_f is 0 when the filter was idle in the previous frame, since look_up gives at least
        // 10. Such a filter has no old coefficients to ramp from and takes the new ones at once.
        if (r.prev_f != 0 && (h.slot_f[s] != r.prev_f || h.slot_bw[s] != r.prev_bw))
            resonator_fill_ramp(r);
        else
            r.ramp_count = 0;
    }
    if (fr[kp::ab] != 0)
        h.bypass_gain = mul_q15(db_to_gain(level_sum(fr[kp::ab], h.af, h.common_db, h.frication_db)), -4);
    // Parallel coefficients: A carries the formant's level and alternating sign.
    for (int m = 1; m <= n; ++m) {
        KlattResonator& r = h.res[klatt_slot::parallel(m)];
        if (r.hold == 0) continue;
        const std::int32_t rad = h.radius_value[klatt_slot::parallel(m)];
        const std::int32_t cv = h.cos_value[klatt_slot::parallel(m)];
        // The low bits are cleared so that the shifts in a16 below divide exactly: c by 4 and b by
        // 2.
        const std::int32_t c = ((-rad * rad) >> 15) & ~3;  // -r^2
        const std::int32_t b = ((cv * rad) >> 15) & ~1;    // r cos(theta)
        const std::int32_t amp = fr[kp::parallel_a(m)];
        std::int32_t a = 0;
        if (amp != 0) {
            // A quarter of 1 - 2 r cos(theta) + r^2, with 8192 standing for 1/4 in Q15; a_scale =
            // 2 restores the factor of 4. With rad = cv = 16384 (0.5), c = -8192 and b = 8192, so
            // a16 = 8192 - 4096 + 2048 = 6144. Four times that is 24576, or 0.75 = 1 - 0.5 + 0.25.
            const std::int32_t a16 = 8192 - (b >> 1) - (c >> 2);
            a = static_cast<std::int32_t>((std::int64_t{a16} * parallel_gain(h, amp, m)) >> 15);
        }
        // With amplitude 0, A is 0 while B and C are still set, so the filter accepts no new noise
        // but can decay at the right pitch and bandwidth.
        r.a = static_cast<std::int16_t>(a);
        r.b = static_cast<std::int16_t>(b);
        r.c = static_cast<std::int16_t>(c);
        r.a_scale = 2;
        r.b_scale = 1;
        r.valid = 1;
        r.ramp_count = 0;
    }
    if (h.voicing_hold > 0) {
        if (h.res[klatt_slot::nasal_zero].hold != 0)
            antiresonator_coeffs(h.res[klatt_slot::nasal_zero], h.anti[0]);
        if (h.res[klatt_slot::tracheal_zero].hold != 0)
            antiresonator_coeffs(h.res[klatt_slot::tracheal_zero], h.anti[1]);
    }
    // An f0 of 0 makes glottal_fill_block write silence instead of pulses. The limits on di and oq
    // keep 100 - di and 100 - oq from going negative in the source code.
    h.f0 = std::max(fr[kp::f0], 0);
    h.di = std::clamp(fr[kp::di], 0, 100);
    h.oq = std::clamp(fr[kp::oq], 0, 100);
}

void run_resonator(KlattHandle& h, KlattResonator& r, std::int32_t* buffer, int n) {
    if (h.exact_resonators)
        resonator_run_exact(r, buffer, n);
    else
        resonator_run(r, buffer, n);
}

void cascade_block(KlattHandle& h, std::int32_t aspiration_gain, int cnt) {
    std::int32_t* v = h.source;
    if (h.ah != 0) {
        klatt_block_noise(h, h.aspiration_seed, 0, cnt);
        // Aspiration joins after glottal_fill_block has run the tilt, so the tilt does not dull
        // it, but the whole cascade shapes it.
        for (int i = 0; i < cnt; ++i) v[i] = clamp32(std::int64_t{v[i]} + mul_q15_noise(h.noise[i], aspiration_gain));
    }
    run_resonator(h, h.res[klatt_slot::nasal_pole], v, cnt);
    antiresonator_run(h.res[klatt_slot::nasal_zero], h.anti[0], v, cnt);
    run_resonator(h, h.res[klatt_slot::tracheal_pole], v, cnt);
    antiresonator_run(h.res[klatt_slot::tracheal_zero], h.anti[1], v, cnt);
    if (h.exact_resonators) {
        for (int m = h.cascade_count; m >= 1; --m) resonator_run_exact(h.res[klatt_slot::cascade(m)], v, cnt);
    } else {
        KlattResonator* chain[kResonatorChainMax];
        int count = 0;
        // The chain array bounds the count. With five formants it holds F5, F4, F3, F2, F1, the
        // same order as the exact path.
        for (int m = std::min(h.cascade_count, kResonatorChainMax); m >= 1; --m)
            chain[count++] = &h.res[klatt_slot::cascade(m)];
        resonator_run_chain(chain, count, v, cnt);
    }
    // The gain is a fraction of 65536, so 65536 leaves the level as it is. A gain of 0 skips the
    // scaling and does not mute. Parallel noise is added later and is not affected.
    if (h.voiced_gain > 0)
        for (int i = 0; i < cnt; ++i)
            v[i] = clamp32(nearest_shift(std::int64_t{v[i]} * h.voiced_gain, 16));
    // This lowers the handle's hold; the resonators' own copies are refreshed from it in the next
    // frame_setup.
    if (h.av == 0 && h.ah == 0) h.voicing_hold = std::max(0, h.voicing_hold - h.block_ms);
}

void parallel_block(KlattHandle& h, const KlattFrame& fr, int cnt) {
    std::int32_t* v = h.source;
    std::int32_t* noise = h.frication;
    if (h.af != 0) {
        klatt_block_noise(h, h.frication_seed, 1, cnt);
        // Raised by 16 to match the scale of V, which output_block normally divides by 16.
        for (int i = 0; i < cnt; ++i) noise[i] = h.noise[i] * 16;
        if (fr[kp::ab] != 0)
            for (int i = 0; i < cnt; ++i) v[i] = clamp32(std::int64_t{v[i]} + mul_q15_noise(h.noise[i], h.bypass_gain));
    }
    if (h.exact_resonators) {
        for (int m = 1; m <= h.cascade_count; ++m) {
            KlattResonator& r = h.res[klatt_slot::parallel(m)];
            if (r.hold == 0) continue;
            const std::int32_t amp = fr[kp::parallel_a(m)];
            if (h.af == 0 || amp == 0) {
                resonator_ring(r, h.parallel, cnt);  // rings out what it had
                // A formant that rings because frication stopped, with its amplitude still set, is
                // not counted down here. The handle's frication_hold runs down instead, and
                // frame_setup clears the formant once that reaches 0.
                if (amp == 0) r.hold = std::max(0, r.hold - h.block_ms);
            } else {
                // The resonator works in place, so every sounding formant needs a fresh copy of
                // the noise.
                std::copy(noise, noise + cnt, h.parallel);
                resonator_run_exact(r, h.parallel, cnt);
            }
            for (int i = 0; i < cnt; ++i) v[i] = clamp32(std::int64_t{v[i]} + h.parallel[i]);
        }
    } else {
        KlattResonator* set[kResonatorChainMax];
        bool ringing[kResonatorChainMax];
        int count = 0;
        for (int m = 1; m <= std::min(h.cascade_count, kResonatorChainMax); ++m) {
            KlattResonator& r = h.res[klatt_slot::parallel(m)];
            if (r.hold == 0) continue;
            const std::int32_t amp = fr[kp::parallel_a(m)];
            set[count] = &r;
            ringing[count++] = h.af == 0 || amp == 0;  // rings out what it had
        }
        resonators_add_parallel(set, ringing, count, noise, v, h.parallel, cnt);
        // Holds are lowered after the joint run, under the same condition as in the exact path, so
        // both paths let a formant ring equally long.
        for (int m = 1; m <= std::min(h.cascade_count, kResonatorChainMax); ++m) {
            KlattResonator& r = h.res[klatt_slot::parallel(m)];
            if (r.hold != 0 && fr[kp::parallel_a(m)] == 0) r.hold = std::max(0, r.hold - h.block_ms);
        }
    }
    if (h.af == 0) h.frication_hold = std::max(0, h.frication_hold - h.block_ms);
}

// The output gain applies to the 32-bit sample, which stays 32-bit (limited
// rather than wrapped): the sample sink saturates it to 16 bits once, after
// the wide band has been mixed in, so that loud passages do not click. The
// peak is taken before the gain. The passes have no branch on a sample's
// sign or size, which speech makes unpredictable.
void output_block(KlattHandle& h, int cnt) {
    // With output_shift 4 the samples keep their 16-fold scale; otherwise they are brought down
    // here.
    const int shift = h.output_shift == 4 ? 0 : 4;
    const std::int32_t gain = h.output_enable ? h.output_gain : 100;
    std::int32_t peak = h.peak;
    for (int i = 0; i < cnt; ++i) {
        const std::int32_t s = h.source[i] >> shift;
        // |s|, with -2^31 taken as 2^31 - 1.
        const std::uint32_t mag = s < 0 ? 0u - static_cast<std::uint32_t>(s) : static_cast<std::uint32_t>(s);
        peak = std::max(peak, static_cast<std::int32_t>(std::min<std::uint32_t>(mag, INT32_MAX)));
        h.out[i] = s;
    }
    h.peak = peak;
    if (gain != 100)
        for (int i = 0; i < cnt; ++i) h.out[i] = clamp32(std::int64_t{h.out[i]} * gain / 100);
    // The block points into h.out, which the next block overwrites, so a sink that needs the
    // samples later must copy them. Without delivery the peak and h.out are still updated.
    if (h.output_enable && h.constants.delivery_mode == kKlattDeliverToSink && h.constants.sink != nullptr) {
        const KlattSampleBlock block{cnt, h.out};
        h.constants.sink(h.user, &block);
    }
}

void end_of_frame(KlattHandle& h) {
    // Slot 0 takes part only if glottal_source_update ran in this frame and set tilt_set.
    // Otherwise its previous values stay for a later frame.
    for (int s = h.tilt_set ? 0 : 1; s < kKlattSlots; ++s) {
        KlattResonator& r = h.res[s];
        if (r.hold != 0) {
            r.prev_a = r.a;
            r.prev_b = r.b;
            r.prev_c = r.c;
            r.prev_a_scale = r.a_scale;
            r.prev_b_scale = r.b_scale;
            r.prev_valid = r.valid;
            r.prev_f = h.slot_f[s];
            r.prev_bw = h.slot_bw[s];
            ++r.frames_active;
        } else {
            r.prev_a = r.prev_b = r.prev_c = 0;
            r.prev_a_scale = r.prev_b_scale = 0;
            r.prev_valid = 1;
            // Clearing the memory keeps an old tail from sounding when the filter is used again,
            // and prev_f = 0 tells frame_setup not to ramp.
            r.y1 = r.y2 = 0;
            r.prev_f = r.prev_bw = 0;
            r.frames_active = 0;
        }
    }
}

}  // namespace

// Returns 0 for a bad handle or a null frame before changing anything, and 1 otherwise, even when
// no samples come out because the rate or a table is absent.
int KlattSynthFrame(KlattHandle* hp, const KlattFrame* frame) {
    if (!klatt_handle_ok(hp) || frame == nullptr) return 0;
    klatt_tap(*frame);
    KlattHandle& h = *hp;
    const KlattFrame& fr = *frame;
    ++h.frame_count;
    h.tilt_set = 0;
    // Without a rate or coefficient tables nothing can be synthesized.
    const std::int32_t rate = h.constants.rate;
    const std::int32_t ns = (rate > 0 && h.bw_table && h.freq_table) ? samples_for_frame(h, fr[kp::ui]) : 0;
    if (rate > 0 && h.bw_table && h.freq_table) frame_setup(h, fr);

    h.block_size = std::min(ns, kKlattBlockMax);
    // Must follow frame_setup, which stores this frame's ah in the handle.
    const std::int32_t aspiration_gain =
        h.ah != 0 ? mul_q15(db_to_gain(level_sum(h.ah, h.aspiration_db, h.common_db)), 12800) : 0;
    // Lives across the blocks so that flutter, gains and tilt are worked out once, at the first
    // period beginning in this frame; a period owed from earlier finishes with its old shape.
    bool source_updated = false;
    for (std::int32_t left = ns; left > 0;) {
        // A frame of 441 samples with blocks of 200 runs as 200, 200 and 41.
        const int cnt = std::min(left, h.block_size);
        left -= cnt;
        // Whole milliseconds, but never 0: the rules' 1 ms frames give blocks
        // of 11 samples at 11025 Hz (0.998 ms), and truncated to 0 they left
        // every hold where it was, so the filters rang on through each pause
        // instead of falling silent 20 ms after their source stopped.
        h.block_ms = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::int64_t{cnt} * 1000 / rate));
        // A period cut off by an earlier block must still be finished, even if both holds have run
        // out.
        const bool owed = h.owed_delay > 0 || h.owed_open > 0 || h.owed_closed > 0;
        if (h.voicing_hold <= 0 && h.frication_hold <= 0 && !owed) {
            std::fill(h.source, h.source + cnt, 0);  // silence
            // Silence is delivered too, so the frame keeps its full length at the sink.
            output_block(h, cnt);
            continue;
        }
        glottal_fill_block(h, fr, cnt, source_updated);
        if (h.constants.source_only == 0) {
            // The cascade goes first because both branches share h.source: frication added earlier
            // would be filtered by the cascade as well.
            if (h.voicing_hold > 0) cascade_block(h, aspiration_gain, cnt);
            if (h.frication_hold > 0) parallel_block(h, fr, cnt);
        }
        output_block(h, cnt);
    }
    // Advanced after the last block, so flutter_sum sees the time at which the frame started.
    h.samples_since_open += ns;
    end_of_frame(h);
    return 1;
}

}  // namespace lorvana
