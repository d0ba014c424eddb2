// The comma phrases of a major phrase: the walk from one comma to the next,
// the post-comma phrases that are inserted whole, the plain comma phrase
// with its pause at the comma, and the comma that closes a quotation which
// opened the sentence.
#include <cstdint>

#include "rules/procedures/phrasing/phrase_fields.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using phrasing::set_phrase_field;
using place_tests::same_place;

constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kPhrTone = field_of(Stream::inton_phr, "phr_tone");
constexpr std::uint8_t kBoundTone = field_of(Stream::inton_phr, "bound_tone");
constexpr std::uint8_t kHLS = value_of(Stream::inton_phr, "nuc_tone", "HLS");
constexpr std::uint8_t kLowPhrase = value_of(Stream::inton_phr, "phr_tone", "l");
constexpr std::uint8_t kLowBoundary = value_of(Stream::inton_phr, "bound_tone", "lb");
constexpr std::uint8_t kInpName = field_of(Stream::inp, "name");
// The character that closes each kind of quotation.
constexpr std::uint8_t kDoubleQuote = value_of(Stream::inp, "name", "\"");
constexpr std::uint8_t kApostrophe = value_of(Stream::inp, "name", "'");
constexpr std::uint8_t kCurlyClosing = value_of(Stream::inp, "name", "\x94");
static_assert(kDoubleQuote == 96 && kApostrophe == 73 && kCurlyClosing == 168);

// apply_comma_phr_rules: the start of the stretch being looked at, its end,
// and the punctuation code that asks set_phrase_defaults for the default phrase.
constexpr auto kApplyCommaFrame = frame(kPointer, kPointer, kShort);

