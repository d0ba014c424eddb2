#include "module/text/text_sanitizer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "module/text/char_classes.h"

namespace lorvana {
namespace {

inline constexpr std::size_t kMinOutputBytes = 4096;
inline constexpr char32_t kBlackFlag = 0x1F3F4;
inline constexpr char32_t kCancelTag = 0xE007F;
inline constexpr char32_t kZeroWidthJoiner = 0x200D;
inline constexpr char kEmpty[] = "";

bool is_regional_indicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
bool is_tag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }
bool is_skin_tone(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_c1_or_delete(char32_t c) { return c >= 0x7F && c <= 0x9F; }

// Visible for the lone-character test.
bool is_visible(char32_t c) {
    return c > 0x20 && c != 0xA0 && !is_c1_or_delete(c) && !is_ignorable(c);
}

// The code page 1252 characters above U+00FF, which the engine text spells.
bool is_cp1252_extra(char32_t c) {
    switch (c) {
    case 0x0152: case 0x0153: case 0x0160: case 0x0161: case 0x0178: case 0x017D:
    case 0x017E: case 0x0192: case 0x02C6: case 0x02DC: case 0x2013: case 0x2014:
    case 0x2018: case 0x2019: case 0x201A: case 0x201C: case 0x201D: case 0x201E:
    case 0x2020: case 0x2021: case 0x2022: case 0x2026: case 0x2030: case 0x2039:
    case 0x203A: case 0x20AC: case 0x2122:
        return true;
    default:
        return false;
    }
}

// The bytes of one code point in engine text; null when it counts as white
// space. One or two code points above U+00FF are spelled in ASCII.
const char* engine_spelling(char32_t c, char (&byte)[2]) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == '`') return nullptr;
    if (c <= 0xFF) {
        byte[0] = static_cast<char>(static_cast<unsigned char>(c));
        byte[1] = '\0';
        return byte;
    }
    switch (c) {
    case 0x0152: return "OE";
    case 0x0153: return "oe";
    case 0x0160: return "S";
    case 0x0161: return "s";
    case 0x0178: return "Y";
    case 0x017D: return "Z";
    case 0x017E: return "z";
    case 0x0192: return "f";
    case 0x02C6: return "^";
    case 0x02DC: return "~";
    case 0x2013: case 0x2014: return "-";
    case 0x2018: case 0x2019: case 0x201A: return "'";
    case 0x201C: case 0x201D: case 0x201E: return "\"";
    case 0x2026: return "...";
    case 0x2039: return "\xAB";
    case 0x203A: return "\xBB";
    default: return nullptr;
    }
}

// Puts the NUL after the text without counting it.
bool terminate(ByteBuffer& text) {
    if (!text.push('\0')) return false;
    text.truncate(text.size() - 1);
    return true;
}

bool push_name(CodePointBuffer& dst, const char32_t* name, std::size_t length) {
    return dst.push(' ') && dst.append(name, length) && dst.push(' ');
}

bool is_clitic(const char32_t* part, std::size_t length) {
    static constexpr const char* kClitics[] = {
        "me", "te", "se", "lhe", "lhes", "nos", "vos", "o", "a", "os", "as",
        "lo", "la", "los", "las", "no", "na", "nas", "vo", "mo", "ma", "mos",
        "mas", "to", "ta", "tos", "tas", "lho", "lha", "lhos", "lhas"};
    if (length == 0 || length > 4) return false;
    char lower[5] = {};
    for (std::size_t i = 0; i < length; ++i) {
        const char32_t c = part[i];
        if (c >= 'A' && c <= 'Z') {
            lower[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c >= 'a' && c <= 'z') {
            lower[i] = static_cast<char>(c);
        } else {
            return false;
        }
    }
    return std::any_of(std::begin(kClitics), std::end(kClitics),
                       [&](const char* clitic) { return std::strcmp(clitic, lower) == 0; });
}

// A future or conditional with mesoclisis ("dir-se-á"): three or more
// parts, none empty, clitics in the middle, a lone á or Á last.
bool is_mesoclisis(const char32_t* word, std::size_t length) {
    std::size_t parts = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= length; ++i) {
        if (i < length && word[i] != '-') continue;
        const std::size_t part_length = i - start;
        if (part_length == 0) return false;
        const bool last = i == length;
        if (parts > 0 && !last && !is_clitic(word + start, part_length)) return false;
        if (last && (part_length != 1 || (word[start] != 0xE1 && word[start] != 0xC1)))
            return false;
        ++parts;
        start = i + 1;
    }
    return parts >= 3;
}

