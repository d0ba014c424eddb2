// Writes 16-bit mono samples as a RIFF WAVE file (little-endian PCM).
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace lorvana::cliente {

// False when the file could not be written whole.
bool write_wav(const std::string& path, int sample_rate, std::span<const std::int16_t> samples);

}  // namespace lorvana::cliente
