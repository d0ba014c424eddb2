/*
 * Reads SSML text values and turns them into the engine's backquote annotations, or into small
 * integer codes for voices and languages. The prosody and break converters share one path: empty
 * the output, try a keyword table, then split the value into sign, number and unit and pick the
 * annotation by unit. The say-as functions work on a counted slice of text instead and rewrite its
 * contents. Nothing is kept between calls, so a caller passes in what a result depends on, such as
 * the current volume or voice.
 */
#include "filters/ssml_conversions.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Values are held at this limit digit by digit, so the next step of ten times the value plus a
// digit stays below 10^10 in 64 bits and the result fits 32 bits.
constexpr std::int64_t kNumberLimit = 999999999;
constexpr std::int32_t kLongestPause = 300000;  // ms
constexpr std::int32_t kLowestPitchHz = 40;
constexpr std::int32_t kHighestPitchHz = 422;
// The two ends of the rate curve in speed_from_words_per_minute: speed 0 gives 70750 / 1000 = 70
// and speed 250 gives 1297250 / 1000 = 1297. Change them together with the formula and
// kFastestSpeed.
constexpr std::int32_t kSlowestWpm = 70;
constexpr std::int32_t kFastestWpm = 1297;
constexpr std::int32_t kFastestSpeed = 250;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Plain ASCII arithmetic, independent of the locale; bytes of multi-byte UTF-8 characters pass
// through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_word(const char* a, const char* b) { return ralStrNICmp(0, a, b) == 0; }

std::int32_t clamp(std::int32_t v, std::int32_t low, std::int32_t high) {
    return v < low ? low : (v > high ? high : v);
}

// Converters call this before they look at the value, so a refused value leaves an empty text and
// not the buffer's old contents. It also means that the value must not lie in the output buffer:
// its first byte would be gone before it is read.
void write_empty(char* out, std::size_t size) {
    if (out != nullptr && size > 0) out[0] = '\0';
}

// A fixed text, which holds no format.
int write(char* out, std::size_t size, const char* text) {
    // A missing buffer is not an error: the call still answers 0, as for any accepted value.
    if (out == nullptr || size == 0) return 0;
    std::snprintf(out, size, "%s", text);
    return 0;
}

// A call without further arguments picks the plain overload above, so a text is read as a format
// only when arguments follow it. The answer is 0 even when snprintf has cut the text to the room.
template <typename... Args>
int write(char* out, std::size_t size, const char* format, Args... args) {
    if (out == nullptr || size == 0) return 0;
    std::snprintf(out, size, format, args...);
    return 0;
}

// Copies `length` bytes (cut to the room) and ends them with a NUL.
void write_bytes(char* out, std::size_t size, const char* text, std::size_t length) {
    if (out == nullptr || size == 0) return;
    const std::size_t n = length < size - 1 ? length : size - 1;
    if (n > 0) std::memcpy(out, text, n);
    out[n] = '\0';
}

// The annotation is a fragment that callers insert through %s, so a percent sign inside it, as in
// "%+50", comes out as it stands.
struct Keyword {
    const char* word;
    const char* annotation;
};

// Answers a pointer into the caller's table, or null when no word matches.
const Keyword* find_keyword(const Keyword* table, std::size_t count, const char* value) {
    for (std::size_t i = 0; i < count; ++i) {
        if (same_word(value, table[i].word)) return &table[i];
    }
    return nullptr;
}

struct Number {
    std::int32_t value;  // -1: no number
    char sign;           // '+', '-' or 0
    const char* unit;    // what follows the number
};

// The value must not be null. Test the number before the unit: without a number nothing is
// consumed and the unit points at the start of the value.
Number read_number(const char* value) {
    Number n{};
    std::size_t consumed = 0;
    n.value = prosody_number_parse(value, &n.sign, &consumed);
    n.unit = value + consumed;
    return n;
}

