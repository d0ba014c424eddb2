/*
 * Decodes one character per call: the lead byte fixes how many continuation bytes follow and the
 * least value allowed for that length.
 */
#include "module/text/utf8_decode.h"

namespace lorvana {

char32_t utf8_next(const unsigned char* text, std::size_t length, std::size_t* pos) {
    const unsigned char lead = text[*pos];
    // Only the lead byte is passed here; the rest is added on success, so a failed sequence
    // resumes at its second byte.
    ++*pos;
    if (lead < 0x80) return lead;
    int extra;
    char32_t cp;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, cp = lead & 0x07, least = 0x10000;
    } else {
        return kReplacementCharacter;  // stray continuation byte or bad lead
    }
    if (length - *pos < static_cast<std::size_t>(extra)) return kReplacementCharacter;
    for (int i = 0; i < extra; ++i) {
        const unsigned char next = text[*pos + i];
        if ((next & 0xC0) != 0x80) return kReplacementCharacter;
        cp = (cp << 6) | (next & 0x3F);
    }
    // E0 80 80 yields 0, below 0x800, and is refused as overlong.
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacementCharacter;
    *pos += extra;
    return cp;
}

}  // namespace lorvana
