#include "synth/klatt_lowpass.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "synth/klatt_fixed.h"

namespace lorvana {

void lowpass_design(KlattLowPass& lp, std::int32_t rate, std::int32_t corner,
                    std::int32_t gain_q16) {
    constexpr std::int64_t kOne = std::int64_t{1} << 30;
    // 1 / (2 Q) of the two sections of a 4th-order Butterworth: cos(pi/8), sin(pi/8).
    constexpr std::int64_t kDamping[2] = {992008095, 410903208};
    lp = KlattLowPass{};
    const SinCos w = fixed_sincos(corner, rate);  // w = 2 pi corner / rate
    for (int k = 0; k < 2; ++k) {
        const std::int64_t alpha = nearest_shift(std::int64_t{w.sin} * kDamping[k], 30);
        const std::int64_t a0 = kOne + alpha;
        // b0 = (1 - cos w) / 2 / a0, a1 = -2 cos w / a0, a2 = (1 - alpha) / a0, Q24
        lp.b0[k] = static_cast<std::int32_t>(nearest_div((kOne - w.cos) << 23, a0));
        lp.a1[k] = static_cast<std::int32_t>(nearest_div(-(std::int64_t{w.cos} << 25), a0));
        lp.a2[k] = static_cast<std::int32_t>(nearest_div((kOne - alpha) << 24, a0));
    }
    lp.b0[1] = static_cast<std::int32_t>(nearest_shift(std::int64_t{lp.b0[1]} * gain_q16, 16));
}

void lowpass_init(KlattLowPass& lp, std::int32_t rate, std::int32_t corner) {
    if (corner > 0 && std::int64_t{2} * corner < rate)
        lowpass_design(lp, rate, corner, 65536);
    else
        lp = KlattLowPass{};
}

void biquad_cascade(KlattLowPass& lp, int state_set, std::int16_t* buffer, int n) {
    if (lp.b0[0] == 0) return;
    auto& st = lp.state[state_set];
    for (int i = 0; i < n; ++i) {
        std::int64_t v = std::int64_t{buffer[i]} * 4096;  // x << 12
        for (int k = 0; k < 2; ++k) {
            // Transposed direct form II, b1 = 2 b0, b2 = b0.
            const std::int64_t p = lp.b0[k] * v;
            const std::int64_t y = nearest_shift(p, 24) + st[k][0];
            st[k][0] = static_cast<std::int32_t>(nearest_shift(2 * p - lp.a1[k] * y, 24) + st[k][1]);
            st[k][1] = static_cast<std::int32_t>(nearest_shift(p - lp.a2[k] * y, 24));
            v = y;
        }
        buffer[i] = static_cast<std::int16_t>(clamp16(v / 4096));  // truncating toward zero
    }
}

namespace {
// QLM_NOISE is read once per process: "flat" switches the colouring off for
// every synthesizer of the process.
bool noise_colouring_flat() {
    static std::once_flag once;
    static bool flat = false;
    std::call_once(once, [] {
        const char* v = std::getenv("QLM_NOISE");
        flat = v != nullptr && std::strcmp(v, "flat") == 0;
    });
    return flat;
}
}  // namespace

void noise_filter_init(KlattLowPass& lp, std::int32_t rate) {
    const bool flat = noise_colouring_flat();  // read at the first set-up, whatever the rate
    if (rate <= 11025 || flat) {
        lp = KlattLowPass{};
        return;
    }
    // sqrt(rate / 11025) in Q16 keeps the noise power of 11025 Hz.
    const auto gain = static_cast<std::int32_t>(
        isqrt64((static_cast<std::uint64_t>(rate) << 32) / 11025));
    lowpass_design(lp, rate, 5512, gain);
}

}  // namespace lorvana
