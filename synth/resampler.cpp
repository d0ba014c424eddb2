/*
 * Converts a stream of integer samples to another rate block by block, so that the output does not
 * depend on how the stream was cut. Set-up stores the rates and, for the sinc, has the coefficient
 * rows built. The run step then walks the output instants inside the block, weighs the inputs
 * around each, carries the overshoot in position and keeps the newest inputs in history. The
 * buffered form wraps this with an output buffer that grows on demand. The input rate has to be
 * stored before the output rate is given, because that second call does the set-up.
 */
#include "synth/resampler.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "synth/dot_product.h"
#include "synth/klatt_fixed.h"
#include "synth/resampler_sinc_table.h"

namespace lorvana {

static_assert(std::is_trivially_copyable_v<Resampler>);

namespace {

// The interpolators read their inputs limited to +-2^24, 512 times the
// 16-bit scale: no real signal comes near it, and it keeps their 64-bit
// intermediates in range whatever a caller hands in.
constexpr std::int32_t kInterpolationLimit = 1 << 24;

// x[j] of the current block, or of the history for j < 0 (x[-1] newest).
struct Inputs {
    const std::int32_t* block;
    const std::int32_t* history;

    // j may go down to -kResamplerHistory: j = -1 reads history[511], j = -3 reads history[509].
    std::int32_t operator[](std::int64_t j) const {
        return j >= 0 ? block[j] : history[kResamplerHistory + j];
    }
    std::int64_t limited(std::int64_t j) const {
        return std::clamp<std::int64_t>((*this)[j], -kInterpolationLimit, kInterpolationLimit);
    }
};

// y = x[i-1] + (x[i] - x[i-1]) f / out
std::int64_t linear_sample(const Inputs& x, std::int64_t i, std::int64_t f, std::int64_t out) {
    // The result lags by one input, so x[i] is the newest sample needed and no look-ahead is
    // required. Going from rate 1 to 2, f = 0 gives x[i-1] and f = 1 gives the mean of x[i-1] and
    // x[i].
    const std::int64_t a = x.limited(i - 1);
    const std::int64_t b = x.limited(i);
    return nearest_div(a * out + f * (b - a), out);
}

// Catmull-Rom between x1 and x2 at t in Q16:
//   y = x1 + t/2 (x2 - x0) + t^2/2 A + t^3/2 B
//   A = 2 x0 - 5 x1 + 4 x2 - x3,  B = 3 x1 - 3 x2 + x3 - x0
std::int64_t cubic_sample(const Inputs& x, std::int64_t i, std::int64_t f, std::int64_t out) {
    const std::int64_t t = nearest_div(f * 65536, out);
    const std::int64_t x0 = x.limited(i - 3);
    const std::int64_t x1 = x.limited(i - 2);
    const std::int64_t x2 = x.limited(i - 1);
    const std::int64_t x3 = x.limited(i);
    const std::int64_t a = 2 * x0 - 5 * x1 + 4 * x2 - x3;
    const std::int64_t b = 3 * x1 - 3 * x2 + x3 - x0;
    // p1 and p2 carry a factor of 2^16, and the halves of the formula are left to the final shift
    // by 17. At t = 0 the result is x1; at t = 65536 p2 becomes (x2 - x1) 2^17 and the result is
    // x2, so neighbouring segments meet.
    const std::int64_t p1 = nearest_shift((a * 65536 + b * t) * t, 16);
    const std::int64_t p2 = nearest_shift(((x2 - x0) * 65536 + p1) * t, 16);
    return nearest_shift(x1 * (std::int64_t{1} << 17) + p2, 17);
}

// Runs the sinc rows over the inputs. Each product is below 2^61 and a row's
// magnitudes sum to well under 4.0, so no 64-bit partial sum can overflow
// and the vectorised dot product gives the plain loop's sum exactly.
std::int32_t run_sinc(ResamplerCore& core, const std::int32_t* block, std::int32_t n, std::int64_t end,
                      std::int64_t* position, std::int32_t* out) {
    const std::int64_t in_rate = core.in_rate;
    const std::int64_t out_rate = core.out_rate;
    const int taps = 2 * core.half_width;
    const std::int64_t g = core.exact_phases;
    const std::int64_t phases = core.phases;
    // The outputs whose window reaches back into the history read one
    // contiguous copy of the history's last taps - 1 inputs and the block's
    // first ones; the others read the block itself.
    const int back = taps - 1;
    // Set-up limits taps to kResamplerHistory, so two runs of at most taps - 1 samples fit.
    std::int32_t joined[2 * kResamplerHistory];
    std::memcpy(joined, core.history + (kResamplerHistory - back), sizeof(std::int32_t) * back);
    std::memcpy(joined + back, block, sizeof(std::int32_t) * std::min(n, back));
    std::int64_t pos = *position;
    std::int32_t count = 0;
    while (pos < end) {
        const std::int64_t i = pos / out_rate;
        const std::int64_t f = pos % out_rate;
        // With exact phases f is a multiple of g, since position starts at 0 and moves by in_rate.
        // For 44100 to 48000, g = 300 and there are 160 rows; the second output has f = 44100 and
        // takes row 147. With quantised phases an f close to out_rate would round up to row number
        // phases, hence the cap at the last row.
        const std::int64_t p =
            g != 0 ? f / g : std::min(nearest_div(f * phases, out_rate), phases - 1);
        const std::int32_t* row = core.table + p * taps;
        const std::int64_t first = i - taps + 1;
        // first = -1 maps to joined[back - 1], the newest history input. A window that starts
        // below 0 ends before block[back], so the copied part of the block covers it.
        const std::int32_t* window = first < 0 ? joined + (first + back) : block + first;
        out[count++] = clamp16(nearest_shift(dot_product(row, window, taps), 30));
        pos += in_rate;
    }
    *position = pos;
    return count;
}

void keep_history(ResamplerCore& core, const std::int32_t* in, std::int32_t n) {
    if (n >= kResamplerHistory) {
        std::memcpy(core.history, in + (n - kResamplerHistory), sizeof core.history);
        return;
    }
    // The kept part overlaps its new place when n is below half the history, which memmove allows
    // and memcpy does not.
    std::memmove(core.history, core.history + n,
                 sizeof(std::int32_t) * (kResamplerHistory - n));
    std::memcpy(core.history + (kResamplerHistory - n), in, sizeof(std::int32_t) * n);
}

}  // namespace

// Overwrites the table and buffer pointers without freeing them, so r must not own any at this
// point.
void resampler_construct(Resampler& r) {
    r = Resampler{};
    resampler_init(r.core, 1, 1, resampler_settings().upsample_method);
}

int resampler_init(ResamplerCore& core, std::int32_t in_rate, std::int32_t out_rate,
                   std::int32_t method) {
    const ResamplerSettings& s = resampler_settings();
    return resampler_init(core, in_rate, out_rate, method, s.sinc_taps, s.sinc_cutoff);
}

int resampler_init(ResamplerCore& core, std::int32_t in_rate, std::int32_t out_rate,
                   std::int32_t method, std::int32_t taps, std::int32_t cutoff) {
    core = ResamplerCore{};
    // The rates and method are stored before the checks, so they remain after a failure. A sinc
    // core with valid rates but no rows then converts as hold in resampler_run.
    core.in_rate = in_rate;
    core.out_rate = out_rate;
    core.method = method;
    if (in_rate < 1 || out_rate < 1) return 0;
    if (method != kResampleSinc) return 1;
    if (taps < 8 || taps > 256) return 0;
    const std::int64_t h = taps / 2;
    // Downsampling widens the prototype to the lower rate's taps.
    const std::int64_t hw =
        in_rate > out_rate ? (h * in_rate + out_rate - 1) / out_rate : h;
    // An output needs 2 hw inputs. With 192 taps, 48000 to 44100 gives hw = ceil(96 x 48000 /
    // 44100) = 105, thus 210 inputs; 256 taps at a factor of 2 need exactly 512, the whole
    // history.
    if (2 * hw > kResamplerHistory) return 0;
    core.half_taps = static_cast<std::int32_t>(h);
    core.half_width = static_cast<std::int32_t>(hw);
    return build_sinc_rows(core, cutoff);
}

int resampler_set_in_rate(Resampler& r, const AudioFormat& format) {
    // Rows already built still belong to the old rate until resampler_set_rates runs.
    r.core.in_rate = format.rate;
    return 0;
}

int resampler_set_rates(Resampler& r, const AudioFormat& output_format) {
    const std::int32_t in_rate = r.core.in_rate;
    const std::int32_t out_rate = output_format.rate;
    // This also turns away an output rate of zero or less. It comes before the rows are freed, so
    // a refused rate leaves the converter as it was.
    if (in_rate <= 0 || std::int64_t{in_rate} > 2 * std::int64_t{out_rate}) return -1;
    // resampler_init clears the table pointer, so the old rows must be freed first.
    resampler_free(r.core);
    const std::int32_t method =
        in_rate > out_rate ? kResampleSinc : resampler_settings().upsample_method;
    return resampler_init(r.core, in_rate, out_rate, method) ? 0 : -1;
}

std::int64_t resampler_output_count(const ResamplerCore& core, std::int32_t n) {
    if (n < 1 || core.in_rate < 1) return 0;
    // For rates 2 to 3 and n = 3 from position 0, the span is 9 and the count 5 (places 0, 2, 4,
    // 6, 8). Position is then 1, and the next 3 inputs give 4.
    const std::int64_t span = std::int64_t{core.out_rate} * n - core.position;
    return span > 0 ? (span + core.in_rate - 1) / core.in_rate : 0;
}

std::int32_t resampler_run(ResamplerCore& core, const std::int32_t* in, std::int32_t n,
                           std::int32_t* out) {
    if (n < 1 || core.in_rate < 1 || core.out_rate < 1) return 0;
    const Inputs x{in, core.history};
    const std::int64_t in_rate = core.in_rate;
    const std::int64_t out_rate = core.out_rate;
    const std::int64_t end = std::int64_t{n} * out_rate;
    std::int64_t pos = core.position;
    std::int32_t count = 0;

    if (core.method == kResampleSinc && core.table != nullptr) {
        count = run_sinc(core, in, n, end, &pos, out);
    } else {
        // Local to the call because all outputs of one input fall in the same block: the block
        // ends on a whole input.
        std::int64_t last_index = -1;  // zeros: the input of the previous output
        for (; pos < end; pos += in_rate) {
            const std::int64_t i = pos / out_rate;
            const std::int64_t f = pos % out_rate;
            std::int64_t y;
            switch (core.method) {
            case kResampleZeros:
                y = i != last_index ? x[i] : 0;
                last_index = i;
                break;
            case kResampleLinear:
                y = linear_sample(x, i, f, out_rate);
                break;
            case kResampleCubic:
                y = cubic_sample(x, i, f, out_rate);
                break;
            // Hold, also reached by a sinc core that has no rows.
            default:
                y = x[i];
                break;
            }
            out[count++] = clamp16(y);
        }
    }
    // What remains is the place of the next output counted from the next block's start.
    core.position = static_cast<std::int32_t>(pos - end);
    // Must follow the conversion, which still reads the old history. It reads the input again, so
    // out must not overlap in.
    keep_history(core, in, n);
    return count;
}

int resampler_process(Resampler& r, const void* input, std::int32_t byte_count,
                      ResamplerResult* result) {
    // Bytes beyond the last whole sample are not converted.
    const std::int32_t n = input != nullptr && byte_count > 0 ? byte_count / 4 : 0;
    if (n < 1 || r.core.in_rate == r.core.out_rate) {
        r.result = {input, byte_count};
        if (result != nullptr) *result = r.result;
        return 0;
    }
    const std::int64_t needed = resampler_output_count(r.core, n);
    // Keeps the byte count, four per sample, within 32 bits.
    if (needed > INT32_MAX / 4) return -1;
    if (needed > r.out_capacity) {
        const std::int64_t grown = std::min<std::int64_t>(
            std::max<std::int64_t>(needed, 2 * std::int64_t{r.out_capacity}), INT32_MAX / 4);
        void* p = std::realloc(r.out, sizeof(std::int32_t) * static_cast<std::size_t>(grown));
        // The old buffer is still owned by r, and neither position nor history has moved.
        if (p == nullptr) return -1;
        r.out = static_cast<std::int32_t*>(p);
        r.out_capacity = static_cast<std::int32_t>(grown);
    }
    const std::int32_t count =
        resampler_run(r.core, static_cast<const std::int32_t*>(input), n, r.out);
    r.result = {r.out, count * 4};
    if (result != nullptr) *result = r.result;
    return 0;
}

void resampler_release(Resampler&) {}

std::int32_t resampler_latency(const Resampler& r) {
    if (r.core.in_rate == r.core.out_rate) return 0;
    switch (r.core.method) {
    case kResampleCubic: return 4;
    case kResampleSinc: return 2 * r.core.half_width;
    case kResampleLinear: return 2;
    default: return 0;
    }
}

std::int32_t resampler_half_width(const ResamplerCore& core) {
    switch (core.method) {
    case kResampleCubic: return 2;
    case kResampleSinc: return core.half_width;
    case kResampleLinear: return 1;
    default: return 0;
    }
}

std::int32_t resampler_coefficient(const ResamplerCore& core, std::int32_t offset,
                                   std::int32_t step) {
    if (core.table == nullptr || step < 1 || core.exact_phases == 0) return 0;
    const std::int64_t top = std::max(core.in_rate, core.out_rate);
    const std::int64_t out_rate = core.out_rate;
    const std::int64_t scaled = top * offset;
    if (scaled % step != 0) return 0;
    const std::int64_t x = scaled / step;  // the offset in 1/top input samples
    // The remainder of a negative number is negative in C++, so out_rate is added to bring r into
    // 0 .. out_rate - 1.
    const std::int64_t r = ((-x) % out_rate + out_rate) % out_rate;
    if (r % core.exact_phases != 0) return 0;
    const std::int64_t p = r / core.exact_phases;
    const std::int64_t taps = 2 * std::int64_t{core.half_width};
    // r + x is a multiple of out_rate, so the division is exact. For rates 1 to 2 with offset 1
    // and step 2, x = 1 and r = 1, which selects row 1, tap hw: the input half a sample after the
    // output.
    const std::int64_t k = (r + x) / out_rate + core.half_width - 1;
    if (k < 0 || k >= taps) return 0;
    return core.table[p * taps + k];
}

void resampler_reset(ResamplerCore& core) {
    // Both go together: old inputs left in the history would leak into the first outputs of the
    // next stream.
    core.position = 0;
    std::memset(core.history, 0, sizeof core.history);
}

void resampler_reset(Resampler& r) { resampler_reset(r.core); }

void resampler_free(Resampler& r) {
    resampler_free(r.core);
    std::free(r.out);
    // Null with capacity 0 lets resampler_process allocate afresh. Results handed out earlier from
    // this buffer end here.
    r.out = nullptr;
    r.out_capacity = 0;
}

void resampler_free(ResamplerCore& core) {
    std::free(core.table);
    // Makes a second call harmless.
    core.table = nullptr;
}

}  // namespace lorvana
