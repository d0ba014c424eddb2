/*
 * Converts UTF-16 units or 32-bit values to UTF-8 and decodes UTF-8 into 32-bit slots, with a
 * length count and a substring search for NUL-ended UTF-16 text. The size argument of a conversion
 * carries the room in on entry and the amount written out on return, in bytes when encoding and in
 * slots when decoding. Conversion stops at the first sequence that fails or does not fit, leaving
 * the earlier ones in place and counted. No terminating NUL is added, and no state is kept between
 * calls.
 */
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
    // Must come before the three-byte test, so that the replacement takes that branch and yields
    // EF BF BD.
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

// Writes the values one sequence at a time, each only when it fits.
template <class Unit>
int encode_all(const Unit* values, std::size_t count, char* out, std::size_t* size) {
    const std::size_t room = *size;
    std::size_t written = 0;
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char bytes[4];
        const std::size_t n = encode_utf8(values[i], bytes);
        // written never exceeds room, so the subtraction cannot wrap.
        if (n > room - written) {
            *size = written;
            return -3;
        }
        for (std::size_t k = 0; k < n; ++k) out[written++] = static_cast<char>(bytes[k]);
    }
    *size = written;
    return 0;
}

bool is_continuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Sequence length from the lead byte; 0 when no sequence starts with it.
int sequence_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // C0, C1 and F5 to F7 get a length here too; utf8_sequence_valid refuses them later, so they
    // answer -5 rather than -4.
    if (lead >= 0xC0 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF7) return 4;
    return 0;
}

}  // namespace

std::size_t utf16_length(const char16_t* text) {
    if (text == nullptr) return 0;
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

const char16_t* utf16_find(const char16_t* text, const char16_t* pattern) {
    if (text == nullptr || pattern == nullptr) return nullptr;
    // An empty pattern matches at the start, even in an empty text.
    if (pattern[0] == 0) return text;
    for (const char16_t* start = text; *start != 0; ++start) {
        // At the text's NUL the comparison fails against a nonzero pattern unit, so nothing past
        // the end is read.
        std::size_t k = 0;
        while (pattern[k] != 0 && start[k] == pattern[k]) ++k;
        if (pattern[k] == 0) return start;
    }
    return nullptr;
}

int utf16_to_utf8(const char16_t* units, std::size_t count, char* out, std::size_t* size) {
    return encode_all(units, count, out, size);
}

int utf32_to_utf8(const std::uint32_t* points, std::size_t count, char* out, std::size_t* size) {
    return encode_all(points, count, out, size);
}

// The length is taken as given and not compared with the lead byte; utf8_to_utf32 passes the one
// from sequence_length.
int utf8_sequence_valid(const char* text, int length) {
    if (length < 1 || length > 4) return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    if (length == 4 && !is_continuation(bytes[3])) return 0;
    if (length >= 3 && !is_continuation(bytes[2])) return 0;
    if (length >= 2) {
        const unsigned char second = bytes[1];
        // A second byte below 0x80 is no continuation after any lead, F4
        // included.
        if (!is_continuation(second)) return 0;
        if (bytes[0] == 0xE0 && second <= 0x9F) return 0;  // overlong
        if (bytes[0] == 0xF0 && second <= 0x8F) return 0;  // overlong
        if (bytes[0] == 0xF4 && second > 0x8F) return 0;   // above U+10FFFF
    }
    if (bytes[0] >= 0x80 && bytes[0] <= 0xC1) return 0;  // continuation or overlong lead
    if (bytes[0] > 0xF4) return 0;
    return 1;
}

int utf8_to_utf32(const char* text, std::size_t count, std::uint32_t* out, std::size_t* out_count) {
    if (out_count == nullptr) return -3;
    const std::size_t room = *out_count;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // A null text converts as an empty one: answer 0, count 0.
    if (bytes == nullptr) count = 0;
    static constexpr unsigned char kLeadMask[5] = {0, 0xFF, 0x1F, 0x0F, 0x07};
    std::size_t written = 0;
    std::size_t i = 0;
    int answer = 0;
    while (i < count) {
        const int n = sequence_length(bytes[i]);
        if (n == 0) {
            answer = -4;
            break;
        }
        // A sequence cut off by the end of the input answers -2; testing this first keeps the
        // validity check inside the input.
        if (static_cast<std::size_t>(n) > count - i) {
            answer = -2;
            break;
        }
        if (utf8_sequence_valid(text + i, n) == 0) {
            answer = -5;
            break;
        }
        // The mask keeps the lead's payload bits and each continuation adds six: E2 82 AC gives 2,
        // then 0x82, then 0x20AC.
        std::uint32_t value = bytes[i] & kLeadMask[n];
        for (int k = 1; k < n; ++k) value = value << 6 | (bytes[i + k] & 0x3F);
        // ED A0 80 passes utf8_sequence_valid but decodes to the surrogate D800, so it is refused
        // here.
        if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
            answer = -5;
            break;
        }
        // Values above FFFF take two slots as a surrogate pair, written whole or not at all: 1F600
        // becomes D83D, DE00.
        const std::size_t units = value > 0xFFFF ? 2 : 1;
        if (units > room - written) {
            answer = -3;
            break;
        }
        if (units == 1) {
            out[written++] = value;
        } else {
            out[written++] = 0xD800 + ((value - 0x10000) >> 10);
            out[written++] = 0xDC00 + ((value - 0x10000) & 0x3FF);
        }
        i += static_cast<std::size_t>(n);
    }
    *out_count = written;
    return answer;
}

}  // namespace lorvana
