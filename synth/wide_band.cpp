#include "synth/wide_band.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "synth/dot_product.h"
#include "synth/klatt_fixed.h"
#include "synth/klatt_synth.h"
#include "synth/klatt_tables.h"

namespace lorvana {
namespace {

// Collected samples are kept within +-2^27 (256 times full scale at the
// second synthesizer's 16-fold scale; no real signal comes near it), which
// keeps every 64-bit sum of the mix in range.
constexpr std::int32_t kCollectLimit = 1 << 27;

// Grows a buffer of 32-bit values to hold at least `need`, keeping its
// contents. False when memory runs out (the buffer stays as it was).
bool reserve(std::int32_t*& buffer, std::int32_t& capacity, std::int64_t need) {
    if (need <= capacity) return true;
    if (need > INT32_MAX / 4) return false;
    const std::int64_t grown =
        std::min<std::int64_t>(std::max<std::int64_t>(need, 2 * std::int64_t{capacity}), INT32_MAX / 4);
    void* p = std::realloc(buffer, sizeof(std::int32_t) * static_cast<std::size_t>(grown));
    if (p == nullptr) return false;
    buffer = static_cast<std::int32_t*>(p);
    capacity = static_cast<std::int32_t>(grown);
    return true;
}

}  // namespace

WideBandSynth* wide_create() {
    auto* w = static_cast<WideBandSynth*>(std::calloc(1, sizeof(WideBandSynth)));
    if (w == nullptr) return nullptr;
    w->synth = KlattNew(w);
    w->bw_table = static_cast<std::int16_t*>(std::malloc(sizeof(std::int16_t) * kBandwidthTableSize));
    w->freq_table =
        static_cast<std::int16_t*>(std::malloc(sizeof(std::int16_t) * kWideFrequencyTableSize));
    if (w->synth == nullptr || w->bw_table == nullptr || w->freq_table == nullptr ||
        !resonatorCoefficients(kWideRate, w->bw_table, w->freq_table, kWideFormantLimit) ||
        !resampler_init(w->upsampler, kWideMainRate, kWideRate, kResampleSinc)) {
        wide_destroy(w);
        return nullptr;
    }

    // The upsampler's impulse response at output offsets -L .. 0: an input
    // (i - L) / 2 input samples from an output. Its two phases each sum to
    // 2^30, so the whole symmetric kernel sums to 2^31.
    const std::int32_t l = 2 * resampler_half_width(w->upsampler);
    w->kernel_half = l;
    w->kernel = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t) * (l + 1)));
    w->history_capacity = 2 * l + 512;
    w->history = static_cast<std::int32_t*>(std::calloc(w->history_capacity, sizeof(std::int32_t)));
    if (w->kernel == nullptr || w->history == nullptr) {
        wide_destroy(w);
        return nullptr;
    }
    for (std::int32_t i = 0; i <= l; ++i) w->kernel[i] = resampler_coefficient(w->upsampler, i - l, 2);

    const WideBandSettings& s = wide_band_settings();
    w->top_gain = s.top_gain;
    w->voiced_gain = s.voiced_gain;
    w->edge = s.edge;
    return w;
}

int wide_configure(WideBandSynth* w, const KlattConstParams& block) {
    KlattSetTables(w->synth, w->bw_table, w->freq_table, kWideFrequencyTableSize);
    KlattConstParams wide = block;
    wide.rate = kWideRate;
    wide.cascade_count = 8;
    wide.delivery_mode = kKlattDeliverToSink;
    wide.sink = wide_collect;
    KlattSetConstParms(w->synth, wide);
    // Frames and flutter timed as at 11025 Hz, so each frame gives exactly
    // twice the main synthesizer's samples.
    KlattSetRateDivisor(w->synth, kWideMainRate);
    KlattSetNoiseLowpass(w->synth, kWideRate, w->edge);
    KlattSetUpperFormantLimit(w->synth, kWideFormantLimit);
    KlattSetVoicedGain(w->synth, w->voiced_gain);
    // Keep the 16-fold scale: the mix drops it after splitting the bands.
    KlattSetOutputShift(w->synth, 4);
    KlattSetExactResonators(w->synth, 1);
    return 1;
}

int wide_open(WideBandSynth* w) {
    if (w->synth->state == kKlattOpen) KlattClose(w->synth);
    return KlattOpen(w->synth);
}

void wide_close(WideBandSynth* w) { KlattClose(w->synth); }

