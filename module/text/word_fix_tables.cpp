// Compiles the UTF-8 sources of the word-fix tables into one Latin-1 pool at
// build time. A source text with a character outside Latin-1, a key longer
// than kRespellKeyMax or a rule whose position does not name the vowel it
// accents stops the build.
#include "module/text/word_fix_tables.h"

#include <array>
#include <cstddef>

namespace lorvana {
namespace {

// Column values of the sources.
constexpr RespellMode kAnyCase = RespellMode::any_case;
constexpr RespellMode kExactUpper = RespellMode::exact_upper;
constexpr RespellMode kExactLower = RespellMode::exact_lower;
constexpr RespellMode kBrand = RespellMode::brand;
constexpr bool kPlural = true;
constexpr bool kSingle = false;

// A row as written in the .inc file, in UTF-8; build_tables turns its two texts into pool offsets.
struct RespellSource {
    std::string_view key;
    std::string_view respelling;
    RespellMode mode;
    bool plural;
};

struct ExceptionSource {
    std::string_view word;
    bool plural;
};

// pattern: ^ before it ties it to the start of the word, $ after it to the end.
struct RuleSource {
    // The position of a rule counts Latin-1 characters after the ^ is taken off: in ^agu, position
    // 2 is the u.
    std::string_view pattern;
    int position;
    std::string_view replacement = "ü";
};

constexpr RespellSource kRespellSource[] = {
#include "module/text/respelling_dictionary.inc"
};

constexpr ExceptionSource kExceptionSource[] = {
#include "module/text/word_exceptions.inc"
};

constexpr RuleSource kDiaeresisSource[] = {
#include "module/text/diaeresis_rules.inc"
};

constexpr RuleSource kAcuteSource[] = {
#include "module/text/acute_rules.inc"
};

// Names of the letters A .. Z; the vowels have none.
constexpr std::string_view kLetterNameSource[26] = {
    "", "bê", "cê", "dê", "", "éfe", "gê", "agá", "", "jota", "cá", "éle", "eme",
    "ene", "", "pê", "quê", "erre", "esse", "tê", "", "vê", "dáblio", "xis", "ípsslon", "zê",
};

// The bytes of a rule pattern without its ^ and $ marks.
constexpr std::string_view pattern_body(std::string_view pattern) {
    // Each mark is tested on what is left, so an empty pattern or a lone ^ gives an empty body,
    // which make_rule refuses.
    if (!pattern.empty() && pattern.front() == '^') pattern.remove_prefix(1);
    if (!pattern.empty() && pattern.back() == '$') pattern.remove_suffix(1);
    return pattern;
}

// Calls every source text once, in pool order.
template <typename Visit>
constexpr void for_each_text(Visit&& visit) {
    // The pool is measured through this function but filled by build_tables, so a table added to
    // one must be added to the other, or the build stops.
    for (const RespellSource& r : kRespellSource) {
        visit(r.key);
        visit(r.respelling);
    }
    for (const ExceptionSource& e : kExceptionSource) visit(e.word);
    for (const RuleSource& r : kDiaeresisSource) visit(pattern_body(r.pattern));
    for (const RuleSource& r : kAcuteSource) visit(pattern_body(r.pattern));
    for (std::string_view name : kLetterNameSource) visit(name);
}

// Decodes UTF-8 limited to U+0000 .. U+00FF; calls out(byte) per character.
template <typename Out>
constexpr void to_latin1(std::string_view utf8, Out&& out) {
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out(static_cast<char>(b));
            i += 1;
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            // C2 and C3 are the leads of U+0080 to U+00FF, and their low two bits become the top
            // two bits of the byte: ê is C3 AA, so 3 << 6 gives C0, and adding 2A gives EA.
            out(static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F)));
            i += 2;
        } else {
            // A throw reached while a constexpr variable is being computed is a compile error, so
            // a bad source text cannot get into the program.
            throw "a word-fix table holds a character outside Latin-1";
        }
    }
}

// Counts by running the real decoder with a callback that stores nothing, so measured and written
// sizes agree: bê is three UTF-8 bytes but counts as 2.
constexpr std::size_t latin1_size(std::string_view utf8) {
    std::size_t n = 0;
    to_latin1(utf8, [&](char) { ++n; });
    return n;
}

constexpr std::size_t pool_size() {
    std::size_t n = 0;
    for_each_text([&](std::string_view text) { n += latin1_size(text); });
    return n;
}

constexpr std::size_t kPoolSize = pool_size();
// PoolText holds an offset in 32 bits.
static_assert(kPoolSize < (std::size_t{1} << 32));

struct Tables {
    std::array<char, kPoolSize> pool{};
    std::array<RespellRow, std::size(kRespellSource)> respelling{};
    std::array<ExceptionRow, std::size(kExceptionSource)> exceptions{};
    std::array<CharRule, std::size(kDiaeresisSource)> diaeresis{};
    std::array<CharRule, std::size(kAcuteSource)> acute{};
    std::array<PoolText, 26> letters{};
};

