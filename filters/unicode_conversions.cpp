#include "filters/unicode_conversions.h"

namespace lorvana {
namespace {

// Bytes of one code point; at most four.
std::size_t encode_utf8(std::uint32_t cp, unsigned char bytes[4]) {
    if (cp < 0x80) {
        bytes[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        bytes[0] = static_cast<unsigned char>(0xC0 | cp >> 6);
        bytes[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp >= 0x200000) cp = 0xFFFD;  // beyond what four bytes can hold
    if (cp < 0x10000) {
        bytes[0] = static_cast<unsigned char>(0xE0 | cp >> 12);
        bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        bytes[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    bytes[0] = static_cast<unsigned char>(0xF0 | cp >> 18);
    bytes[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// Bytes of the sequence that starts with `lead`; 0 when none starts there.
int utf8_lead_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 0;
}

bool continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

}  // namespace

int utf8_sequence_valid(const unsigned char* bytes, int length) {
    if (length < 1 || length > 4) return 0;
    const unsigned char lead = bytes[0];
    if (length == 4 && !continuation(bytes[3])) return 0;
    if (length >= 3 && !continuation(bytes[2])) return 0;
    if (length >= 2) {
        const unsigned char second = bytes[1];
        if (second > 0xBF) return 0;
        switch (lead) {
        case 0xE0: if (second <= 0x9F) return 0; break;  // overlong three-byte form
        case 0xF0: if (second <= 0x8F) return 0; break;  // overlong four-byte form
        case 0xF4: if (second > 0x8F) return 0; break;   // beyond 10FFFF
        default: if (second < 0x80) return 0; break;
        }
    }
    if ((lead >= 0x80 && lead <= 0xC1) || lead > 0xF4) return 0;
    return 1;
}

int utf8_to_utf32(const char* bytes, std::size_t count, std::uint32_t* out, std::size_t* out_count) {
    static constexpr std::uint32_t kLeadMask[5] = {0, 0xFF, 0x1F, 0x0F, 0x07};
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const std::size_t room = *out_count;
    std::size_t written = 0;
    auto stop = [&](int answer) {
        *out_count = written;
        return answer;
    };
    std::size_t i = 0;
    while (i < count) {
        const int length = utf8_lead_length(in[i]);
        if (length == 0) return stop(-4);
        if (static_cast<std::size_t>(length) > count - i) return stop(-2);
        if (!utf8_sequence_valid(in + i, length)) return stop(-5);
        std::uint32_t value = in[i] & kLeadMask[length];
        for (int k = 1; k < length; ++k) value = value << 6 | (in[i + k] & 0x3F);
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return stop(-5);
        if (value <= 0xFFFF) {
            if (room - written < 1) return stop(-3);
            out[written++] = value;
        } else {
            if (room - written < 2) return stop(-3);
            out[written++] = 0xD800 + ((value - 0x10000) >> 10);
            out[written++] = 0xDC00 + ((value - 0x10000) & 0x3FF);
        }
        i += static_cast<std::size_t>(length);
    }
    return stop(0);
}

int utf32_to_utf8(const std::uint32_t* points, std::size_t count, char* out, std::size_t* size) {
    const std::size_t room = *size;
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char bytes[4];
        const std::size_t n = encode_utf8(points[i], bytes);
        if (n > room - written) {
            *size = written;
            return -3;
        }
        for (std::size_t k = 0; k < n; ++k) out[written++] = static_cast<char>(bytes[k]);
    }
    *size = written;
    return 0;
}

}  // namespace lorvana