// Pitch and range differ only in their letter and the clamping of Hz.
int pitch_or_range(const char* value, char* out, std::size_t size, char letter, bool clamp_hz) {
    // Fragments that follow the letter: "high" gives " `vbst+6 " for pitch and " `vfst+6 " for
    // range.
    static constexpr Keyword kWords[] = {
        {"x-high", "st+12"}, {"high", "st+6"}, {"medium", "med"},
        {"default", "med"},  {"low", "st-6"},  {"x-low", "st-12"},
    };
    write_empty(out, size);
    if (value == nullptr) return -1;
    if (const Keyword* k = find_keyword(kWords, std::size(kWords), value)) {
        return write(out, size, " `v%c%s ", letter, k->annotation);
    }
    const Number n = read_number(value);
    // A negative value can only mean that no number was found, because a minus is kept apart:
    // "-5Hz" reads as value 5 with sign '-'.
    if (n.value < 0) return -1;
    // A signed number is a relative change and goes out with its sign and without clamping: "+2st"
    // becomes " `vbst+2 " and "-10%" becomes " `vb%-10 ".
    if (n.sign != 0) {
        if (std::strcmp(n.unit, "Hz") == 0) return write(out, size, " `v%chz%c%d ", letter, n.sign, n.value);
        if (std::strcmp(n.unit, "st") == 0) return write(out, size, " `v%cst%c%d ", letter, n.sign, n.value);
        if (same_word(n.unit, "%")) return write(out, size, " `v%c%%%c%d ", letter, n.sign, n.value);
        return -1;
    }
    // An absolute Hz value: "500Hz" gives " `vbhz422 " as pitch but " `vfhz500 " as range. An
    // unsigned "st" falls through to the refusal, while an unsigned percentage is written as an
    // increase.
    if (std::strcmp(n.unit, "Hz") == 0) {
        const std::int32_t hz = clamp_hz ? clamp(n.value, kLowestPitchHz, kHighestPitchHz) : n.value;
        return write(out, size, " `v%chz%d ", letter, hz);
    }
    if (same_word(n.unit, "%")) return write(out, size, " `v%c%%%c%d ", letter, '+', n.value);
    return -1;
}

}  // namespace

// Walks the text once: sign, whole digits, fraction. "+12.5Hz" stores '+', reads 12, rounds up
// because of the 5, consumes 5 characters and answers 13, leaving "Hz" as the unit. Either output
// pointer may be null.
std::int32_t prosody_number_parse(const char* text, char* sign, std::size_t* consumed) {
    if (sign != nullptr) *sign = 0;
    if (consumed != nullptr) *consumed = 0;
    if (text == nullptr) return -1;
    std::size_t i = 0;
    if (text[0] == '+' || text[0] == '-') {
        if (sign != nullptr) *sign = text[0];
        ++i;
    }
    std::int64_t whole = 0;
    bool digits = false;
    while (is_digit(text[i])) {
        whole = whole * 10 + (text[i] - '0');
        if (whole > kNumberLimit) whole = kNumberLimit;
        digits = true;
        ++i;
    }
    bool round_up = false;
    if (text[i] == '.') {
        ++i;
        if (is_digit(text[i])) {
            // Only the first fraction digit decides the rounding; the loop below merely steps over
            // the others, so "1.49" reads as 1.
            round_up = text[i] > '4';
            digits = true;
            while (is_digit(text[i])) ++i;
        }
    }
    // A lone sign or point ends here. *consumed is still 0 then, but *sign may already hold the
    // sign.
    if (!digits) return -1;
    if (consumed != nullptr) *consumed = i;
    // Rounding stops at the limit too, so the answer never exceeds it.
    if (round_up && whole < kNumberLimit) ++whole;
    return static_cast<std::int32_t>(whole);
}

int prosody_pitch(const char* value, char* out, std::size_t size) {
    return pitch_or_range(value, out, size, 'b', true);
}

int prosody_range(const char* value, char* out, std::size_t size) {
    return pitch_or_range(value, out, size, 'f', false);
}

