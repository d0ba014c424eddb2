#include "module/speak_job/audio_blocks.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "module/protocol/pending_audio.h"
#include "module/protocol/protocol.h"
#include "module/protocol/protocol_output.h"

namespace lorvana {
namespace {

constexpr char kAudioLine[] = "705-AUDIO";  // and its NUL
constexpr char kAudioEnd[] = "\n705 AUDIO\n";
// The five header lines with the widest numbers an int prints.
constexpr std::size_t kHeaderMost = 5 * (sizeof "705-num_channels=\n" + 11);
static_assert(kHeaderMost + sizeof kAudioLine + 2 * kAudioBlockBytes + sizeof kAudioEnd <= kPendingAudioBytes,
              "the largest block fits the room of the waiting audio");

// The block is written straight into the room it takes among the audio on
// its way out (module/protocol/pending_audio.h).
void write_block(const AudioTrack& track, int big_endian, const unsigned char* bytes,
                 int samples, std::size_t byte_count) {
    const std::size_t most = kHeaderMost + sizeof kAudioLine + 2 * byte_count + sizeof kAudioEnd;
    unsigned char* const out = pending_audio_room(most);
    const int header = std::snprintf(reinterpret_cast<char*>(out), kHeaderMost,
                                     "705-bits=%d\n705-num_channels=%d\n705-sample_rate=%d\n"
                                     "705-num_samples=%d\n705-big_endian=%d\n",
                                     track.bits, track.channels, track.sample_rate, samples, big_endian);
    if (header <= 0 || static_cast<std::size_t>(header) >= kHeaderMost) return;
    std::size_t n = static_cast<std::size_t>(header);
    std::memcpy(out + n, kAudioLine, sizeof kAudioLine);
    n += sizeof kAudioLine;
    n += escape_audio_bytes(bytes, byte_count, out + n);
    std::memcpy(out + n, kAudioEnd, sizeof kAudioEnd - 1);
    n += sizeof kAudioEnd - 1;
    pending_audio_add(n);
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
        // While the speech job holds the audio, none of these blocks has
        // left yet: the job reads the commands once for all of them before
        // it sends them (feed_engine.cpp), and a STOP read then drops them
        // just as one read here would.
        if (!pending_audio_held()) process_commands(0, 0);
    }
}

}  // namespace lorvana