// The º of "30 ºC": a digit before it (with at most one space between), C
// or F after it (with at most one space between) and no letter after that.
bool is_degree_sign(const CodePointBuffer& s, std::size_t i) {
    const auto space = [](char32_t c) { return c == ' ' || c == 0xA0; };
    const bool digit_before =
        (i >= 1 && is_digit(s[i - 1])) || (i >= 2 && space(s[i - 1]) && is_digit(s[i - 2]));
    if (!digit_before) return false;
    std::size_t j = i + 1;
    if (j < s.size() && space(s[j])) ++j;
    if (j >= s.size()) return false;
    const char32_t unit = s[j];
    if (unit != 'C' && unit != 'c' && unit != 'F' && unit != 'f') return false;
    return j + 1 >= s.size() || !is_letter_bmp(s[j + 1]);
}

// End of the cluster that starts at i: a symbol takes the zero-width
// joiners with the code point after each, ignorables and skin tones.
std::size_t cluster_end(const CodePointBuffer& s, std::size_t i) {
    std::size_t j = i + 1;
    if (!is_symbol(s[i])) return j;
    while (j < s.size()) {
        if (s[j] == kZeroWidthJoiner) {
            j += j + 1 < s.size() ? 2 : 1;
        } else if (is_ignorable(s[j]) || is_skin_tone(s[j])) {
            ++j;
        } else {
            break;
        }
    }
    return j;
}

}  // namespace

int TextSanitizer::load_tables(const unsigned char* descriptions, std::size_t descriptions_length,
                               const unsigned char* flags, std::size_t flags_length,
                               const unsigned char* isolated, std::size_t isolated_length) {
    return lorvana::load_tables(tables_, descriptions, descriptions_length, flags, flags_length,
                                isolated, isolated_length);
}

// Step 1: a surrogate pair gives one code point; a lone surrogate stays as
// a code point of its own value.
bool TextSanitizer::to_code_points(const char16_t* units, std::size_t count,
                                   CodePointBuffer& dst) {
    dst.clear();
    if (!dst.reserve(count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        dst.push(c);
    }
    return true;
}

// Step 2: two regional indicators, or a black flag with its tags up to the
// cancel tag, become " name " when the flag table knows them.
bool TextSanitizer::name_flags(const CodePointBuffer& src, CodePointBuffer& dst) {
    dst.clear();
    const std::size_t n = src.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t length = 0;
        if (is_regional_indicator(src[i]) && i + 1 < n && is_regional_indicator(src[i + 1])) {
            length = 2;
        } else if (src[i] == kBlackFlag && i + 1 < n && is_tag(src[i + 1])) {
            std::size_t j = i + 1;
            while (j < n && is_tag(src[j])) {
                if (src[j++] == kCancelTag) break;
            }
            length = j - i;
        }
        if (length > 0) {
            if (const FlagEntry* flag = find_flag(tables_.flags, src.data() + i, length)) {
                if (!push_name(dst, flag->name, flag->name_length)) return false;
                i += length;
                continue;
            }
        }
        if (!dst.push(src[i++])) return false;
    }
    return true;
}