// The rate rises with the speed, which is what makes bisection valid. For 180 the range narrows to
// 51 and 52, whose rates are 178 and 181; 181 is nearer, so the answer is 52.
std::int32_t speed_from_words_per_minute(std::int32_t wpm) {
    auto rate = [](std::int32_t v) { return (14 * v * v + 1406 * v + 70750) / 1000; };
    auto distance = [](std::int32_t a, std::int32_t b) { return a > b ? a - b : b - a; };
    std::int32_t lo = 0;
    std::int32_t hi = kFastestSpeed;
    while (lo != hi) {
        // Neighbours must be settled here: their middle is lo again, so the loop could repeat
        // forever. The strict comparison keeps the lower speed on a tie.
        if (hi - lo == 1) return distance(rate(hi), wpm) < distance(rate(lo), wpm) ? hi : lo;
        const std::int32_t middle = (lo + hi) / 2;
        if (wpm < rate(middle)) {
            hi = middle;
        } else {
            lo = middle;
        }
    }
    return lo;
}

// Three kinds of result: "fast" gives " `vs%+25 ", "+20" gives " `vswpm+20 " as a relative change,
// and a plain "180" goes through the rate curve and gives " `vs52 ".
int prosody_rate(const char* value, char* out, std::size_t size) {
    static constexpr Keyword kWords[] = {
        {"x-fast", "%+50"}, {"fast", "%+25"},  {"medium", "med"},
        {"default", "med"}, {"slow", "%-25"}, {"x-slow", "%-50"},
    };
    write_empty(out, size);
    if (value == nullptr) return -1;
    if (const Keyword* k = find_keyword(kWords, std::size(kWords), value)) {
        return write(out, size, " `vs%s ", k->annotation);
    }
    const Number n = read_number(value);
    if (n.value < 0) return -1;
    const bool percent = same_word(n.unit, "%");
    // Just a bare number or a percentage is accepted; other units are refused before the sign is
    // looked at.
    if (n.unit[0] != '\0' && !percent) return -1;
    if (n.sign != 0) {
        if (percent) return write(out, size, " `vs%%%c%d ", n.sign, n.value);
        return write(out, size, " `vswpm%c%d ", n.sign, n.value);
    }
    if (percent) return write(out, size, " `vs%%%c%d ", '+', n.value);
    return write(out, size, " `vs%d ", speed_from_words_per_minute(clamp(n.value, kSlowestWpm, kFastestWpm)));
}

// Unlike its neighbours it answers the volume itself, so 0 means silence and not merely success.
// The caller can pass that answer as `current` next time.
int prosody_volume(const char* value, char* out, std::size_t size, std::int32_t current) {
    struct Level {
        const char* word;
        std::int32_t volume;
    };
    static constexpr Level kLevels[] = {
        {"x-loud", 100}, {"loud", 90},   {"medium", 80},  {"soft", 50},
        {"x-soft", 30},  {"silent", 0},  {"default", 92},
    };
    write_empty(out, size);
    if (value == nullptr) return -1;
    // No level is negative, so -1 safely marks that no keyword matched.
    std::int32_t volume = -1;
    for (const Level& level : kLevels) {
        if (same_word(value, level.word)) volume = level.volume;
    }
    if (volume < 0) {
        const Number n = read_number(value);
        if (n.value < 0) return -1;
        std::int64_t v = 0;
        if (n.unit[0] == '\0') {
            // A sign makes the number relative to the current volume, and without one it is
            // absolute: at 80, "+30" gives 110, later cut to 100, while "30" gives 30.
            v = n.sign == '+' ? std::int64_t{current} + n.value
                : n.sign == '-' ? std::int64_t{current} - n.value
                                : n.value;
        } else if (same_word(n.unit, "%")) {
            // The percentage is taken of the current volume: at 80, "-25%" has a delta of 20 and
            // gives 60. An unsigned percentage is added. The product needs 64 bits, since the
            // number may be as large as 999999999.
            const std::int64_t delta = std::int64_t{n.value} * current / 100;
            v = n.sign == '-' ? std::int64_t{current} - delta : std::int64_t{current} + delta;
        } else {
            return -1;
        }
        volume = static_cast<std::int32_t>(v < 0 ? 0 : (v > 100 ? 100 : v));
    }
    // The writer's answer is dropped on purpose of the return value: the volume is answered even
    // when there is no buffer.
    write(out, size, " `vv%d ", volume);
    return volume;
}