// Appends texts one after another and hands back where each landed. Equal texts are not merged;
// each takes its own bytes.
struct PoolWriter {
    std::array<char, kPoolSize>& pool;
    std::size_t used = 0;

    constexpr PoolText add(std::string_view utf8) {
        const auto offset = static_cast<std::uint32_t>(used);
        to_latin1(utf8, [&](char c) { pool[used++] = c; });
        // PoolText holds the length in 16 bits, so the cast below would cut a longer text.
        if (used - offset > 0xFFFF) throw "a word-fix table text is too long";
        return {offset, static_cast<std::uint16_t>(used - offset)};
    }
};

// The single Latin-1 letter of an accent, and the vowel it goes on.
constexpr char single_latin1(std::string_view utf8) {
    // Measured after decoding, so the two UTF-8 bytes of ü pass as one letter. Swapping one byte
    // for one byte keeps a word's length, which fix_word relies on.
    if (latin1_size(utf8) != 1) throw "a rule replaces one letter by one letter";
    char c = 0;
    to_latin1(utf8, [&](char b) { c = b; });
    return c;
}

constexpr char base_vowel(char accented) {
    switch (static_cast<unsigned char>(accented)) {
    case 0xFC: return 'u';  // ü
    case 0xF3: return 'o';  // ó
    case 0xE9: return 'e';  // é
    default: throw "a rule puts an accent the word fixes do not use";
    }
}

constexpr CharRule make_rule(PoolWriter& w, const RuleSource& source) {
    const std::string_view body = pattern_body(source.pattern);
    const PoolText pattern = w.add(body);
    const char replacement = single_latin1(source.replacement);
    // This also stops an empty pattern, since no position is below a length of 0; front() and
    // back() further down therefore have a character to read.
    if (source.position < 0 || static_cast<std::size_t>(source.position) >= pattern.length)
        throw "a rule position lies outside its pattern";
    // Compares with the pool byte just written: in gue, position 1 is the u, so ü is accepted
    // there and é is not.
    if (w.pool[pattern.offset + source.position] != base_vowel(replacement))
        throw "a rule position does not name the vowel it accents";
    return {pattern, static_cast<std::uint8_t>(source.position),
            static_cast<std::uint8_t>(source.pattern.front() == '^'),
            static_cast<std::uint8_t>(source.pattern.back() == '$'), replacement};
}

constexpr Tables build_tables() {
    Tables t;
    PoolWriter w{t.pool};
    for (std::size_t i = 0; i < std::size(kRespellSource); ++i) {
        const RespellSource& r = kRespellSource[i];
        const PoolText key = w.add(r.key);
        // Checked after conversion, because the limit counts Latin-1 bytes and not the longer
        // UTF-8 source.
        if (key.length == 0 || key.length > kRespellKeyMax) throw "a respelling key is empty or too long";
        const PoolText respelling = w.add(r.respelling);
        t.respelling[i] = {key, respelling, r.mode, static_cast<std::uint8_t>(r.plural)};
    }
    for (std::size_t i = 0; i < std::size(kExceptionSource); ++i)
        t.exceptions[i] = {w.add(kExceptionSource[i].word),
                           static_cast<std::uint8_t>(kExceptionSource[i].plural)};
    for (std::size_t i = 0; i < std::size(kDiaeresisSource); ++i)
        t.diaeresis[i] = make_rule(w, kDiaeresisSource[i]);
    for (std::size_t i = 0; i < std::size(kAcuteSource); ++i)
        t.acute[i] = make_rule(w, kAcuteSource[i]);
    for (std::size_t i = 0; i < 26; ++i) t.letters[i] = w.add(kLetterNameSource[i]);
    // Writing past the pool's end would already fail in add; this catches the opposite case, a
    // pool measured larger than what was filled.
    if (w.used != kPoolSize) throw "the pool was not filled in the order it was measured";
    return t;
}

// Being constexpr, this runs all the checks above in the compiler and leaves constant data with no
// start-up work.
constexpr Tables kTables = build_tables();

}  // namespace

std::string_view word_fix_pool() { return {kTables.pool.data(), kTables.pool.size()}; }

// The spans keep the row order of the .inc sources, as nothing here sorts them; a new row has to
// go in at the place the header's order gives it.
std::span<const RespellRow> respelling_rows() { return kTables.respelling; }
std::span<const ExceptionRow> exception_rows() { return kTables.exceptions; }
std::span<const CharRule> diaeresis_rules() { return kTables.diaeresis; }
std::span<const CharRule> acute_rules() { return kTables.acute; }

std::string_view letter_name(char upper) {
    // Keeps the index within 0 to 25. Vowels pass this test and get the empty name stored for
    // them.
    if (upper < 'A' || upper > 'Z') return {};
    return pool_text(kTables.letters[upper - 'A']);
}

}  // namespace lorvana
