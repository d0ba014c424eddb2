/*
 * Carries synthesized sample blocks to the client and controls the life of the synthesizers behind
 * them. Frames enter through synthesize_frame; the synthesizer answers with blocks that come back
 * through output_sink_for_synth, where the optional wide band, the clamp and the index marks are
 * applied in that order. All functions find their state through the context's output record, and
 * most of them accept a context without one.
 */
#include "synth/output_sink.h"

#include <vector>

#include "rules/runtime/logical_files/logical_file_table.h"
#include "synth/klatt_fixed.h"
#include "synth/klatt_synth.h"
#include "synth/wide_band.h"

namespace lorvana {
int output_sink(RuleContext* ctx, const KlattSampleBlock* block) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr || r->control == nullptr) return 0;
    OutputControl* c = r->control;
    std::int32_t* samples = block->samples;
    std::int32_t count = block->count;
    if (r->extension != nullptr) {
        // The wide band may answer another buffer and another count, so everything below must use
        // the replaced pair and not the block's own fields.
        const WideBandBlock mixed = wide_mix(r->extension, samples, count);
        if (mixed.samples == nullptr && count > 0) return 0;
        samples = mixed.samples;
        count = mixed.count;
    }
    // Clamping happens in place and after the mix, because the sum of both bands can leave the
    // 16-bit range even when each band fits.
    for (std::int32_t i = 0; i < count; ++i) samples[i] = clamp16(samples[i]);
    std::int32_t d = 0;
    while (d < count) {
        const auto left = static_cast<std::uint32_t>(count - d);
        // n can be 0 for a mark that is due at once; d then stays where it is and the queue is
        // asked again after the mark has fired.
        const std::uint32_t n = c->marks.isEmpty() ? left : c->marks.consume(left);
        if (c->sample_callback != nullptr)
            c->sample_callback(static_cast<std::int32_t>(n), samples + d, c->sample_user);
        if (!output_fire_due_marks(c)) return 0;
        d += static_cast<std::int32_t>(n);
    }
    return 1;
}

int output_sink_for_synth(void* ctx, const KlattSampleBlock* block) {
    return output_sink(static_cast<RuleContext*>(ctx), block);
}

int synthesize_frame(RuleContext* ctx, const KlattFrame* frame) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr) return 0;
    // A failing extension stops the frame before the main synthesizer gets it.
    if (r->extension != nullptr && !wide_frame(r->extension, frame)) return 0;
    return KlattSynthFrame(r->synthesizer, frame);
}

int output_wide_flush(RuleContext* ctx) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr || r->extension == nullptr) return 1;
    const std::int32_t n = wide_flush_size(r->extension);
    std::vector<std::int32_t> zeros;
    try {
        zeros.assign(static_cast<std::size_t>(n), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    const KlattSampleBlock block{n, zeros.data()};
    const int result = output_sink(ctx, &block);
    // The reset runs whether or not the sink succeeded, so no old tail reaches the next speech.
    wide_reset(r->extension);
    return result;
}

void output_wide_reset(RuleContext* ctx) {
    OutputRecord* r = output_of(ctx);
    if (r != nullptr && r->extension != nullptr) wide_reset(r->extension);
}

void output_close(RuleContext* ctx) {
    OutputRecord* r = output_of(ctx);
    if (r == nullptr || r->control == nullptr) return;
    // Closed, not deleted: the handles stay in the record, and the cleared synth_open makes
    // synthesize_range open them again.
    if (r->synthesizer != nullptr) KlattClose(r->synthesizer);
    if (r->extension != nullptr) wide_close(r->extension);
    r->control->synth_open = 0;
    r->control->busy = 0;
    r->control->close_time = output_processor_time_us();
}

int output_stop(RuleContext* ctx) {
    OutputControl* c = output_control_of(ctx);
    if (c == nullptr) return 0;
    // Pairs with the release stores in synthesize_range. While a range runs, its own thread does
    // the closing; doing it here would close the synthesizer under the running sampler.
    if (c->in_synthesis.load(std::memory_order_acquire) != 0) {
        ioSetStopRequest(ctx, 1);
        return 1;
    }
    if (!c->busy) return 0;
    c->remaining_duration = 0;
    output_close(ctx);
    return 1;
}

}  // namespace lorvana
