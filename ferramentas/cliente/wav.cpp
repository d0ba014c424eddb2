/*
 * Builds the whole 44-byte header in memory, then writes it and the samples front to back. The
 * span gives the data size before the file is opened, so no size field has to be patched
 * afterwards.
 */
#include "ferramentas/cliente/wav.h"

#include <bit>
#include <cstdio>

namespace lorvana::cliente {

namespace {

// Shifting the value, not copying its memory, makes the order independent of the machine: 44100
// (0xAC44) gives 44 AC 00 00.
void put_u32(unsigned char* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put_u16(unsigned char* at, std::uint16_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

bool write_wav(const std::string& path, int sample_rate, std::span<const std::int16_t> samples) {
    const std::uint32_t data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    unsigned char header[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E',
                                'f', 'm', 't', ' ', 0, 0, 0, 0, 0, 0, 0, 0,
                                0,   0,   0,   0,   0, 0, 0, 0, 0, 0, 0, 0,
                                'd', 'a', 't', 'a', 0, 0, 0, 0};
    // Counts what follows this field, so 44 - 8 = 36 header bytes plus the data: three samples
    // give 42.
    put_u32(header + 4, 36 + data_bytes);
    put_u32(header + 16, 16);  // PCM format chunk
    put_u16(header + 20, 1);   // PCM
    put_u16(header + 22, 1);   // mono
    put_u32(header + 24, static_cast<std::uint32_t>(sample_rate));
    // Bytes per second: 22050 Hz gives 44100.
    put_u32(header + 28, static_cast<std::uint32_t>(sample_rate) * 2);
    put_u16(header + 32, 2);   // bytes per frame
    put_u16(header + 34, 16);  // bits per sample
    put_u32(header + 40, data_bytes);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    if constexpr (std::endian::native == std::endian::little) {
        // The samples are already in the file's byte order: one write.
        ok = ok && std::fwrite(samples.data(), 2, samples.size(), file) == samples.size();
    } else {
        for (const std::int16_t s : samples) {
            // A negative sample keeps its two's complement bits: -2 gives FE FF.
            const unsigned char le[2] = {static_cast<unsigned char>(s & 0xFF),
                                         static_cast<unsigned char>((s >> 8) & 0xFF)};
            ok = ok && std::fwrite(le, 1, 2, file) == 2;
        }
    }
    // Closing comes first so that the file is closed even after a failed write; it also flushes
    // buffered bytes, which can itself fail.
    return std::fclose(file) == 0 && ok;
}

}  // namespace lorvana::cliente
