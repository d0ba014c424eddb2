// Test helpers: UTF-8 literals to UTF-16 input and to Latin-1 engine text.
#pragma once

#include <string>
#include <string_view>

#include "module/text/embedded_tables.h"
#include "module/text/text_sanitizer.h"
#include "module/text/utf8_decode.h"

namespace lorvana::test {

inline std::u32string code_points(std::string_view utf8) {
    std::u32string out;
    std::size_t pos = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    while (pos < utf8.size()) out.push_back(utf8_next(bytes, utf8.size(), &pos));
    return out;
}

// Code points from 0x10000 up become a surrogate pair. For U+1F1E7 the offset is 0xF1E7: its upper
// bits, 0x3C, give 0xD83C and its low ten, 0x1E7, give 0xDDE7.
inline std::u16string utf16(std::u32string_view cps) {
    std::u16string out;
    for (char32_t c : cps) {
        if (c >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

inline std::u16string utf16(std::string_view utf8) { return utf16(code_points(utf8)); }

// A UTF-8 literal of Latin-1 characters as engine bytes.
inline std::string latin1(std::string_view utf8) {
    std::string out;
    // The cast keeps only the low byte, so the literal must stay at or below U+00FF: a euro sign,
    // U+20AC, would turn into 0xAC.
    for (char32_t c : code_points(utf8)) out.push_back(static_cast<char>(c));
    return out;
}

inline void load_embedded(TextSanitizer& sanitizer) {
    const EmbeddedText d = embedded_descriptions();
    const EmbeddedText f = embedded_flags();
    const EmbeddedText i = embedded_isolated();
    sanitizer.load_tables(d.bytes, d.length, f.bytes, f.length, i.bytes, i.length);
}

// Copies the result by its length, so the returned string no longer depends on the memory behind
// out and a zero byte inside wouldn't cut it short.
inline std::string sanitize(TextSanitizer& sanitizer, const std::u16string& text, int single) {
    const char* out = nullptr;
    const std::size_t n = sanitizer.sanitize(text.data(), text.size(), single, &out);
    return std::string(out, n);
}

}  // namespace lorvana::test