// Step 4: typographic signs become their ASCII or Latin-1 forms.
bool TextSanitizer::map_typography(const CodePointBuffer& src, CodePointBuffer& dst) {
    dst.clear();
    for (std::size_t i = 0; i < src.size(); ++i) {
        const char32_t c = src[i];
        bool ok;
        switch (c) {
        case 0x2103: ok = dst.push(0xB0) && dst.push('C'); break;
        case 0x2109: ok = dst.push(0xB0) && dst.push('F'); break;
        case 0x2018: case 0x2019: ok = dst.push('\''); break;
        case 0x201C: case 0x201D: ok = dst.push('"'); break;
        case 0x2010: case 0x2011: case 0x2013: case 0x2014: case 0x2212: ok = dst.push('-'); break;
        case 0xA0: ok = dst.push(' '); break;
        case 0xBA: ok = dst.push(is_degree_sign(src, i) ? 0xB0 : 0xBA); break;
        default: ok = dst.push(c); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Step 5: "dir-se-á" becomes "dir-se-áh", so that the final á is read open.
bool TextSanitizer::mark_mesoclisis(const CodePointBuffer& src, CodePointBuffer& dst) {
    dst.clear();
    const std::size_t n = src.size();
    const auto word_char = [](char32_t c) { return c == '-' || is_letter_bmp(c); };
    for (std::size_t i = 0; i < n;) {
        if (!word_char(src[i])) {
            if (!dst.push(src[i++])) return false;
            continue;
        }
        std::size_t end = i;
        while (end < n && word_char(src[end])) ++end;
        std::size_t word_end = end;
        while (word_end > i && src[word_end - 1] == '-') --word_end;
        if (!dst.append(src.data() + i, word_end - i)) return false;
        if (word_end > i && is_mesoclisis(src.data() + i, word_end - i)) {
            if (!dst.push(src[word_end - 1] == 0xC1 ? 'H' : 'h')) return false;
        }
        if (!dst.append(src.data() + word_end, end - word_end)) return false;
        i = end;
    }
    return true;
}

// Step 6: a message that is one visible character is spoken by its name.
bool TextSanitizer::name_lone_character(const CodePointBuffer& src, CodePointBuffer& dst) {
    dst.clear();
    std::size_t visible = 0;
    char32_t lone = 0;
    for (std::size_t i = 0; i < src.size() && visible < 2; ++i) {
        if (is_visible(src[i])) {
            ++visible;
            lone = src[i];
        }
    }
    const CharEntry* entry = visible == 1 ? find_char(tables_.isolated, lone) : nullptr;
    if (entry == nullptr) return dst.append(src.data(), src.size());
    return dst.append(entry->name, entry->name_length);
}

// Step 7: a run of equal symbol clusters keeps its first three and " ... ".
bool TextSanitizer::cut_repeats(const CodePointBuffer& src, CodePointBuffer& dst) {
    static constexpr char32_t kCut[] = {' ', '.', '.', '.', ' '};
    dst.clear();
    std::size_t previous = 0;         // start of the previous symbol cluster
    std::size_t previous_length = 0;  // 0: the previous cluster was no symbol
    std::size_t run = 0;
    for (std::size_t i = 0; i < src.size();) {
        const std::size_t end = cluster_end(src, i);
        const std::size_t length = end - i;
        if (!is_symbol(src[i])) {
            previous_length = 0;
            run = 0;
        } else if (length == previous_length &&
                   std::equal(src.data() + i, src.data() + end, src.data() + previous)) {
            ++run;
        } else {
            run = 1;
        }
        if (is_symbol(src[i])) {
            previous = i;
            previous_length = length;
        }
        if (run <= 3) {
            if (!dst.append(src.data() + i, length)) return false;
        } else if (run == 4) {
            if (!dst.append(kCut, std::size(kCut))) return false;
        }
        i = end;
    }
    return true;
}

// Step 8: invisible characters go, the description table names what it
// knows, and what the engine text cannot hold becomes a space.
bool TextSanitizer::reduce_repertoire(const CodePointBuffer& src, CodePointBuffer& dst) {
    dst.clear();
    for (std::size_t i = 0; i < src.size(); ++i) {
        const char32_t c = src[i];
        if (is_ignorable(c)) continue;
        const bool control = c < 0x20 || is_c1_or_delete(c);
        const bool looked_up = !control || (c >= 0x09 && c <= 0x0D);
        const CharEntry* entry = looked_up ? find_char(tables_.descriptions, c) : nullptr;
        bool ok;
        if (entry != nullptr) {
            ok = push_name(dst, entry->name, entry->name_length);
        } else if (control) {
            ok = dst.push(' ');
        } else if (c <= 0xFF || is_cp1252_extra(c)) {
            ok = dst.push(c);
        } else {
            ok = dst.push(' ');
        }
        if (!ok) return false;
    }
    return true;
}

// Step 9: bytes, with every run of white space one space and none at the
// ends; the soft hyphen goes without splitting its word.
bool TextSanitizer::encode(const CodePointBuffer& src) {
    out_.clear();
    const std::size_t n = src.size();
    if (n > (SIZE_MAX - 8) / 3 || !out_.reserve(std::max(kMinOutputBytes, 3 * n + 8)))
        return false;
    bool space = false;
    char byte[2];
    for (std::size_t i = 0; i < n; ++i) {
        if (src[i] == 0xAD) continue;
        const char* spelling = engine_spelling(src[i], byte);
        if (spelling == nullptr) {
            space = out_.size() > 0;
            continue;
        }
        if (space && !out_.push(' ')) return false;
        space = false;
        if (!out_.append(spelling, std::strlen(spelling))) return false;
    }
    return terminate(out_);
}

// Steps 10 and 11: the word fixes when an option is on, then a lone e or o
// spelled so that the engine reads it open.
bool TextSanitizer::fix_words_and_vowel(int single) {
    if (options_ != 0 && out_.size() > 0 && out_.size() <= INT_MAX) {
        const char* fixed = nullptr;
        const int length = word_fix_(out_.data(), static_cast<int>(out_.size()), options_, &fixed);
        if (length < 0) return false;
        if (fixed != out_.data() || static_cast<std::size_t>(length) != out_.size()) {
            fixed_.clear();
            if (!fixed_.append(fixed, static_cast<std::size_t>(length))) return false;
            out_.clear();
            if (!out_.append(fixed_.data(), fixed_.size()) || !terminate(out_)) return false;
        }
    }
    if (single && out_.size() == 1) {
        const char c = out_[0];
        const char* open = c == 'e' || c == 'E' ? "eh" : c == 'o' || c == 'O' ? "oh" : nullptr;
        if (open != nullptr) {
            out_.clear();
            if (!out_.append(open, 2) || !terminate(out_)) return false;
        }
    }
    return true;
}

std::size_t TextSanitizer::sanitize(const char16_t* units, std::size_t count, int single,
                                    const char** out_text) {
    *out_text = kEmpty;
    if (units == nullptr || count == 0) return 0;
    CodePointBuffer* cur = &buffers_[0];
    CodePointBuffer* next = &buffers_[1];
    const auto advance = [&] { std::swap(cur, next); };

    if (!to_code_points(units, count, *cur)) return 0;
    if (tables_.flags.count > 0) {
        if (!name_flags(*cur, *next)) return 0;
        advance();
    }
    if (std::any_of(cur->data(), cur->data() + cur->size(), [](char32_t c) { return c >= 0xC0; })) {
        if (!decompose(cur->data(), cur->size(), *next)) return 0;
        advance();
    }
    if (!map_typography(*cur, *next)) return 0;
    advance();
    if (std::any_of(cur->data(), cur->data() + cur->size(),
                    [](char32_t c) { return c == 0xE1 || c == 0xC1; })) {
        if (!mark_mesoclisis(*cur, *next)) return 0;
        advance();
    }
    if (single && tables_.isolated.count > 0) {
        if (!name_lone_character(*cur, *next)) return 0;
        advance();
    }
    if (options_ & kOptionFalaMelhorada) {
        if (!cut_repeats(*cur, *next)) return 0;
        advance();
    }
    if (!reduce_repertoire(*cur, *next)) return 0;
    advance();
    if (!encode(*cur) || !fix_words_and_vowel(single)) return 0;
    *out_text = out_.data();
    return out_.size();
}

TextSanitizer& module_sanitizer() {
    // One per process: the speech job prepares every message on the main
    // thread, and the tables are parsed once at start-up.
    static TextSanitizer sanitizer;
    return sanitizer;
}

int load_tables(const unsigned char* descriptions, std::size_t descriptions_length,
                const unsigned char* flags, std::size_t flags_length,
                const unsigned char* isolated, std::size_t isolated_length) {
    return module_sanitizer().load_tables(descriptions, descriptions_length, flags, flags_length,
                                          isolated, isolated_length);
}

void sanitizer_options(SettingsOptions options) {
    module_sanitizer().set_options(options);
}

std::size_t sanitize_text(const char16_t* units, std::size_t count, int single,
                          const char** out_text) {
    return module_sanitizer().sanitize(units, count, single, out_text);
}

std::size_t sanitize_single(const char16_t* units, std::size_t count, const char** out_text) {
    return sanitize_text(units, count, 1, out_text);
}

}  // namespace lorvana
