// The counting part of the unit utilities: characters and syllables over a
// range, words by their numbers, and an end pointer a number of characters
// on.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kWordName = field_of(Stream::word, "name");

// count_cumulative_chars and count_sylls: the range, the count (out), the
// loop variable and where the loop stops.
constexpr auto kCountUnitsFrame = frame(kPointer, kPointer, kShort, kPointer, kPointer);
// count_chars: the range, and the count (out).
constexpr auto kCountCharsFrame = frame(kPointer, kPointer, kShort);
// num_words_in_range: the range, the count (out), and its first and last
// word.
constexpr auto kNumWordsInRangeFrame =
    frame(kPointer, kPointer, kShort, token_of(Stream::word), token_of(Stream::word));
// reset_endptr: the start, the end (out), the count of characters, and
// the loop variable.
constexpr auto kResetEndptrFrame = frame(kPointer, kPointer, kShort, kPointer);
// reset_endptr_bounded: the start, the end (out), the bound, the count of
// characters, the loop variable, and the bound moved onto the next
// character.
constexpr auto kResetEndptrBoundedFrame = frame(kPointer, kPointer, kPointer, kShort, kPointer, kPointer);

// Units of stream `s` from the first pointer to the second, added to the
// count (which starts at 0 when `from_zero`). The loop variable walks from
// the first unit at or right of the first pointer to the one at or right
// of the second. Never fails.
std::int32_t count_units(RuleBody& b, Stream s, bool from_zero) {
    constexpr Local kFrom = kCountUnitsFrame[0];   // parameter 1
    constexpr Local kTo = kCountUnitsFrame[1];     // parameter 2
    constexpr Local kCount = kCountUnitsFrame[2];  // parameter 3 (out)
    constexpr Local kAt = kCountUnitsFrame[3];     // the loop variable
    constexpr Local kStop = kCountUnitsFrame[4];   // where the loop stops
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.bind(kCount, 3);
    b.pointer_local(kAt);
    b.pointer_local(kStop);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Both ends moved onto the stream's next unit; the
                     // loop ends at once when they meet (step 4).
                if (from_zero) b.assign(kCount, 0);
                b.startloop(4);
                b.lpta_loadpn(kFrom);
                b.lpta_mover(s);
                b.lpta_storep(kAt);
                b.lpta_loadpn(kTo);
                b.lpta_mover(s);
                b.lpta_storep(kStop);
                step = b.forall_to_test(kAt, kStop) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // A unit of the stream follows the loop variable: count it.
                b.bspush_ca(3);
                b.lpta_loadp(kAt);
                if (b.setscan_r(s) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.assign(kCount, b.read(kCount) + 1);
                step = 3;
                break;
            case 3:  // On to the next unit, while one lies before the stop.
                step = b.forto_adv_upto_r(4, 1, 2, s, kAt, kStop) == 2 ? b.backtrack() : 4;
                break;
            case 4:
                b.write_back(kCount, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// An end pointer `count` characters right of the start, or short of that
// at the bound when there is one. The count parameter is the body's own.
std::int32_t end_after_characters(RuleBody& b, bool bounded) {
    const Local kStart = bounded ? kResetEndptrBoundedFrame[0] : kResetEndptrFrame[0];  // parameter 1
    const Local kEnd = bounded ? kResetEndptrBoundedFrame[1] : kResetEndptrFrame[1];    // parameter 2 (out)
    const Local kCount = bounded ? kResetEndptrBoundedFrame[3] : kResetEndptrFrame[2];  // the last parameter
    const Local kAt = bounded ? kResetEndptrBoundedFrame[4] : kResetEndptrFrame[3];     // the loop variable
    // When bounded only: parameter 3, and the bound moved onto the next character.
    constexpr Local kBound = kResetEndptrBoundedFrame[2];
    constexpr Local kStop = kResetEndptrBoundedFrame[5];
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    if (bounded) b.bind(kBound, 3);
    b.bind(kCount, bounded ? 4 : 3);
    b.pointer_local(kAt);
    if (bounded) b.pointer_local(kStop);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The loop starts at the first character right of the start.
                b.startloop(4);
                b.lpta_loadpn(kStart);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kAt);
                step = 2;
                if (bounded) {
                    b.lpta_loadpn(kBound);
                    b.lpta_mover(Stream::inp);
                    b.lpta_storep(kStop);
                    if (b.forall_to_test(kAt, kStop) != 0) step = b.backtrack();
                }
                break;
            case 2:  // No characters left to pass: done. Otherwise the end
                     // goes after the next character.
                b.bspush_ca(4);
                if (b.test_var_le(kCount, 0) == 0) {
                    step = b.backtrack();
                    break;
                }
                b.bsclear();
                b.bspush_ca(3);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(3, kEnd);
                b.assign(kCount, b.read(kCount) - 1);
                step = 3;
                break;
            case 3: {  // On to the next character, while one follows (before the bound).
                const std::int32_t on = bounded ? b.forto_adv_upto_r(4, 2, 2, Stream::inp, kAt, kStop)
                                                : b.forall_adv_upto_r(4, 2, 2, Stream::inp, kAt);
                step = on == 2 ? b.backtrack() : 4;
                break;
            }
            case 4:
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t count_cumulative_chars_steps(RuleBody& b) { return count_units(b, Stream::inp, false); }

std::int32_t count_sylls_steps(RuleBody& b) { return count_units(b, Stream::syllable, true); }

std::int32_t count_chars_steps(RuleBody& b) {
    constexpr Local kFrom = kCountCharsFrame[0];
    constexpr Local kTo = kCountCharsFrame[1];
    constexpr Local kCount = kCountCharsFrame[2];
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.bind(kCount, 3);
    b.no_fence();
    // The characters counted from 0; the count stands whatever the call answers.
    b.assign(kCount, 0);
    b.call<"count_cumulative_chars">(kFrom, kTo, kCount);
    b.write_back(kCount, 3);
    return b.succeed();
}

std::int32_t num_words_in_range_steps(RuleBody& b) {
    constexpr Local kFrom = kNumWordsInRangeFrame[0];
    constexpr Local kTo = kNumWordsInRangeFrame[1];
    constexpr Local kCount = kNumWordsInRangeFrame[2];
    constexpr Local kFirstWord = kNumWordsInRangeFrame[3];
    constexpr Local kLastWord = kNumWordsInRangeFrame[4];
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.bind(kCount, 3);
    b.token_local(kFirstWord);
    b.token_local(kLastWord);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The first word: the one right of the first pointer.
                     // Without one there is no word in the range.
                b.assign(kCount, 0);
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0 || b.savetok(kFirstWord) != 0) {
                    step = 4;
                    break;
                }
                step = 2;
                break;
            case 2:  // The last word: the one left of the second pointer. At
                     // the structure's start there is none, and an empty copy
                     // would pass for the first word, numbered 0.
                b.lpta_loadp(kTo);
                if (b.setscan_l(Stream::word) != 0 || b.savetok(kLastWord) != 0) {
                    step = 4;
                    break;
                }
                b.advance_tok();
                step = 3;
                break;
            case 3:  // The words from the first to the last by their numbers;
                     // none when the last comes before the first.
                b.assign(kCount, b.read(field(kLastWord, kWordName)) - b.read(field(kFirstWord, kWordName)) + 1);
                if (b.test_var_le(kCount, 0) == 0) b.assign(kCount, 0);
                step = 4;
                break;
            case 4:
                b.write_back(kCount, 3);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t reset_endptr_steps(RuleBody& b) { return end_after_characters(b, false); }

std::int32_t reset_endptr_bounded_steps(RuleBody& b) { return end_after_characters(b, true); }

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("count_cumulative_chars", kCountUnitsFrame), &count_cumulative_chars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("count_sylls", kCountUnitsFrame), &count_sylls_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("count_chars", kCountCharsFrame), &count_chars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("num_words_in_range", kNumWordsInRangeFrame), &num_words_in_range_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_endptr", kResetEndptrFrame), &reset_endptr_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("reset_endptr_bounded", kResetEndptrBoundedFrame), &reset_endptr_bounded_steps>)

}  // namespace lorvana
