// The audio format record that describes a sample stream to the resampler:
// mono 32-bit samples at some rate. Only the rate (the second 32-bit word)
// is read here; the rest describes the stream to whoever built the record.
#pragma once

#include <cstddef>
#include <cstdint>

namespace lorvana {

struct AudioFormat {
    std::uint16_t format_tag;       // 1: linear samples
    std::uint16_t channels;         // 1
    std::int32_t rate;              // Hz
    std::int32_t bytes_per_second;  // rate x 4
    std::uint16_t block_size;       // 4
    std::uint16_t bits_per_sample;  // 32
    std::uint16_t extra_size;       // 0
};
static_assert(offsetof(AudioFormat, rate) == 4, "the rate is the second 32-bit word");

}  // namespace lorvana