void wide_set_gain(WideBandSynth* w, std::int32_t percent) { KlattSetGain(w->synth, percent); }

int wide_frame(WideBandSynth* w, const KlattFrame* frame) {
    w->collected_count = 0;
    w->read_pos = 0;
    KlattFrame wide = *frame;
    // Doubled in 64 bits and limited: bandwidths are limited to 4000 Hz
    // anyway, so any value beyond 32 bits acts as its true double.
    for (int b : {klatt_param::b6, klatt_param::b7, klatt_param::b8})
        wide[b] = clamp32(2 * std::int64_t{wide[b]});
    return KlattSynthFrame(w->synth, &wide);
}

int wide_collect(void* user, const KlattSampleBlock* block) {
    auto* w = static_cast<WideBandSynth*>(user);
    if (w->read_pos >= w->collected_count) {
        w->collected_count = 0;
        w->read_pos = 0;
    }
    if (block->count <= 0) return 1;
    if (!reserve(w->collected, w->collected_capacity,
                 std::int64_t{w->collected_count} + block->count))
        return 0;
    std::int32_t* to = w->collected + w->collected_count;
    for (std::int32_t i = 0; i < block->count; ++i)
        to[i] = std::clamp(block->samples[i], -kCollectLimit, kCollectLimit);
    w->collected_count += block->count;
    return 1;
}

// For output i, with s = history[i .. i + 2L] and k the kernel:
//   acc  = s[L] k[L] + sum_{j<L} (s[j] + s[2L-j]) k[j]       (low band, x 2^31)
//   high = nearest((s[L] 2^31 - acc) / 2^19)                 (Q16, 16-fold scale dropped)
//   y    = nearest((up[i] 2^32 + high top_gain) / 2^32)      (saturated)
WideBandBlock wide_mix(WideBandSynth* w, std::int32_t* block, std::int32_t n) {
    if (n < 1) return {block, 0};
    const std::int32_t l = w->kernel_half;
    const std::int64_t m = 2 * std::int64_t{n};
    if (!reserve(w->history, w->history_capacity, m + 2 * l) ||
        !reserve(w->output, w->output_capacity, m))
        return {nullptr, 0};

    std::int32_t* fresh = w->history + 2 * l;
    const std::int64_t k = std::min<std::int64_t>(w->collected_count - w->read_pos, m);
    if (k > 0) std::memcpy(fresh, w->collected + w->read_pos, sizeof(std::int32_t) * k);
    std::memset(fresh + k, 0, sizeof(std::int32_t) * (m - k));
    w->read_pos += static_cast<std::int32_t>(k);

    // Exactly m samples: each input gives two outputs and the position
    // returns to 0 after every block.
    const std::int32_t r = resampler_run(w->upsampler, block, n, w->output);
    const std::int32_t* kernel = w->kernel;
    for (std::int32_t i = 0; i < r; ++i) {
        const std::int32_t* s = w->history + i;
        // Exact in any order: the history holds collected samples within
        // +-2^27, so each pair sum fits 32 bits and no partial sum overflows.
        const std::int64_t acc = std::int64_t{s[l]} * kernel[l] + folded_dot_product(s, kernel, l);
        const std::int64_t high = nearest_shift(std::int64_t{s[l]} * (std::int64_t{1} << 31) - acc, 19);
        const std::int64_t v = std::int64_t{w->output[i]} * (std::int64_t{1} << 32) + high * w->top_gain;
        w->output[i] = clamp16(nearest_shift(v, 32));
    }
    std::memmove(w->history, w->history + m, sizeof(std::int32_t) * 2 * l);
    return {w->output, r};
}

std::int32_t wide_flush_size(const WideBandSynth* w) {
    return 2 * resampler_half_width(w->upsampler);
}

void wide_reset(WideBandSynth* w) {
    resampler_reset(w->upsampler);
    std::memset(w->history, 0, sizeof(std::int32_t) * w->history_capacity);
    w->collected_count = 0;
    w->read_pos = 0;
}

void wide_destroy(WideBandSynth* w) {
    if (w == nullptr) return;
    if (w->synth != nullptr) KlattDelete(w->synth);
    resampler_free(w->upsampler);
    std::free(w->bw_table);
    std::free(w->freq_table);
    std::free(w->collected);
    std::free(w->kernel);
    std::free(w->history);
    std::free(w->output);
    std::free(w);
}

}  // namespace lorvana
