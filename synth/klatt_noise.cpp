#include "synth/klatt_noise.h"

#include "synth/klatt_fixed.h"
#include "synth/klatt_lowpass.h"

namespace lorvana {

void noise_spans_clear(KlattHandle& h) { h.span_count = 0; }

void noise_spans_add(KlattHandle& h, bool open, std::int32_t n) {
    if (n <= 0) return;  // an empty stretch changes nothing in the walk
    const int kind = open ? 1 : 0;
    // Extend with zero entries until the last one is of the wanted kind.
    while (h.span_count == 0 || (h.span_count - 1) % 2 != kind) {
        if (h.span_count >= kKlattMaxSpans) return;  // cannot happen: a block has at most 200 samples
        h.spans[h.span_count++] = 0;
    }
    h.spans[h.span_count - 1] += n;
}

void noise_spans_pad(KlattHandle& h) {
    for (int i = 0; i < 2 && h.span_count < kKlattMaxSpans; ++i) h.spans[h.span_count++] = 0;
}

void klatt_block_noise(KlattHandle& h, std::uint32_t& seed, int state_set, int n) {
    seed = lcg_noise(h.noise, n, seed);
    biquad_cascade(h.noise_filter, state_set, h.noise, n);
    if (h.av == 0) return;
    // Walk the spans in pairs (quiet, open) and halve the quiet stretches.
    int pos = 0;
    for (int k = 0; k < h.span_count && pos < n; k += 2) {
        const int end = pos + h.spans[k] < n ? pos + h.spans[k] : n;
        for (int i = pos; i < end; ++i) h.noise[i] = static_cast<std::int16_t>(h.noise[i] >> 1);
        pos = end + (k + 1 < h.span_count ? h.spans[k + 1] : 0);
    }
}

}  // namespace lorvana
