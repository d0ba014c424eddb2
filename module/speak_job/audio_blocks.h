// The audio writer: a track of samples goes to the server as "705" blocks
// of at most 10000 bytes of samples (5000 samples of 16-bit mono):
//
//   705-bits=16\n
//   705-num_channels=1\n
//   705-sample_rate=11025\n
//   705-num_samples=N\n
//   705-big_endian=0\n
//   705-AUDIO<NUL><sample bytes, escaped>\n
//   705 AUDIO\n
//
// The sample bytes are in the machine's order; 0x7D is written 0x7D 0x5D
// and a line feed 0x7D 0x2A (the byte XOR 0x20 behind a "}"), every other
// byte as it is. Each block joins the audio on its way out whole
// (module/protocol/pending_audio.h); after each the protocol is polled, so
// that a "STOP" or "PAUSE" sent during a long utterance is seen; once the
// stop-output flag is set, no further block of the track is written.
//
// Threads: main thread (it polls standard input); the writes take the
// output mutex, never while polling.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

struct AudioTrack {
    int bits;          // bits per sample (16)
    int channels;      // 1
    int sample_rate;   // Hz (11025)
    int sample_count;  // frames in `samples`
    const void* samples;
};

inline constexpr std::size_t kAudioBlockBytes = 10000;

// Writes the track; big_endian is only reported in the header.
void send_audio(const AudioTrack& track, int big_endian);

// The escaped form of bytes[0..count) appended to out (which must hold
// 2 * count bytes); answers the number of bytes written. No lock.
std::size_t escape_audio_bytes(const unsigned char* bytes, std::size_t count, unsigned char* out);

}  // namespace lorvana