std::int32_t apply_comma_phr_rules_steps(RuleBody& b) {
    constexpr Local kCur = kApplyCommaFrame[0];
    constexpr Local kNext = kApplyCommaFrame[1];
    constexpr Local kNoPunct = kApplyCommaFrame[2];
    constexpr Label kClear = 1;
    constexpr Label kWalk = 2;
    constexpr Label kStepOver = 3;
    constexpr Label kStretch = 4;
    constexpr Label kOnward = 5;
    constexpr Label kDone = 6;
    b.pointer_local(kCur);
    b.pointer_local(kNext);
    b.numeric_local(kNoPunct);
    b.no_fence();
    for (Label step = kClear;;) {
        switch (step) {
            case kClear:  // The commas that make no phrase are dealt with first;
                          // the walk starts at the major phrase's start.
                b.call<"handle_non_phrasal_commas">();
                b.copyvar(kCur, global::phrasing::stretch_start_ptr);
                step = kWalk;
                break;
            case kWalk:  // At the major phrase's end the walk is over. Otherwise
                         // the stretch ends at the next phrase position, with no
                         // phrase unit in between; without one, step over the unit.
                if (same_place(b, kCur, global::phrasing::major_phrase_end_ptr)) {
                    step = kDone;
                    break;
                }
                b.starttest(kStepOver);
                b.lpta_loadp(kCur);
                if (b.setscan_r(Stream::inton_phr) != 0 || b.advanc() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kStepOver, kNext);
                step = kStretch;
                break;
            case kStepOver:  // A phrase unit follows: the walk goes on after it,
                             // unless that is the major phrase's end.
                step = b.forto_adv_r(kDone, kWalk, kWalk, Stream::inton_phr, kCur,
                                     global::phrasing::major_phrase_end_ptr) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kStretch:  // A post-comma phrase is inserted whole; any other
                            // stretch gets its unpunctuated breaks first. The
                            // last stretch is left to the major phrase.
                if (b.call<"post_comma_phrase">(kCur, kNext) == 0) {
                    if (same_place(b, kNext, global::phrasing::major_phrase_end_ptr)) {
                        step = kDone;
                        break;
                    }
                    b.call<"insert_comma_phrase">(kCur, kNext);
                    step = kOnward;
                    break;
                }
                b.call<"find_unpuncted_phrases">(kCur, kNext);
                if (same_place(b, kNext, global::phrasing::major_phrase_end_ptr)) {
                    step = kDone;
                    break;
                }
                // The end of a quotation, the language's own comma rules, or
                // else a plain comma phrase.
                if (b.call<"comma_at_end_quote">(kCur, kNext) != 0 &&
                    b.call<"apply_lang_comma_rules">(kCur, kNext) != 0) {
                    b.call<"insert_comma_phrase">(kCur, kNext);
                }
                step = kOnward;
                break;
            case kOnward:  // The next stretch starts before the word after the comma.
                b.lpta_loadp(kNext);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kCur);
                step = kWalk;
                break;
            case kDone:  // The major phrase starts from the default phrase.
                b.move_i(kNoPunct, 0);
                b.call<"set_phrase_defaults">(kNoPunct);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// post_comma_phrase: the bounds of the stretch.
constexpr auto kPostCommaFrame = frame(kPointer, kPointer);

std::int32_t post_comma_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kPostCommaFrame[0];  // parameter 1
    constexpr Local kEnd = kPostCommaFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // Tags, vocatives and said phrases follow an earlier phrase of the run.
    if (b.test_var_eq(global::phrasing::last_phrase_number, 0) == 0) return b.fail();
    return b.call<"por_post_comma_phrase">(kStart, kEnd) == 0 ? b.succeed() : b.fail();
}

// insert_comma_phrase: the bounds of the phrase, the start of the next
// stretch, and the comma's left and right bounds.
constexpr auto kInsertCommaFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t insert_comma_phrase_steps(RuleBody& b) {
    constexpr Local kStart = kInsertCommaFrame[0];  // parameter 1
    constexpr Local kEnd = kInsertCommaFrame[1];    // parameter 2
    constexpr Local kAfter = kInsertCommaFrame[2];
    constexpr Local kCommaLeft = kInsertCommaFrame[3];
    constexpr Local kCommaRight = kInsertCommaFrame[4];
    constexpr Label kNextStart = 1;
    constexpr Label kBoundary = 2;
    constexpr Label kCrossUnit = 3;
    constexpr Label kTryComma = 4;
    constexpr Label kFound = 5;
    constexpr Label kInsert = 6;
    constexpr Label kNoComma = 7;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kAfter);
    b.pointer_local(kCommaLeft);
    b.pointer_local(kCommaRight);
    // The comma is looked for inside the major phrase only.
    b.fence(1, constant::phrasing::comma_search_fence);
    for (Label step = kNextStart;;) {
        switch (step) {
            case kNextStart:  // The next stretch starts at a phrase position before
                              // the word after the comma. Search leftward from there.
                b.lpta_loadp(kEnd);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kAfter);
                b.proj_def(Stream::inton_phr);
                b.starttest(kNoComma);
                b.lpta_loadp(kAfter);
                step = b.setscan_l(Stream::inp) != 0 ? b.backtrack() : kBoundary;
                break;
            case kBoundary:  // Each place of this boundary in turn, then one
                             // character further left.
                b.bspush_ca_scan(kCrossUnit);
                b.savescptr(kTryComma, kCommaRight);
                step = kTryComma;
                break;
            case kTryComma:  // Is the character left of this place the comma?
                step = b.test_string_s(Stream::inp, 1, constant::phrasing::comma) != 0 ? b.backtrack() : kFound;
                break;
            case kCrossUnit:  // Not here: one character to the left.
                step = b.advance_tok() != 0 ? b.backtrack() : kBoundary;
                break;
            case kFound:  // The place past the comma is its left bound.
                b.savescptr(kFound, kCommaLeft);
                step = kInsert;
                break;
            case kNoComma:  // No comma: the phrase gets no pause phone.
                b.copyvar(kCommaLeft, global::phrasing::null_ptr);
                b.copyvar(kCommaRight, global::phrasing::null_ptr);
                step = kInsert;
                break;
            case kInsert:  // The phrase with what the context asks of it, its
                           // pause at the comma.
                b.call<"assign_currPhr_vals">(kStart);
                b.call<"insert_phrase">(kStart, kEnd, kCommaLeft, kCommaRight);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// comma_at_end_quote: the bounds of the stretch.
constexpr auto kEndQuoteFrame = frame(kPointer, kPointer);

std::int32_t comma_at_end_quote_steps(RuleBody& b) {
    constexpr Local kStart = kEndQuoteFrame[0];  // parameter 1
    constexpr Local kEnd = kEndQuoteFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    if (b.call<"follows_end_quote">(kEnd) != 0) return b.fail();
    // The quotation ends low and after a short pause; the phrase after it
    // is the one that follows a quotation.
    set_phrase_field(b, kNucTone, kHLS);
    set_phrase_field(b, kPhrTone, kLowPhrase);
    set_phrase_field(b, kBoundTone, kLowBoundary);
    b.copyvar(global::phrasing::next_phr_context, global::phrasing::end_quote_ctx);
    b.copyvar(global::phrasing::phrase_pause, global::phrasing::pause_50);
    b.call<"insert_comma_phrase">(kStart, kEnd);
    return b.succeed();
}

// follows_end_quote: the end of the stretch, the place before the
// sentence's first word, the place right of the opening mark, and the kind
// of quotation (1 double, 2 single, 3 curly).
constexpr auto kFollowsQuoteFrame = frame(kPointer, kPointer, kPointer, kShort);

// The opening mark of each kind of quotation, and its closing character.
Constant opening_mark(RuleBody& b, Var kind) {
    if (b.read(kind) == 1) return constant::phrasing::opening_double;
    if (b.read(kind) == 2) return constant::phrasing::opening_single;
    return constant::phrasing::opening_curly;
}
std::uint8_t closing_character(RuleBody& b, Var kind) {
    if (b.read(kind) == 1) return kDoubleQuote;
    if (b.read(kind) == 2) return kApostrophe;
    return kCurlyClosing;
}

std::int32_t follows_end_quote_steps(RuleBody& b) {
    constexpr Local kPos = kFollowsQuoteFrame[0];  // parameter 1
    constexpr Local kFirst = kFollowsQuoteFrame[1];
    constexpr Local kInside = kFollowsQuoteFrame[2];
    constexpr Local kKind = kFollowsQuoteFrame[3];
    constexpr Label kClosing = 1;
    constexpr Label kSingle = 2;
    constexpr Label kCurly = 3;
    constexpr Label kOpening = 4;
    constexpr Label kTryOpening = 5;
    constexpr Label kInQuote = 6;
    constexpr Label kWalk = 7;
    constexpr Label kNotQuote = 8;
    b.bind(kPos, 1);
    b.pointer_local(kFirst);
    b.pointer_local(kInside);
    b.numeric_local(kKind);
    // The walk from the sentence's first word crosses the earlier commas and
    // major phrase boundaries.
    b.no_fence();
    for (Label step = kClosing;;) {
        switch (step) {
            case kClosing:  // Which kind of quotation closes right after the stretch?
                b.lpta_loadp(global::phrasing::sent_start_ptr);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kFirst);
                b.starttest(kNotQuote);
                b.lpta_loadp(kPos);
                if (b.setscan_r(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kSingle);
                b.move_i(kKind, 1);
                step = b.test_string_s(Stream::inp, 2, constant::phrasing::closing_double_comma) != 0 ? b.backtrack()
                                                                                                      : kOpening;
                break;
            case kSingle:
                b.bspush_ca_scan(kCurly);
                b.move_i(kKind, 2);
                step = b.test_string_s(Stream::inp, 2, constant::phrasing::closing_single_comma) != 0 ? b.backtrack()
                                                                                                      : kOpening;
                break;
            case kCurly:
                b.move_i(kKind, 3);
                step = b.test_string_s(Stream::inp, 2, constant::phrasing::closing_curly_comma) != 0 ? b.backtrack()
                                                                                                     : kOpening;
                break;
            case kOpening:  // Only this kind is tried further: the sentence must
                            // open with its mark, at one of the places before
                            // the first word.
                b.starttest(kNotQuote);
                b.lpta_loadp(kFirst);
                if (b.setscan_l(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kTryOpening, kInside);
                step = kTryOpening;
                break;
            case kTryOpening:
                step = b.test_string_s(Stream::inp, 1, opening_mark(b, kKind)) != 0 ? b.backtrack() : kInQuote;
                break;
            case kInQuote:  // From the opening mark to the stretch's end, no
                            // closing character of the kind.
                b.starttest(kNotQuote);
                b.lpta_loadp(kInside);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kWalk;
                break;
            case kWalk:
                if (b.testFldeq(Stream::inp, kInpName, closing_character(b, kKind)) == 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kPos);
                if (b.test_ptr() == 0) return b.succeed();
                step = kWalk;
                break;
            default:  // kNotQuote, or nothing left to try.
                return b.fail_at(step, kNotQuote);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("apply_comma_phr_rules", kApplyCommaFrame), &apply_comma_phr_rules_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("post_comma_phrase", kPostCommaFrame), &post_comma_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_comma_phrase", kInsertCommaFrame), &insert_comma_phrase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("comma_at_end_quote", kEndQuoteFrame), &comma_at_end_quote_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("follows_end_quote", kFollowsQuoteFrame), &follows_end_quote_steps>)

}  // namespace lorvana
