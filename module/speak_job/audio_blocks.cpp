#include "module/speak_job/audio_blocks.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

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

namespace {

// True when one of the word's eight bytes is a "}" or a line feed.
bool has_escaped_byte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const std::uint64_t brace = word ^ (kOnes * 0x7D);
    const std::uint64_t line_feed = word ^ (kOnes * 0x0A);
    return (((brace - kOnes) & ~brace) | ((line_feed - kOnes) & ~line_feed)) & kHighs;
}

std::size_t escape_bytes_one_by_one(const unsigned char* bytes, std::size_t count, unsigned char* out) {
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

}  // namespace

std::size_t escape_audio_bytes(const unsigned char* bytes, std::size_t count, unsigned char* out) {
    // Eight bytes at a time: most words of speech hold neither byte and are
    // copied whole.
    std::size_t n = 0;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if (has_escaped_byte(word)) {
            n += escape_bytes_one_by_one(bytes + i, 8, out + n);
        } else {
            std::memcpy(out + n, &word, 8);
            n += 8;
        }
    }
    return n + escape_bytes_one_by_one(bytes + i, count - i, out + n);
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
