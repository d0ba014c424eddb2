#include "filters/xml_escape.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "filters/unicode_conversions.h"

namespace lorvana {
namespace {

// Longest digit text of a numeric reference that is read.
constexpr std::size_t kReferenceDigitsMax = 15;

// Writes BEL, the byte's decimal value, BEL; answers the bytes written.
std::size_t write_escaped(unsigned char byte, char* out) {
    char* o = out;
    *o++ = kEscapeMark;
    if (byte >= 100) *o++ = static_cast<char>('0' + byte / 100);
    if (byte >= 10) *o++ = static_cast<char>('0' + byte / 10 % 10);
    *o++ = static_cast<char>('0' + byte % 10);
    *o++ = kEscapeMark;
    return static_cast<std::size_t>(o - out);
}

// The UTF-8 bytes of a reference's code point: plain below 0x80, none for
// code point 0, escaped otherwise.
std::size_t write_code_point(std::uint32_t cp, char* out) {
    char bytes[4];
    std::size_t n = sizeof bytes;
    utf32_to_utf8(&cp, 1, bytes, &n);
    std::size_t written = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0) continue;
        if (b < 0x80) {
            out[written++] = static_cast<char>(b);
        } else {
            written += write_escaped(b, out + written);
        }
    }
    return written;
}

// The next ";" at or after a position, remembered so that a text full of
// "&#" with no ";" is searched once, not once per reference.
class SemicolonFinder {
public:
    explicit SemicolonFinder(const char* end) : end_(end), found_(nullptr) {}
    // The ";" at or after p, or null.
    const char* from(const char* p) {
        if (found_ == nullptr || (found_ != end_ && found_ < p)) {
            const void* hit = std::memchr(p, ';', static_cast<std::size_t>(end_ - p));
            found_ = hit != nullptr ? static_cast<const char*>(hit) : end_;
        }
        return found_ == end_ ? nullptr : found_;
    }

private:
    const char* end_;
    const char* found_;  // null: not searched yet; end_: none left
};

// Value of the digit text [first, last) read as strtol reads it, at most
// kReferenceDigitsMax characters; its low 32 bits.
std::uint32_t reference_value(const char* first, const char* last, int base) {
    char digits[kReferenceDigitsMax + 1];
    std::size_t n = static_cast<std::size_t>(last - first);
    if (n > kReferenceDigitsMax) n = kReferenceDigitsMax;
    std::memcpy(digits, first, n);
    digits[n] = '\0';
    const long value = std::strtol(digits, nullptr, base);
    return static_cast<std::uint32_t>(static_cast<unsigned long>(value));
}

}  // namespace

int utf8_lead_length(unsigned char byte) {
    if (byte < 0x80) return 1;
    if (byte >= 0xC0 && byte <= 0xDF) return 2;
    if (byte >= 0xE0 && byte <= 0xEF) return 3;
    if (byte >= 0xF0 && byte <= 0xF7) return 4;
    return -1;
}

std::size_t xml_escape(const char* input, std::size_t length, char* output) {
    if (input == nullptr) {
        if (output != nullptr) *output = '\0';
        return 0;
    }
    const char* p = input;
    const char* const end = input + strnlen(input, length);
    SemicolonFinder semicolons(end);
    char* o = output;
    while (p < end) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x80) {
            const int n = utf8_lead_length(byte);
            if (n < 0 || end - p < n) break;  // no sequence, or cut short
            for (int i = 0; i < n; ++i) o += write_escaped(static_cast<unsigned char>(p[i]), o);
            p += n;
            continue;
        }
        if (byte == '&' && end - p >= 2 && p[1] == '#') {
            const char* digits = p + 2;
            int base = 10;
            if (digits < end && *digits == 'x') {
                ++digits;
                base = 16;
            }
            const char* semicolon = digits < end ? semicolons.from(digits) : nullptr;
            if (semicolon != nullptr) {
                o += write_code_point(reference_value(digits, semicolon, base), o);
                p = semicolon + 1;
                continue;
            }
        }
        *o++ = *p++;
    }
    *o = '\0';
    return static_cast<std::size_t>(o - output);
}

std::size_t xml_escape(const char* input, char* output) {
    return xml_escape(input, input == nullptr ? 0 : std::strlen(input), output);
}

std::ptrdiff_t xml_unescape(char* input, char* output) {
    if (input == nullptr) {
        if (output != nullptr) *output = '\0';
        return 0;
    }
    char* p = input;
    char* o = output;
    while (*p != '\0') {
        if (*p != kEscapeMark) {
            *o++ = *p++;
            continue;
        }
        char* close = std::strchr(p + 1, kEscapeMark);
        if (close == nullptr) return -1;
        *close = '\0';
        const long value = std::strtol(p + 1, nullptr, 10);
        *o++ = static_cast<char>(static_cast<unsigned long>(value) & 0xFF);
        p = close + 1;
    }
    *o = '\0';
    return static_cast<std::ptrdiff_t>(std::strlen(output));
}

}  // namespace lorvana
