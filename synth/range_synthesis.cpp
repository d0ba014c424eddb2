/*
 * Synthesizes one time range of a context's parameter tracks. The installed operations create and
 * destroy the synthesizer and turn a request's parameter pairs into a base frame; synthesize_range
 * then settles map, rate and settings, sets up or continues the synthesizer, and lets the sampler
 * produce the frames. The stored block remembers the settings, gain and frame in force, and
 * comparing against it decides whether the synthesizers are set up anew. The busy word carries a
 * continued utterance from one range to the next, while in_synthesis tells output_stop that a
 * range is running.
 */
#include "synth/range_synthesis.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "rules/runtime/logical_files/logical_file_table.h"
#include "rules/runtime/output/stream_array.h"
#include "synth/klatt_synth.h"
#include "synth/klatt_tables.h"
#include "synth/output_sink.h"
#include "synth/synthesis_block.h"
#include "synth/wide_band.h"

namespace lorvana {
namespace {

constexpr std::int32_t kTableFrequencyLimit = 5000;

bool has_builtin_tables(std::int32_t rate) { return rate == 8000 || rate == 11025; }

// Limits instead of wrapping: 3000000000 becomes 2147483647.
std::int32_t to_int32(std::int64_t v) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// Ends a range that failed before the sampler ran.
int fail(OutputControl* c, bool clear_busy) {
    // clear_busy is false for a failure that comes before this range has set busy, so that an
    // utterance already in progress keeps its state.
    if (clear_busy) c->busy = 0;
    c->in_synthesis.store(0, std::memory_order_release);
    return 0;
}

KlattConstParams range_block(const RangeRequest& q, std::int32_t rate) {
    KlattConstParams p{};
    p.time_scale = 100;
    p.rate = rate;
    p.sample_bits = 16;
    p.cascade_count = q.cascade_count != 0 ? q.cascade_count : kDefaultCascade;
    p.noise_seed = 8;
    p.word5 = 1;
    p.voicing_db = q.voicing_db;
    p.aspiration_db = q.aspiration_db;
    p.frication_db = q.frication_db;
    p.common_db = q.common_db;
    p.message = KlattIgnoreMessage;  // the engine's messages go nowhere
    p.delivery_mode = kKlattDeliverToSink;
    p.sink = output_sink_for_synth;
    return p;
}

// The fields left out are the same in each block that range_block makes. time_scale is compared
// although it is constantly 100 there: a failed set-up stores 0, and 0 never equals 100. Gain and
// frame are checked apart, because a change in them needs no new set-up.
bool same_settings(const KlattConstParams& a, const KlattConstParams& b) {
    return a.time_scale == b.time_scale && a.rate == b.rate && a.cascade_count == b.cascade_count && a.voicing_db == b.voicing_db &&
           a.aspiration_db == b.aspiration_db && a.frication_db == b.frication_db && a.common_db == b.common_db;
}

bool same_frame(const KlattFrame& a, const KlattFrame& b) {
    return std::memcmp(a.values, b.values, sizeof a.values) == 0;
}

// Coefficient tables for a rate without built-in ones, kept in the record
// while the rate stays.
bool prepare_tables(OutputRecord* r, std::int32_t rate) {
    if (has_builtin_tables(rate)) return true;
    // Tables of the same rate are reused; another rate or a missing table rebuilds both, since
    // they belong together.
    if (r->table_rate != rate || r->owned_bw_table == nullptr || r->owned_freq_table == nullptr) {
        region_free(r->owned_bw_table);
        region_free(r->owned_freq_table);
        r->owned_bw_table = static_cast<std::int16_t*>(region_malloc(kBandwidthTableSize * sizeof(std::int16_t)));
        r->owned_freq_table = static_cast<std::int16_t*>(region_malloc(kFrequencyTableSize * sizeof(std::int16_t)));
        const bool built = r->owned_bw_table != nullptr && r->owned_freq_table != nullptr &&
                           resonatorCoefficients(rate, r->owned_bw_table, r->owned_freq_table,
                                                 kTableFrequencyLimit) != 0;
        if (!built) {
            region_free(r->owned_bw_table);
            region_free(r->owned_freq_table);
            r->owned_bw_table = r->owned_freq_table = nullptr;
            // Rate 0 together with the null pointers makes the next attempt build again instead of
            // using half a pair.
            r->table_rate = 0;
            return false;
        }
        r->table_rate = rate;
    }
    KlattSetTables(r->synthesizer, r->owned_bw_table, r->owned_freq_table, kFrequencyTableSize);
    return true;
}

bool open_synthesizers(OutputRecord* r) {
    // Cleared first and set last, so a failure of either synthesizer leaves the pair marked as not
    // open.
    r->control->synth_open = 0;
    if (!KlattOpen(r->synthesizer)) return false;
    if (r->extension != nullptr && !wide_open(r->extension)) return false;
    r->control->synth_open = 1;
    return true;
}

// Continued mode: what is still pending up to the new range's start, with
// the settings in force.
void synthesize_pending(RuleContext* ctx, OutputRecord* r, std::int32_t start, std::int32_t step) {
    // Reads the stored frame, so it must run before the caller overwrites the stored block. The
    // three flags are those of the main call in synthesize_range: lazy, not the first range,
    // final.
    sample_stream_arrays(ctx, r->continuation_time, start, true, false, true, step, *r->parameter_map,
                         r->stored_block->frame);
}

// ---- The operations installed in the rule runtime ------------------------

int attach(RuleContext* ctx, OutputRecord* r) {
    r->stored_block = static_cast<SynthesisBlock*>(region_malloc(sizeof(SynthesisBlock)));
    if (r->stored_block == nullptr) return 0;
    *r->stored_block = kInitialSynthesisBlock;
    // The context given here is the user data that output_sink_for_synth receives with each block.
    r->synthesizer = KlattNew(ctx);
    if (r->synthesizer != nullptr) return 1;
    region_free(r->stored_block);
    r->stored_block = nullptr;
    return 0;
}

void detach(OutputRecord* r) {
    // Each pointer is nulled after its release, so a second detach releases nothing twice and
    // synthesize_range answers 0 from then on.
    if (r->synthesizer != nullptr) KlattDelete(r->synthesizer);
    r->synthesizer = nullptr;
    if (r->extension != nullptr) wide_destroy(r->extension);
    r->extension = nullptr;
    region_free(r->stored_block);
    r->stored_block = nullptr;
}

int synthesize(RuleContext* ctx, const RangeRequest& q) {
    KlattFrame frame = kKlattDefaultFrame;
    // Parameter numbers count from 1, so parameter 1 sets frame[0]; they must lie within 1 to
    // kKlattFrameSize. Of two pairs for the same parameter the later one wins, and parameters
    // without a pair keep the default.
    for (int i = 0; i < q.pair_count; ++i) frame[q.pair_param[i] - 1] = q.pair_value[i];
    return synthesize_range(ctx, q, frame);
}

constexpr OutputSynthesisOps kSpeechOutputOps = {&attach, &detach, &synthesize};

}  // namespace

void install_speech_output_synthesis() { install_output_synthesis(&kSpeechOutputOps); }

int map_klatt_params(RuleContext* ctx, std::int32_t mode, ParameterMap* map) {
    map->mode = mode;
    bool found = false;
    for (int i = 0; i < kKlattFrameSize; ++i) {
        // The index i is both the position in kKlattParamNames and the slot in the frame, so both
        // must keep the same order. -1 marks a parameter without a track. One track is enough for
        // success; a mode other than kMapModeTracks finds none and answers 0.
        map->track[i] = mode == kMapModeTracks ? findStreamArray(ctx, kKlattParamNames[i]) : -1;
        found |= map->track[i] >= 0;
    }
    return found ? 1 : 0;
}

int synthesize_range(RuleContext* ctx, const RangeRequest& q, const KlattFrame& frame) {
    OutputRecord* r = output_of(ctx);
    // These checks come before in_synthesis is raised. Each return after that has to lower it
    // again, through fail or at the end, or output_stop would go on believing that a range is
    // running.
    if (r == nullptr || r->control == nullptr || r->synthesizer == nullptr || r->stored_block == nullptr) return 0;
    OutputControl* c = r->control;
    SynthesisBlock& stored = *r->stored_block;

    // 1. The map, and busy.
    c->in_synthesis.store(1, std::memory_order_release);
    if (r->remap) {
        if (!map_klatt_params(ctx, q.mode, r->parameter_map)) return fail(c, false);
        // Cleared after a successful mapping, so a failed one is tried again with the next range.
        r->remap = 0;
    }
    // Must be read before busy is set: it tells a continued utterance from a first range.
    const bool was_busy = c->busy != 0;
    c->busy = 1;
    if (r->parameter_map->mode != q.mode && !map_klatt_params(ctx, q.mode, r->parameter_map)) return fail(c, true);

    // 2. The span.
    const std::int64_t span = std::int64_t{q.end} - q.start;
    // The difference is taken in 64 bits and cannot overflow. An empty range passes if it has a
    // minimum duration: span 0 with 500 leaves 500 remaining at the end.
    if (span < 0 || (span == 0 && q.min_duration == 0)) return fail(c, true);

    // 3. The rate.
    std::int32_t rate = stored.params.rate;
    // A request without a rate keeps the stored one. With a rate, the record's requested_rate
    // takes precedence: 11025 in the request and 8000 in the record give 8000.
    if (q.rate != 0) rate = r->requested_rate != 0 ? r->requested_rate : q.rate;
    if (rate == 0) return fail(c, true);
    const bool wide = r->wide_band != 0 && rate == kWideMainRate;
    r->output_rate = wide ? kWideRate : rate;

    // 4. The constant block. A step below 1 would never leave the range.
    const KlattConstParams block = range_block(q, rate);
    const std::int32_t step = q.step >= 1 ? q.step : kDefaultStep;
    const bool lazy = c->lazy != 0;

    // Turning the wide band on or off forces a new set-up even when all settings are equal,
    // because the extension has to be created or destroyed.
    const bool changed = (r->extension != nullptr) != wide || !same_settings(block, stored.params);
    if (changed) {
        // 5. Set the synthesizer up again. A set-up that fails leaves the
        // stored block marked as not set up, so that the next range does not
        // take the half-made synthesizer for the one it asked for.
        if (lazy && was_busy) synthesize_pending(ctx, r, q.start, step);
        // The pending stretch above needed the old frame, which is overwritten from here on.
        stored.params = block;
        stored.gain = q.gain;
        stored.frame = frame;
        bool set_up = prepare_tables(r, rate);
        if (set_up) {
            KlattSetConstParms(r->synthesizer, block);
            if (wide) {
                if (r->extension == nullptr) r->extension = wide_create();
                set_up = r->extension != nullptr;
                if (set_up) wide_configure(r->extension, block);
            } else if (r->extension != nullptr) {
                wide_destroy(r->extension);
                r->extension = nullptr;
            }
        }
        // Opening comes last, after the tables, the constant parameters and the extension are in
        // place.
        if (set_up) set_up = open_synthesizers(r);
        if (!set_up) {
            stored.params.time_scale = 0;
            return fail(c, true);
        }
    } else {
        // 6. The same settings: the open synthesizer continues.
        if (stored.gain != q.gain || !same_frame(stored.frame, frame)) {
            if (lazy && was_busy) synthesize_pending(ctx, r, q.start, step);
            stored.gain = q.gain;
            stored.frame = frame;
        }
        // A final range closes output, so the next one with the same settings gets here with
        // synth_open at 0.
        if (!c->synth_open && !open_synthesizers(r)) return fail(c, true);
    }

    // 7. The minimum duration.
    const bool final = q.min_duration == 0;
    if (final) {
        c->remaining_duration = 0;
    } else {
        // The longer of span and minimum counts. Span 300 and minimum 500 at an output rate of
        // 11025 announce 500 * 11025 / 1000 = 5512 samples, and 200 remain after the range. The
        // products are formed in 64 bits before the division.
        const std::int64_t longest = std::max<std::int64_t>(span, q.min_duration);
        c->remaining_duration = to_int32(longest);
        if (c->sample_callback != nullptr && c->duration_callback != nullptr)
            c->duration_callback(to_int32(longest * r->output_rate / 1000),
                                 to_int32(std::int64_t{r->output_rate} * q.extra / 1000), c->duration_user);
    }

    // 8, 9. The gain, then the frames.
    KlattSetGain(r->synthesizer, q.gain);
    if (r->extension != nullptr) wide_set_gain(r->extension, q.gain);
    const int result = sample_stream_arrays(ctx, q.start, q.end, lazy, !was_busy, final, step,
                                            *r->parameter_map, frame);

    // 10. What remains of the minimum duration.
    if (ioStopRequested(ctx) != 0)
        c->remaining_duration = 0;
    else
        c->remaining_duration = to_int32(std::max<std::int64_t>(0, std::int64_t{c->remaining_duration} - span));
    // A range that is not final leaves the synthesizer open and busy set, which is how the next
    // range knows that it continues. A failed result does not skip these steps.
    if (final) output_close(ctx);
    // Lowered after the close, so that an output_stop on another thread sets its request until
    // then and does not close output at the same time.
    c->in_synthesis.store(0, std::memory_order_release);
    return result;
}

}  // namespace lorvana
