// The built-in tables of the word fixes: the respelling dictionary, the
// words that keep their spelling, the diaeresis and acute-accent rules and
// the letter names. Their readable sources are the .inc files beside this
// header (UTF-8); they are compiled into one pool of Latin-1 text, and every
// row holds offsets and lengths into it. No data is read at run time.
//
// What callers may use: everything below. The tables are constant; any
// thread may read them.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace lorvana {

// A piece of the Latin-1 pool.
struct PoolText {
    std::uint32_t offset;
    std::uint16_t length;
};

// How a word must match a respelling row's key.
enum class RespellMode : std::uint8_t {
    any_case = 0,     // equal ignoring case
    exact_upper = 1,  // equal byte for byte; the key is upper case
    exact_lower = 2,  // equal byte for byte; the key is lower case
    brand = 3,        // equal byte for byte, or all lower, all upper or capitalised
};

inline constexpr int kRespellKeyMax = 17;  // bytes of a key

struct RespellRow {
    PoolText key;
    PoolText respelling;
    RespellMode mode;
    std::uint8_t plural;  // 1: the key followed by s or S matches too
};

// A word whose ending is left alone.
struct ExceptionRow {
    PoolText word;
    std::uint8_t plural;  // 1: the word followed by s or S is listed too
};

// Puts `replacement` in place of the letter at `position` of the word
// wherever `pattern` matches the folded word; at_start and at_end tie the
// pattern to the start or the end of the word.
struct CharRule {
    PoolText pattern;       // folded (lower case) Latin-1
    std::uint8_t position;  // from 0, inside the pattern
    std::uint8_t at_start;
    std::uint8_t at_end;
    char replacement;       // lower case Latin-1 letter
};

// The whole pool, Latin-1.
std::string_view word_fix_pool();

inline std::string_view pool_text(PoolText t) {
    return word_fix_pool().substr(t.offset, t.length);
}

// Sorted by the key folded to lower case, in byte order.
std::span<const RespellRow> respelling_rows();
// Sorted by the folded word, in byte order.
std::span<const ExceptionRow> exception_rows();
// Rules that put back ü (tried on words that hold gu or qu).
std::span<const CharRule> diaeresis_rules();
// Rules that put back ó and é (tried on words that hold ei or oi).
std::span<const CharRule> acute_rules();

// The name of an upper case ASCII consonant ("bê" for B), Latin-1; empty for
// the vowels and every other byte.
std::string_view letter_name(char upper);

}  // namespace lorvana
