// Entry points of the synthesizer other than the frame loop: creation,
// configuration, open and close.
#include "synth/klatt_synth.h"

#include <algorithm>

#include "platform/region/region.h"
#include "synth/klatt_ident.h"
#include "synth/klatt_lowpass.h"
#include "synth/klatt_tables.h"

namespace lorvana {

// KlattNew points each new handle's ident here and KlattDelete clears it before the memory goes
// back to the region.
const char kKlattIdent[] = "Lorvana Klatt synthesizer";

// The zero fill matters: constants_set starts at 0, so KlattOpen refuses the handle until
// KlattSetConstParms has run.
KlattHandle* KlattNew(void* user) {
    auto* h = static_cast<KlattHandle*>(region_calloc(1, sizeof(KlattHandle)));
    if (h == nullptr) return nullptr;
    h->ident = kKlattIdent;
    h->user = user;
    h->state = kKlattClosed;
    h->output_enable = 1;
    return h;
}

void KlattDelete(KlattHandle* h) {
    if (!klatt_handle_ok(h)) return;
    h->ident = nullptr;  // a stale pointer to a freed handle is refused
    region_free(h);
}

void KlattSetTables(KlattHandle* h, const std::int16_t* bandwidth_table,
                    const std::int16_t* frequency_table, std::int32_t frequency_entries) {
    if (!klatt_handle_ok(h)) return;
    h->bw_table = bandwidth_table;
    // Pointer and size change together, so a count of zero or less leaves a null table of size 0
    // and never a stale pointer with a length.
    h->freq_table = frequency_entries > 0 ? frequency_table : nullptr;
    h->freq_table_size = frequency_entries > 0 ? frequency_entries : 0;
}

void KlattSetConstParms(KlattHandle* h, KlattConstParams params) {
    if (!klatt_handle_ok(h)) return;
    // Constants never change under an open synthesizer; the caller has to call KlattOpen again
    // afterwards.
    if (h->state == kKlattOpen) KlattClose(h);
    h->constants = params;
    // The low 16 bits of the seed word, sign-extended, start both generators.
    const auto seed = static_cast<std::uint32_t>(static_cast<std::int32_t>(
        static_cast<std::int16_t>(static_cast<std::uint32_t>(params.noise_seed) & 0xFFFFu)));
    // Both generators start from the same word. A noise_seed of 0x12345 gives 0x2345, while
    // 0x18000 keeps 0x8000, which sign-extends to 0xFFFF8000. KlattOpen does not reseed, so only
    // another call here restarts the noise sequence.
    h->aspiration_seed = seed;
    h->frication_seed = seed;
    // These two rates overwrite whatever KlattSetTables installed. Any other rate leaves the table
    // pointers as they are, so after a change from 11025 to 16000 the owner must supply new ones.
    if (params.rate == 11025) {
        h->bw_table = klatt_bandwidth_table_11025();
        h->freq_table = klatt_frequency_table_11025();
        h->freq_table_size = kFrequencyTableSize;
    } else if (params.rate == 8000) {
        h->bw_table = klatt_bandwidth_table_8000();
        h->freq_table = klatt_frequency_table_8000();
        h->freq_table_size = kFrequencyTableSize;
    }
    noise_filter_init(h->noise_filter, params.rate);
    h->period_remainder = 0;
    // The handle has room for 8 formants per branch.
    h->cascade_count = std::clamp(params.cascade_count, 1, 8);
    h->voicing_db = params.voicing_db;
    h->common_db = params.common_db;
    h->aspiration_db = params.aspiration_db;
    h->frication_db = params.frication_db;
    // Class 2 covers exactly the rates for which no built-in tables were installed above.
    h->rate_class = params.rate == 11025 ? 1 : params.rate == 8000 ? 0 : 2;
    // KlattClose leaves this set, so one call serves any number of utterances.
    h->constants_set = 1;
}

int KlattOpen(KlattHandle* h) {
    if (!klatt_handle_ok(h)) return 0;
    const char* problem = nullptr;
    if (!h->constants_set)
        problem = "Call KlattSetConstParms at least once before KlattOpen!";
    else if (h->state == kKlattOpen)
        problem = "Synthesizer is already open!";
    // Both refusals return before anything is written, so a second KlattOpen does not disturb the
    // utterance in progress. The message callback is optional.
    if (problem != nullptr) {
        if (h->constants.message != nullptr) h->constants.message(h->user, " KlattOpen error", problem);
        return 0;
    }
    h->state = kKlattOpen;
    // A new utterance inherits nothing but the noise generators, their
    // colouring filter and the period remainder.
    h->frame_count = 0;
    // Runs over all of res whatever cascade_count says, so raising the count between utterances
    // cannot bring back old state.
    for (KlattResonator& r : h->res) {
        r.y1 = r.y2 = 0;
        r.prev_f = 0;
        r.hold = 0;
        r.ramp_count = 0;
        r.frames_active = 0;
    }
    h->voicing_hold = 0;
    h->frication_hold = 0;
    h->owed_delay = h->owed_open = h->owed_closed = 0;
    h->owed_open_length = h->owed_open_gain = 0;
    h->samples_since_open = 0;
    h->peak = 0;
    h->diplo_on = 0;
    h->diplo_second = 0;
    // Delivery is switched on again at each open, so a KlattSetOutputEnable(h, 0) made earlier is
    // lost and must follow KlattOpen.
    h->output_enable = 1;
    return 1;
}

void KlattClose(KlattHandle* h) {
    if (!klatt_handle_ok(h)) return;
    // Nothing else is cleared, so the sample count and peak can still be read until the next
    // KlattOpen.
    h->state = kKlattClosed;
}

void KlattSetGain(KlattHandle* h, std::int32_t percent) {
    if (!klatt_handle_ok(h)) return;
    h->output_gain = percent;
}

std::int64_t KlattSamplesSinceOpen(const KlattHandle* h) {
    return klatt_handle_ok(h) ? h->samples_since_open : 0;
}

std::int32_t KlattPeakSample(const KlattHandle* h) { return klatt_handle_ok(h) ? h->peak : 0; }

void KlattSetOutputEnable(KlattHandle* h, std::int32_t enable) {
    if (klatt_handle_ok(h)) h->output_enable = enable;
}

int KlattIgnoreMessage(void*, const char*, const char*) { return 0; }

void KlattSetRateDivisor(KlattHandle* h, std::int32_t divisor) {
    if (klatt_handle_ok(h)) h->rate_divisor = divisor;
}

void KlattSetUpperFormantLimit(KlattHandle* h, std::int32_t hz) {
    if (klatt_handle_ok(h)) h->upper_limit = hz;
}

void KlattSetVoicedGain(KlattHandle* h, std::int32_t gain_q16) {
    if (klatt_handle_ok(h)) h->voiced_gain = gain_q16;
}

void KlattSetOutputShift(KlattHandle* h, std::int32_t shift) {
    // Not a clamp: 3 or 5 gives 0, just as 0 does.
    if (klatt_handle_ok(h)) h->output_shift = static_cast<std::int16_t>(shift == 4 ? 4 : 0);
}

void KlattSetExactResonators(KlattHandle* h, std::int32_t exact) {
    // The comparison comes before the narrowing to 16 bits, so a value such as 0x10000 still
    // counts as set.
    if (klatt_handle_ok(h)) h->exact_resonators = static_cast<std::int16_t>(exact != 0);
}

void KlattSetNoiseLowpass(KlattHandle* h, std::int32_t rate, std::int32_t corner) {
    if (klatt_handle_ok(h)) lowpass_init(h->noise_filter, rate, corner);
}

}  // namespace lorvana

