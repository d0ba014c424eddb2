/*
 * Turns UTF-8 text into the engine's one-byte characters: each sequence is decoded to a code
 * point, and engine_byte picks its byte. The result never has more bytes than the source, so an
 * output of length + 1 bytes is enough for either outcome. A malformed sequence makes the whole
 * source go out unchanged with answer 0; otherwise the answer is 1.
 */
#include "engine/instance/utf8_engine_text.h"

#include <cstring>
#include <iterator>

namespace lorvana {

namespace {

struct Cp1252Entry {
    std::uint32_t code_point;
    std::uint8_t byte;
};

// The characters code page 1252 puts between 0x80 and 0x9F.
constexpr Cp1252Entry kCp1252High[] = {
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
};
// Code page 1252 leaves five of these 32 positions undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, so
// 27 remain.
static_assert(std::size(kCp1252High) == 27);

// The language's own map wins over code page 1252. A code point found in neither keeps its low
// eight bits, as U+00E9 gives 0xE9.
std::uint8_t engine_byte(std::uint32_t code_point, const LanguageRecord* language) {
    if (language != nullptr && language->character_map != nullptr) {
        for (std::uint32_t i = 0; i < language->character_count; ++i) {
            if (language->character_map[i].code_point == code_point) return language->character_map[i].byte;
        }
    }
    for (const Cp1252Entry& entry : kCp1252High) {
        if (entry.code_point == code_point) return entry.byte;
    }
    return static_cast<std::uint8_t>(code_point & 0xFF);
}

// The number of bytes of the sequence the lead byte starts, 0 when it
// starts none.
int sequence_length(std::uint8_t lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 0;
}

}  // namespace

int utf8_to_engine_text(const char* source, std::int32_t length, char* output, const LanguageRecord* language) {
    const auto* in = reinterpret_cast<const std::uint8_t*>(source);
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < length;) {
        const std::uint8_t lead = in[i];
        if (lead < 0x80) {
            output[n++] = static_cast<char>(lead);
            ++i;
            continue;
        }
        const int count = sequence_length(lead);
        // A sequence cut off by the end of the source counts as malformed and is not read past it.
        bool valid = count != 0 && i + count <= length;
        std::uint32_t code_point = count == 2 ? lead & 0x1F : count == 3 ? lead & 0x0F : lead & 0x07;
        for (int k = 1; valid && k < count; ++k) {
            const std::uint8_t next = in[i + k];
            if ((next & 0xC0) != 0x80) valid = false;
            // For E2 82 AC the value goes 0x2, 0x82, 0x20AC, which code page 1252 puts at 0x80.
            code_point = code_point << 6 | (next & 0x3F);
        }
        if (!valid) {
            // Starts over from the first byte, replacing what was already converted; the zeroed
            // last byte ends the text.
            std::memset(output, 0, static_cast<std::size_t>(length) + 1);
            std::memcpy(output, source, static_cast<std::size_t>(length));
            return 0;
        }
        const std::uint8_t byte = engine_byte(code_point, language);
        // A zero byte would end the output early, so it becomes a space.
        output[n++] = byte != 0 ? static_cast<char>(byte) : ' ';
        i += count;
    }
    output[n] = '\0';
    return 1;
}

}  // namespace lorvana
