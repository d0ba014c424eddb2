// The shared unit utilities (rule module f61_22, its counting, searching
// and deleting part): runs of units deleted from one stream, units and
// words counted over a range, the syllable and vowel finders, and the
// small input tests of the text rules. All reach the structure only
// through the runtime primitives.
//
// Threads: the thread that runs the context's rules; no lock.
#pragma once

#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {

// The one-character and short strings the utilities test and insert
// (their contents are in rules/data/driver.const).
inline constexpr Constant kMorphFence{1477};         // `morph`: a vowel search stays in its morph
inline constexpr Constant kSprShort{1478};           // the two-character form is_spr knows
inline constexpr Constant kSprLong{1479};            // the three-character form is_spr knows
inline constexpr Constant kOpeningParenthesis{1480}; // left of a parenthesised stretch
inline constexpr Constant kClosingParenthesis{1481}; // right of it
inline constexpr Constant kNameStopFirst{1482};      // characters before a capital that
inline constexpr Constant kNameStopSecond{1483};     // does not mark a proper name
inline constexpr Constant kNameStopThird{1484};
inline constexpr Constant kSpaceTested{1485};        // the space insert_space looks for
inline constexpr Constant kSpaceInserted{1486};      // the space it inserts (typed)
inline constexpr Constant kCopyLead{1487};           // what copy_token puts before a copy (typed)

// The deletion family: delete_<stream>_from_<side>. One body serves all
// eight; the row says the stream and at which pointer its boundary goes.
struct DeletionRow {
    Stream stream;
    bool boundary_at_first;
};
std::int32_t unit_deletion_steps_of(RuleBody& b, DeletionRow row);
template <Stream S, bool AtFirst>
std::int32_t unit_deletion_steps(RuleBody& b) {
    return unit_deletion_steps_of(b, {S, AtFirst});
}
template <Stream S, bool AtFirst>
inline constexpr BodyFunction unit_deletion =
    &rule_body<body_shape("delete_inp_from_left", 16), &unit_deletion_steps<S, AtFirst>>;

inline constexpr BodyFunction delete_inp_from_left = unit_deletion<Stream::inp, true>;
inline constexpr BodyFunction delete_inp_from_right = unit_deletion<Stream::inp, false>;
inline constexpr BodyFunction delete_phone_from_left = unit_deletion<Stream::phone, true>;
inline constexpr BodyFunction delete_phone_from_right = unit_deletion<Stream::phone, false>;
inline constexpr BodyFunction delete_morph_from_left = unit_deletion<Stream::morph, true>;
inline constexpr BodyFunction delete_morph_from_right = unit_deletion<Stream::morph, false>;
inline constexpr BodyFunction delete_syll_from_left = unit_deletion<Stream::syllable, true>;
inline constexpr BodyFunction delete_syll_from_right = unit_deletion<Stream::syllable, false>;

// Counting (unit_counting.cpp).
std::int32_t count_cumulative_chars_steps(RuleBody& b);
std::int32_t count_chars_steps(RuleBody& b);
std::int32_t count_sylls_steps(RuleBody& b);
std::int32_t num_words_in_range_steps(RuleBody& b);
std::int32_t reset_endptr_steps(RuleBody& b);
std::int32_t reset_endptr_bounded_steps(RuleBody& b);

inline constexpr BodyFunction count_cumulative_chars =
    &rule_body<body_shape("count_cumulative_chars", 40), &count_cumulative_chars_steps>;
inline constexpr BodyFunction count_chars = &rule_body<body_shape("count_chars", 24), &count_chars_steps>;
inline constexpr BodyFunction count_sylls = &rule_body<body_shape("count_sylls", 40), &count_sylls_steps>;
inline constexpr BodyFunction num_words_in_range =
    &rule_body<body_shape("num_words_in_range", 24 + 2 * token_bytes(Stream::word)), &num_words_in_range_steps>;
inline constexpr BodyFunction reset_endptr = &rule_body<body_shape("reset_endptr", 40), &reset_endptr_steps>;
inline constexpr BodyFunction reset_endptr_bounded =
    &rule_body<body_shape("reset_endptr_bounded", 48), &reset_endptr_bounded_steps>;

// Searching and testing (unit_search.cpp).
std::int32_t find_last_syll_steps(RuleBody& b);
std::int32_t get_numRootSylls_steps(RuleBody& b);
std::int32_t first_root_vow_steps(RuleBody& b);
std::int32_t in_syllable_steps(RuleBody& b);
std::int32_t same_inp_steps(RuleBody& b);
std::int32_t copy_token_steps(RuleBody& b);
std::int32_t is_spr_steps(RuleBody& b);
std::int32_t is_in_parentheses_steps(RuleBody& b);
std::int32_t is_proper_name_steps(RuleBody& b);
std::int32_t insert_space_steps(RuleBody& b);

inline constexpr BodyFunction find_last_syll = &rule_body<body_shape("find_last_syll", 24), &find_last_syll_steps>;
inline constexpr BodyFunction get_numRootSylls =
    &rule_body<body_shape("get_numRootSylls", 56), &get_numRootSylls_steps>;
inline constexpr BodyFunction first_root_vow = &rule_body<body_shape("first_root_vow", 8), &first_root_vow_steps>;
inline constexpr BodyFunction in_syllable = &rule_body<body_shape("in_syllable", 24), &in_syllable_steps>;
inline constexpr BodyFunction same_inp =
    &rule_body<body_shape("same_inp", 72 + 2 * token_bytes(Stream::inp)), &same_inp_steps>;
inline constexpr BodyFunction copy_token = &rule_body<body_shape("copy_token", 32), &copy_token_steps>;
inline constexpr BodyFunction is_spr = &rule_body<body_shape("is_spr", 16), &is_spr_steps>;
inline constexpr BodyFunction is_in_parentheses =
    &rule_body<body_shape("is_in_parentheses", 16), &is_in_parentheses_steps>;
inline constexpr BodyFunction is_proper_name = &rule_body<body_shape("is_proper_name", 8), &is_proper_name_steps>;
inline constexpr BodyFunction insert_space = &rule_body<body_shape("insert_space", 16), &insert_space_steps>;

}  // namespace lorvana
