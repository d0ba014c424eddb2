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

}  // namespace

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