int break_annotation(const char* value, char* out, std::size_t size) {
    static constexpr Keyword kWords[] = {
        {"none", "0"},        {"X-small", "1"},     {"x-weak", "1"},  {"Small", "250"},
        {"weak", "250"},      {"Medium", "500"},    {"Large", "1000"}, {"strong", "1000"},
        {"X-Large", "1500"},  {"x-strong", "1500"},
    };
    write_empty(out, size);
    if (value == nullptr) return -1;
    if (const Keyword* k = find_keyword(kWords, std::size(kWords), value)) {
        return write(out, size, " `p%s", k->annotation);
    }
    const Number n = read_number(value);
    // A pause is absolute, so a signed time is refused. A number without a unit is refused further
    // down.
    if (n.value < 0 || n.sign != 0) return -1;
    std::int64_t ms = 0;
    if (same_word(n.unit, "ms")) {
        ms = n.value;
    } else if (same_word(n.unit, "s")) {
        ms = std::int64_t{n.value} * 1000;
    } else {
        return -1;
    }
    // The limit is applied after the conversion to milliseconds, in 64 bits, so "400s" becomes
    // 400000 and then " `p300000".
    return write(out, size, " `p%d", static_cast<std::int32_t>(ms > kLongestPause ? kLongestPause : ms));
}

int emphasis_annotation(const char* level, char* out, std::size_t size) {
    write_empty(out, size);
    if (level == nullptr) return -1;
    // The percent fragment is passed as an argument so that it is not read as a format; the result
    // is " `p1 `vs%-20 ".
    if (same_word(level, "strong")) return write(out, size, " `p1 `vs%s ", "%-20");
    if (same_word(level, "moderate")) return write(out, size, " `p1 ");
    if (same_word(level, "none")) return write(out, size, " `0 ");
    if (same_word(level, "reduced")) return write(out, size, " `00 ");
    return -1;
}

std::int32_t gender_from_name(const char* gender) {
    if (gender == nullptr) return -1;
    if (same_word(gender, "male")) return 0;
    if (same_word(gender, "female")) return 1;
    return -1;
}

std::int32_t voice_gender(std::int32_t voice) {
    switch (voice) {
        case 1: case 3: case 4: case 5: case 7: return 0;
        case 2: case 6: case 8: return 1;
        default: return -1;
    }
}

namespace {

// The text read as a decimal number when it holds only digits (empty: 0);
// false otherwise.
bool read_digits(const char* text, std::int64_t* value) {
    // Spaces and signs count as non-digits. On a refusal *value is left untouched.
    std::int64_t v = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (!is_digit(*p)) return false;
        v = v * 10 + (*p - '0');
        if (v > kNumberLimit) v = kNumberLimit;
    }
    *value = v;
    return true;
}

}  // namespace

std::int32_t voice_from_age(const char* age, std::int32_t gender) {
    std::int64_t years = 0;
    if (age == nullptr || !read_digits(age, &years)) return -1;
    if (years < 15) return 3;
    // Any gender other than 0, also the -1 of an unknown name, takes the second choice: age 30
    // gives voice 1 for gender 0 and voice 2 otherwise.
    if (years < 60) return gender == 0 ? 1 : 2;
    return gender == 0 ? 8 : 7;
}

// An unknown gender keeps the current voice, whatever it is. Otherwise variants fall back to the
// base voice of their group, so voice 5 with gender 1 becomes 2; voice 3 stays for both genders,
// and a voice outside 1 to 8 answers -1.
std::int32_t voice_for_gender(std::int32_t current, std::int32_t gender) {
    if (gender != 0 && gender != 1) return current;
    switch (current) {
        case 1: case 2: case 4: case 5: case 6: return gender == 0 ? 1 : 2;
        case 3: return 3;
        case 7: case 8: return gender == 0 ? 8 : 7;
        default: return -1;
    }
}

