// Rule module f61_18, boundary syncs: a new inp sync made a boundary of the
// streams that words are built on, the char_count unit of a token split in
// two where a sentence ends inside it, and a pause that is no phrase break.
#include <cstdint>

#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using scan_steps::scan_left_from;
using text_input::insert_separator_before;

constexpr std::uint8_t kCountName = field_of(Stream::char_count, "name");
constexpr std::uint8_t kPhoneDuration = field_of(Stream::phone, "duration");
constexpr std::uint8_t kPausePhone = value_of(Stream::phone, "name", "#");

// project_word_boundary_sync: the sync to project, and where it is
// projected from.
constexpr auto kProjectFrame = frame(kPointer, kPointer);
// divide_char_count_token: the dividing place, the count boundaries left
// and right of it, and the running counts at it and from it to the right.
constexpr auto kDivideFrame = frame(kPointer, kPointer, kPointer, kShort, kShort);
// insert_non_phrase_pause: the place, the duration, the pause phone, and
// the syncs before the two units inserted.
constexpr auto kPauseFrame = frame(kPointer, kShort, token_of(Stream::phone), kPointer, kPointer);

std::int32_t project_word_boundary_sync_steps(RuleBody& b) {
    constexpr Local kSync = kProjectFrame[0];  // parameter 1
    constexpr Local kRef = kProjectFrame[1];   // parameter 2
    b.bind(kSync, 1);
    b.bind(kRef, 2);
    b.no_fence();
    // The streams of words and their sound; the counts, the characters and
    // the phrases keep their boundaries.
    // judgement: project_word_boundary_sync a stream that the place projected
    // from is no boundary of gets the sync where it stands. A word's end is a
    // boundary of the word streams but not of Ms, which has none inside the
    // input until the sentence is timed; projected relative to such an end,
    // the sync could not be placed and the rules were aborted, so a sentence
    // that forced synthesis closed after a word (a long spelled run) was
    // lost with the marks after it.
    for (const Stream s : {Stream::word, Stream::morph, Stream::phone, Stream::klatt, Stream::syllable, Stream::Ms}) {
        if (scan_left_from(b, s, kRef)) {
            b.lpta_loadp(kRef);
            b.rpta_loadp(kSync);
            b.proj_l(s);
        } else {
            b.lpta_loadp(kSync);
            b.proj_def(s);
        }
    }
    return b.succeed();
}

// Steps 4 to 7 of divide_char_count_token: the count unit between `c1`
// and `c2` becomes one holding the running count at `p` and one holding
// that at the token's end. False when an edit fails.
bool split_count_unit(RuleBody& b, Local p, Local c1, Local c2, Local left, Local right) {
    const std::int32_t at_end = b.read(field(global::text::split_count_token, kCountName));
    b.assign(left, static_cast<std::int16_t>(at_end - b.read(right)));
    b.lpta_loadp(c1);
    b.rpta_loadp(c2);
    if (b.delete_2pt(Stream::char_count, 0) != 0) return false;
    b.lpta_loadp(c1);
    b.rpta_loadp(p);
    if (b.insert_2ptv(Stream::char_count, left, 0) != 0) return false;
    b.lpta_loadp(p);
    b.rpta_loadp(c2);
    return b.insert_2ptv(Stream::char_count, global::text::split_count_token, 0) == 0;
}

std::int32_t divide_char_count_token_steps(RuleBody& b) {
    constexpr Local kAt = kDivideFrame[0];     // parameter 1
    constexpr Local kTokenStart = kDivideFrame[1];  // the count boundary left of it
    constexpr Local kTokenEnd = kDivideFrame[2];    // the count boundary right of it
    constexpr Local kLeftCount = kDivideFrame[3];
    constexpr Local kRightCount = kDivideFrame[4];
    constexpr Label kSplit = 4;
    constexpr Label kOnceMore = 8;
    b.bind(kAt, 1);
    b.pointer_local(kTokenStart);
    b.pointer_local(kTokenEnd);
    b.numeric_local(kLeftCount);
    b.numeric_local(kRightCount);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The count boundaries around the place.
                b.lpta_loadp(kAt);
                b.lpta_ctxtl(Stream::char_count);
                b.lpta_storep(kTokenStart);
                b.lpta_loadp(kAt);
                b.lpta_ctxtr(Stream::char_count);
                b.lpta_storep(kTokenEnd);
                step = 2;
                break;
            case 2:  // The token's count unit, which holds the running count at its end.
                b.lpta_loadp(kTokenStart);
                if (b.setscan_r(Stream::char_count) == 0 && b.advance_tok() == 0) {
                    b.savetok(global::text::split_count_token);
                }
                step = 3;
                break;
            case 3:  // The characters from the place to the token's end, as a
                     // test: when they cannot be counted, none are.
                b.starttest(kSplit);
                step = b.call<"count_chars">(kAt, kTokenEnd, kRightCount) != 0 ? b.backtrack() : kSplit;
                break;
            case kSplit:  // The two units; the edits are tried once more should one fail.
                if (split_count_unit(b, kAt, kTokenStart, kTokenEnd, kLeftCount, kRightCount)) return b.succeed();
                step = kOnceMore;
                break;
            case kOnceMore:
                if (split_count_unit(b, kAt, kTokenStart, kTokenEnd, kLeftCount, kRightCount)) return b.succeed();
                return b.fail();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t insert_non_phrase_pause_steps(RuleBody& b) {
    constexpr Local kAt = kPauseFrame[0];        // parameter 1
    constexpr Local kDuration = kPauseFrame[1];  // parameter 2
    constexpr Local kPause = kPauseFrame[2];     // the pause phone
    constexpr Local kRightUnit = kPauseFrame[3];  // the sync before the unit inserted first
    constexpr Local kLeftUnit = kPauseFrame[4];   // the sync before the one inserted left of it
    b.bind(kAt, 1);
    b.bind(kDuration, 2);
    b.token_local(kPause);
    b.pointer_local(kRightUnit);
    b.pointer_local(kLeftUnit);
    b.no_fence();
    // Two separator units at the place; the pause lies under the left one.
    insert_separator_before(b, kAt, kRightUnit);
    insert_separator_before(b, kRightUnit, kLeftUnit);
    b.settvar_s(kPause, kPausePhone);
    b.copyvar(field(kPause, kPhoneDuration), kDuration);
    b.lpta_loadp(kLeftUnit);
    b.rpta_loadp(kRightUnit);
    if (b.insert_2ptv(Stream::phone, kPause, 0) != 0) return b.fail();
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("project_word_boundary_sync", kProjectFrame), &project_word_boundary_sync_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("divide_char_count_token", kDivideFrame), &divide_char_count_token_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_non_phrase_pause", kPauseFrame), &insert_non_phrase_pause_steps>)

}  // namespace lorvana
