#include "filters/ipa_to_phonemes.h"

#include <cstring>
#include <limits>

#include "filters/ipa_tables.h"
#include "filters/unicode_conversions.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Stands after the last code point, so that the last one has a successor
// that no pair can match.
constexpr std::uint32_t kEndOfText = 0xFFFFFFFF;

// Room for the phone text of one lookup; far more than any record holds.
constexpr std::size_t kLookupBufferSize = 256;

}  // namespace

int ipa_to_phonemes(const char* text, std::size_t length, char* out, std::size_t* size,
                    std::uint32_t dialect) {
    if (text == nullptr || length == 0) return -6;
    // A UTF-8 text never decodes to more units than it has bytes; one more
    // holds the end mark.
    if (length >= std::numeric_limits<std::uint32_t>::max() / sizeof(std::uint32_t)) return -1;
    auto* points = static_cast<std::uint32_t*>(
        ralMemAlloc(static_cast<std::uint32_t>((length + 1) * sizeof(std::uint32_t))));
    if (points == nullptr) return -1;
    std::size_t count = length + 1;
    const int decoded = utf8_to_utf32(text, length, points, &count);
    if (decoded != 0) {
        ralMemFree(points);
        return decoded;
    }
    points[count] = kEndOfText;

    const std::size_t room = *size;
    if (room > 0) out[0] = '\0';
    const IpaSelector lookup = ipa_selector_for_dialect(dialect);
    std::size_t written = 0;
    std::size_t i = 0;
    while (i < count && written < room) {
        std::uint8_t consumed = 0;
        if (lookup != nullptr) {
            char phones[kLookupBufferSize] = {};
            if (lookup(points[i], points[i + 1], phones, sizeof phones, &consumed) == 0) {
                const std::size_t n = std::strlen(phones);
                if (n < room - written) std::memcpy(out + written, phones, n + 1);
                written += n;
            }
        }
        i += consumed != 0 ? 2 : 1;
    }
    ralMemFree(points);
    *size = written;
    return written >= room ? -3 : 0;
}

}  // namespace lorvana