// The variant number counts the alternatives to the given voice, not fixed voices. Voices 1, 4 and
// 5 form one group: variant 1 turns 1 into 4 but turns 4 into 1. Voices 2 and 6 form a pair. A
// number without an alternative, or a text that is not a number, keeps the voice.
std::int32_t voice_for_variant(const char* variant, std::int32_t voice) {
    std::int64_t n = 0;
    if (variant == nullptr || !read_digits(variant, &n)) return voice;
    switch (voice) {
        case 1: return n == 1 ? 4 : (n == 2 ? 5 : 1);
        case 2: return n == 1 ? 6 : 2;
        case 4: return n == 1 ? 1 : (n == 2 ? 5 : 4);
        case 5: return n == 1 ? 1 : (n == 2 ? 4 : 5);
        case 6: return n == 1 ? 2 : 6;
        default: return voice;
    }
}

// The bracket is left open, so the date text and the closing bracket have to follow. The table's
// spelling is written, so "MDY" also gives " `datemdy[".
int sayas_date_format(const char* format, char* out, std::size_t size) {
    static constexpr const char* kFormats[] = {"mdy", "ymd", "dmy", "ydm", "my", "md", "dm", "ym"};
    write_empty(out, size);
    if (format == nullptr) return -1;
    for (const char* f : kFormats) {
        if (same_word(format, f)) return write(out, size, " `date%s[", f);
    }
    return -1;
}

int sayas_cardinal(const char* text, char* out, std::size_t size, std::size_t length) {
    write_empty(out, size);
    if (text == nullptr || length == 0) return 0;
    std::size_t start = 0;
    std::size_t end = length;
    while (start < end && is_space(text[start])) ++start;
    while (end > start && is_space(text[end - 1])) --end;
    if (start == end) return write(out, size, "0");
    // The first character after trimming decides the reading: a digit commits to a digit string,
    // anything else to a Roman numeral.
    if (is_digit(text[start])) {
        for (std::size_t i = start; i < end; ++i) {
            if (!is_digit(text[i])) {
                // A refusal copies the untrimmed text, spaces included; success writes the trimmed
                // digits as they are, with leading zeros and without a limit on their number.
                write_bytes(out, size, text, length);
                return -1;
            }
        }
        write_bytes(out, size, text + start, end - start);
        return 1;
    }
    std::int64_t sum = 0;
    std::int64_t previous = 0;
    for (std::size_t i = start; i < end; ++i) {
        std::int64_t value = 0;
        switch (upper(text[i])) {
            case 'C': value = 100; break;
            case 'D': value = 500; break;
            case 'I': value = 1; break;
            case 'L': value = 50; break;
            case 'M': value = 1000; break;
            case 'V': value = 5; break;
            case 'X': value = 10; break;
            default:
                write_bytes(out, size, text, length);
                return -1;
        }
        sum += value;
        // A smaller numeral before a larger one has already been added once, so it is taken off
        // twice. XIV runs 10, 11, then 16 - 2 = 14. The order of the letters is not checked: IC
        // reads as 99.
        if (value > previous) sum -= 2 * previous;
        previous = value;
    }
    return write(out, size, "%lld", static_cast<long long>(sum));
}

int sayas_date(const char* text, char* out, std::size_t size, std::size_t length) {
    write_empty(out, size);
    if (text == nullptr || length < 8 || length > 12) return -1;
    std::size_t start = 0;
    while (start < length && text[start] == ' ') ++start;
    // Checked again after the skip, because the field tests below read eight characters from p.
    if (length - start < 8) return -1;
    const char* p = text + start;
    auto all_digits = [](const char* s, int n) {
        for (int i = 0; i < n; ++i) {
            if (!is_digit(s[i])) return false;
        }
        return true;
    };
    const bool year = all_digits(p, 4);
    const bool month = all_digits(p + 4, 2);
    const bool day = all_digits(p + 6, 2);
    if (!month) return -1;
    // The precisions cut each field out of the run of digits and keep snprintf from reading on, so
    // the text needs no NUL.
    if (year && day) return write(out, size, " `datemdy[%.2s/%.2s/%.4s]", p + 4, p + 6, p);
    if (day) return write(out, size, " `datemd[%.2s/%.2s]", p + 4, p + 6);
    if (year) return write(out, size, " `datemy[%.2s/%.4s]", p + 4, p);
    write(out, size, "%.2s", p + 4);
    return 1;
}

