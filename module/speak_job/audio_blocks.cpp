#include "module/speak_job/audio_blocks.h"

#include <cstdio>

#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"

namespace lorvana {
namespace {

// One escaped block: each sample byte takes at most two bytes. Main thread
// only; reused from block to block.
unsigned char escaped_block[2 * kAudioBlockBytes];

void write_block(const AudioTrack& track, int big_endian, const unsigned char* bytes,
                 int samples, std::size_t byte_count) {
    const std::size_t escaped = escape_audio_bytes(bytes, byte_count, escaped_block);
    {
        std::lock_guard<std::mutex> hold(output_mutex());
        std::printf("705-bits=%d\n705-num_channels=%d\n705-sample_rate=%d\n705-num_samples=%d\n"
                    "705-big_endian=%d\n",
                    track.bits, track.channels, track.sample_rate, samples, big_endian);
        static constexpr char kAudioLine[] = "705-AUDIO";  // and its NUL
        std::fwrite(kAudioLine, 1, sizeof kAudioLine, stdout);
        std::fwrite(escaped_block, 1, escaped, stdout);
        std::fputs("\n705 AUDIO\n", stdout);
    }
    if (!audio_flush_held()) flush_output();
}

}  // namespace

std::size_t escape_audio_bytes(const unsigned char* bytes, std::size_t count, unsigned char* out) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char b = bytes[i];
        if (b == 0x7D || b == 0x0A) {
            out[n++] = 0x7D;
            out[n++] = static_cast<unsigned char>(b ^ 0x20);
        } else {
            out[n++] = b;
        }
    }
    return n;
}

void send_audio(const AudioTrack& track, int big_endian) {
    const int frame_bytes = track.channels * track.bits / 8;
    if (frame_bytes <= 0 || track.sample_count <= 0 || !track.samples) return;
    const int block_samples = static_cast<int>(kAudioBlockBytes) / frame_bytes;
    if (block_samples <= 0) return;
    const auto* bytes = static_cast<const unsigned char*>(track.samples);
    for (int done = 0; done < track.sample_count;) {
        if (stop_output()) return;
        const int samples = track.sample_count - done < block_samples ? track.sample_count - done
                                                                      : block_samples;
        write_block(track, big_endian,
                    bytes + static_cast<std::size_t>(done) * static_cast<std::size_t>(frame_bytes),
                    samples, static_cast<std::size_t>(samples) * static_cast<std::size_t>(frame_bytes));
        done += samples;
        process_commands(0, 0);
    }
}

}  // namespace lorvana
