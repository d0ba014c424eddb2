// The "pcm" output driver: raw signed 16-bit samples, machine byte order,
// in the stream's file.
#include <cstring>

#include "platform/region/region.h"
#include "synth/output_driver.h"

namespace lorvana {
namespace {

constexpr std::int32_t kPcmDefaultRate = 11025;
constexpr std::int32_t kPcmWidth = 16;

bool supported_rate(std::int32_t rate) { return rate == 22050 || rate == 11025 || rate == 8000; }

int pcm_accept(const OutputDriver* driver, AudioStreamFormat* f) {
    // A rate of 0 becomes 11025 and a kind of 0 becomes raw, both written back to the caller's
    // format. The width gets no default, so 0 is refused here although pcm_open takes it.
    if (f->rate == 0) f->rate = driver->format.rate;
    if (f->kind == 0) f->kind = kStreamKindRaw;
    return f->kind == kStreamKindRaw && supported_rate(f->rate) && f->width == kPcmWidth ? 1 : 0;
}

int pcm_open(AudioStream* s) {
    // Zero rate and width mean the defaults, but the kind must already be raw; audio_stream_open
    // does not set it, so the caller has to before starting.
    const AudioStreamFormat& f = s->format;
    if (f.kind != kStreamKindRaw || (f.width != kPcmWidth && f.width != 0) ||
        (f.rate != 0 && !supported_rate(f.rate)) || s->file == nullptr)
        return 0;
    auto* p = static_cast<PcmPosition*>(region_calloc(1, sizeof(PcmPosition)));
    if (p == nullptr) return 0;
    if (s->mode != kStreamWrite) {
        // Two bytes make a sample, so 1001 bytes count as 500. Measuring leaves the file at its
        // end, hence the seek back to the start.
        const long bytes = pcm_file_length(s->file);
        std::fseek(s->file, 0, SEEK_SET);
        p->length = bytes > 0 ? static_cast<std::int32_t>(bytes / 2) : 0;
    }
    p->rate = f.rate != 0 ? f.rate : kPcmDefaultRate;
    p->width = f.width != 0 ? f.width : kPcmWidth;
    // The old record is released once the new one is complete; the failures above leave it in
    // place.
    region_free(s->position);
    s->position = p;
    return 1;
}

int pcm_close(AudioStream* s) {
    region_free(s->position);
    s->position = nullptr;
    return 1;
}

int pcm_sample_range(AudioStream* s, std::int32_t* low, std::int32_t* high) {
    if (s->position == nullptr || s->position->width != kPcmWidth) return 0;
    s->position->range_low = *low = 0;
    s->position->range_high = *high = 32767;
    return 1;
}

int pcm_write(AudioStream* s, const AudioStreamFormat* f, const std::int32_t* samples, std::int32_t count) {
    PcmPosition* p = s->position;
    if (p == nullptr || count < 0) return 0;
    p->position += count;
    // The length is the furthest position reached: with length 100 and position 90, writing 20
    // samples makes both 110, while writing 5 leaves the length at 100.
    if (p->position > p->length) p->length = p->position;
    // A format rate of 0 stands for the rate the stream was opened with; kind and width must match
    // exactly. Samples in a null or different format are counted above but not written, and the
    // answer is 1.
    const bool matches = f != nullptr && f->kind == kStreamKindRaw && f->width == kPcmWidth &&
                         f->width == p->width && (f->rate == 0 || f->rate == p->rate);
    if (!matches) return 1;
    for (std::int32_t i = 0; i < count; ++i)
        if (!pcm_write_sample(s, samples[i])) return 0;
    return 1;
}

int answer0(AudioStream*) { return 0; }
int answer1(AudioStream*) { return 1; }
int nothing(AudioStream*) { return 0; }

int pcm_rewind(AudioStream* s) {
    if (s->position != nullptr) s->position->position = 0;
    return 1;
}

int pcm_seek(AudioStream* s, std::int32_t sample) {
    PcmPosition* p = s->position;
    // A sample equal to the length is allowed and stands just past the last one. Sample 100 is
    // byte 200. The position changes after the file has moved, so a failed seek keeps the old one.
    if (p == nullptr || s->file == nullptr || sample < 0 || sample > p->length) return 0;
    if (std::fseek(s->file, static_cast<long>(sample) * 2, SEEK_SET) != 0) return 0;
    p->position = sample;
    return 1;
}

// -1 tells a stream that is not open from an empty one, which answers 0.
std::int32_t pcm_length(AudioStream* s) { return s->position == nullptr ? -1 : s->position->length; }

int pcm_set_callback(AudioStream* s, AudioStreamCallback callback, void* user) {
    s->callback = callback;
    s->callback_user = user;
    return 1;
}

int pcm_call_callback(AudioStream* s, std::int32_t value) {
    // The callback's own answer is dropped; the result is 1 with or without a callback.
    if (s->callback != nullptr) s->callback(value, s->callback_user);
    return 1;
}

// The entries are positional and must follow the slot order of OutputDriverOps. Several slots
// share one signature, so a swapped pair would still compile.
constexpr OutputDriverOps kPcmOps = {
    &pcm_accept, &pcm_open,   &pcm_close,  &pcm_sample_range, &pcm_write,        &answer0,
    &pcm_rewind, &pcm_seek,   &nothing,    &pcm_length,       &answer1,          &answer1,
    &answer0,    &pcm_set_callback, &pcm_call_callback, &answer1,
};

// The final true makes audio_stream_start open the file before pcm_open, which refuses a stream
// without one.
constexpr OutputDriver kPcmDriver = {"pcm", {1, 0, kPcmDefaultRate, 0, kPcmWidth, 0}, &kPcmOps, true};

}  // namespace

const OutputDriver& pcm_output_driver() { return kPcmDriver; }

int pcm_write_sample(AudioStream* s, std::int32_t sample) {
    if (s->file == nullptr) return 0;
    // Keeps the low 16 bits and does not saturate: 40000 is stored as -25536, so callers must
    // limit samples beforehand.
    const auto v = static_cast<std::int16_t>(static_cast<std::uint32_t>(sample) & 0xFFFF);
    return std::fwrite(&v, sizeof v, 1, s->file) == 1 ? 1 : 0;
}

long pcm_file_length(std::FILE* file) {
    // Moves the file to its end and leaves it there; the caller has to seek back.
    if (file == nullptr || std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::ftell(file);
}

int pcm_unsupported() { return -1; }

}  // namespace lorvana