int sayas_boolean(const char* text, char* out, std::size_t size, std::size_t length) {
    write_empty(out, size);
    if (text == nullptr || out == nullptr || size == 0) return 0;
    const std::size_t n = length < size - 1 ? length : size - 1;
    for (std::size_t i = 0; i < n; ++i) out[i] = lower(text[i]);
    out[n] = '\0';
    return 0;
}

// The symbols go in unchanged; turning IPA into them is the work of ipa_to_phonemes.
int phoneme_annotation(const char* ph, char* out, std::size_t size) {
    write_empty(out, size);
    if (ph == nullptr) return -1;
    return write(out, size, " `[%s]", ph);
}

// The first part of the tag picks the language and the second may refine it to a regional code;
// later parts are ignored. An unlisted region keeps the language's code, so "en-US" gives 0x10000.
std::uint32_t xml_lang_to_dialect(const char* tag, std::size_t length) {
    struct Language {
        const char* part;
        std::uint32_t code;
    };
    static constexpr Language kLanguages[] = {
        {"EN", 0x10000}, {"ES", 0x20000}, {"FR", 0x30000}, {"DE", 0x40000}, {"IT", 0x50000},
        {"ZH", 0x60000}, {"PT", 0x70000}, {"JA", 0x80000}, {"FI", 0x90000}, {"KO", 0xa0000},
        {"NL", 0xc0000}, {"NO", 0xd0000}, {"SV", 0xe0000}, {"DA", 0xf0000}, {"PL", 0x110000},
    };
    if (tag == nullptr) return 0;
    std::size_t n = 0;
    while (n < length && tag[n] != '\0') ++n;
    auto is_separator = [](char c) { return c == '-' || c == '_'; };
    // A part equals a word of capitals when it has its length and its
    // letters, compared after upper-casing.
    auto part_is = [](const char* part, std::size_t part_length, const char* word) {
        // Equal length is required first, so neither "e" nor "eng" matches "EN", and the loop
        // stays within both texts.
        if (std::strlen(word) != part_length) return false;
        for (std::size_t i = 0; i < part_length; ++i) {
            if (upper(part[i]) != word[i]) return false;
        }
        return true;
    };
    std::size_t first_end = 0;
    while (first_end < n && !is_separator(tag[first_end])) ++first_end;
    std::uint32_t code = 0;
    for (const Language& language : kLanguages) {
        if (part_is(tag, first_end, language.part)) code = language.code;
    }
    // Past this point tag[first_end] is a separator, so the second part starts inside the tag or
    // right at its end. For "en-" it is empty and matches no region.
    if (code == 0 || first_end == n) return code;
    const char* second = tag + first_end + 1;
    std::size_t second_length = 0;
    while (first_end + 1 + second_length < n && !is_separator(second[second_length])) ++second_length;
    auto second_is = [&](const char* word) { return part_is(second, second_length, word); };
    switch (code) {
        case 0x10000:
            for (const char* region : {"GB", "UK", "VG", "IO", "IE", "ZA", "IN", "AU", "CA"}) {
                if (second_is(region)) return 0x10001;
            }
            return code;
        case 0x20000: return second_is("MX") ? 0x20001 : code;
        case 0x30000: return second_is("CA") ? 0x30001 : code;
        case 0x60000:
            if (second_is("TW")) return 0x60001;
            if (second_is("HK")) return 0xb0001;
            return code;
        default: return code;
    }
}

}  // namespace lorvana
