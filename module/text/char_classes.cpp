/*
 * Classifies characters and brings code points to Normalisation Form C. The class tests combine
 * fixed ranges with lookups in range tables, and the symbol test is built from the space,
 * ignorable and letter tests. Normalising takes three steps that depend on their order: split
 * characters into their parts, sort the marks behind each starter by combining class, then join
 * marks to starters again. Running out of memory is reported through the return value.
 */
#include "module/text/char_classes.h"

#include <cstring>

#include "module/text/unicode_tables.h"

namespace lorvana {

bool is_space16(char16_t u) {
    return u <= 0x20 || u == 0xA0 || (u >= 0x2000 && u <= 0x200B) || u == 0x2028 ||
           u == 0x2029 || u == 0x202F || u == 0x205F || u == 0x3000;
}

bool is_space32(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

void trim32(const char32_t** text, std::size_t* length) {
    // A text of nothing but white space ends here with length 0, so the second loop reads nothing.
    while (*length > 0 && is_space32((*text)[0])) {
        ++*text;
        --*length;
    }
    while (*length > 0 && is_space32((*text)[*length - 1])) --*length;
}

bool is_alnum_latin1(unsigned char b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
           b == 0xAA || b == 0xB5 || b == 0xBA || (b >= 0xC0 && b != 0xD7 && b != 0xF7);
}

bool is_ignorable(char32_t c) {
    return c == 0x034F || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           c == 0x2065 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFFA0 ||
           (c >= 0xE0000 && c <= 0xE0FFF) || find_range_value(format_table(), c) != 0;
}

bool is_letter_bmp(char32_t c) {
    return c <= 0xFFFF && find_range_value(letter_table(), c) != 0;
}

bool is_symbol(char32_t c) {
    if (c <= 0x20 || c == 0xA0 || (c >= 0x7F && c <= 0x9F)) return false;
    if (is_space32(c) || is_ignorable(c)) return false;
    if ((c >= '0' && c <= '9') || c == '!' || c == '?') return false;
    // Letters are looked up in this plane alone, so a character above U+FFFF, such as U+1F600,
    // goes on to true unless an earlier line refused it.
    if (c <= 0xFFFF && (c == ',' || c == '.' || c == ':' || c == ';' || is_letter_bmp(c)))
        return false;
    return true;
}

int range_value(char32_t c) {
    return find_range_value(combining_class_table(), c);
}

namespace {

// Stable insertion sort of each run of marks by combining class.
void canonical_order(char32_t* s, std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
        const char32_t c = s[i];
        const int cc = range_value(c);
        if (cc == 0) continue;
        std::size_t j = i;
        while (j > 0) {
            const int prev = range_value(s[j - 1]);
            // A starter (class 0) is a wall that no mark moves past, and an equal class stops the
            // move too, which keeps marks of one class in their given order. The sequence a,
            // U+0302 (class 230), U+0323 (class 220) becomes a, U+0323, U+0302.
            if (prev == 0 || prev <= cc) break;
            s[j] = s[j - 1];
            --j;
        }
        s[j] = c;
    }
}

// Canonical composition in place; answers the new length. A mark joins the
// last starter unless a character of class 0, or of the same or a higher
// class, stands between them.
std::size_t canonical_compose(char32_t* s, std::size_t n) {
    if (n == 0) return 0;
    std::size_t starter = 0;
    // Marks before the first starter have nothing to join: class 256
    // blocks them.
    int last_class = range_value(s[0]) == 0 ? 0 : 256;
    std::size_t out = 1;
    for (std::size_t i = 1; i < n; ++i) {
        const char32_t c = s[i];
        const int cc = range_value(c);
        // last_class 0: the starter is the character just before c.
        if (last_class == 0 || last_class < cc) {
            const char32_t composite = find_composite(s[starter], c);
            if (composite != 0) {
                // last_class stays as it was, because the joined mark has left the text and blocks
                // nothing. So a, U+0323, U+0302 becomes U+1EA1 first and then U+1EAD.
                s[starter] = composite;
                continue;
            }
        }
        if (cc == 0) starter = out;
        last_class = cc;
        s[out++] = c;
    }
    return out;
}

}  // namespace

int decompose(const char32_t* text, std::size_t count, CodePointBuffer& out) {
    out.clear();
    if (!out.reserve(count)) return 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Nothing below U+00C0 has a canonical decomposition, so plain text skips the lookup.
        const Decomposition* d = text[i] >= 0xC0 ? find_decomposition(text[i]) : nullptr;
        const bool ok = d ? out.append(d->parts, d->length) : out.push(text[i]);
        if (!ok) return 0;
    }
    canonical_order(out.data(), out.size());
    out.truncate(canonical_compose(out.data(), out.size()));
    return 1;
}

std::size_t decompose_in_place(char32_t* cps, std::size_t count, std::size_t capacity) {
    CodePointBuffer result;
    // An empty input gives 0 as well, so a caller that must tell it from a failure has to look at
    // count; on failure cps is untouched.
    if (!decompose(cps, count, result) || result.size() > capacity) return 0;
    if (result.size() > 0) std::memcpy(cps, result.data(), result.size() * sizeof(char32_t));
    return result.size();
}

}  // namespace lorvana
