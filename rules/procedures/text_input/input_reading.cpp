// Rule module f61_15, reading: gettok brings one token of the engine text
// into inp, get_tok one token with the blank before it and its count,
// get_input enough tokens for the next sentence, and no_readin decides
// that enough is already there.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/procedures/text_input/text_input.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::int32_t kEngineInput = 6;  // the logical file every text command appends to

// Values of the `name` of inp.
constexpr std::int16_t kHyphen = 63;
constexpr std::int16_t kPeriod = 65;
constexpr std::int16_t kQuestion = 66;
constexpr std::int16_t kColon = 67;
constexpr std::int16_t kExclamation = 69;
constexpr std::int16_t kSpace = 72;
constexpr std::int16_t kApostrophe = 73;
constexpr std::int16_t kEndMarker = 90;  // the caret
constexpr std::int16_t kBackslash = 93;
constexpr std::int16_t kAcuteAccent = 190;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kAcuteLetter = value_of(Stream::inp, "letter_type", "acute_acc");

constexpr Var kInputName = field(global::text::input_char, kName);

// Is the name of the character read `value`? (A byte field answers
// through the value stack.)
bool input_is(RuleBody& b, std::int16_t value) {
    b.npush_v(kInputName);
    b.ncompare_s(static_cast<std::uint8_t>(value));
    return b.testeq() == 0;
}

// Does inp hold a unit at all? A rightward scan from the structure's
// start steps over one.
bool structure_holds_inp(RuleBody& b) {
    return scan_steps::scan_right_from(b, Stream::inp, global::text::structure_start) && scan_steps::passes(b);
}

using place_tests::is_null;

// Does no inp unit lie between `from` and `to`?
bool no_inp_between(RuleBody& b, Var from, Var to) { return text_input::no_unit_between(b, from, to, Stream::inp); }

// `at`, a new sync right before the end of the input, becomes a boundary
// of stream `s`: the unit of `s` that reaches the end of the input now ends
// at `at`. (A plain projection would drop that unit: the count, character
// or phone of the token before.)
void boundary_before_input_end(RuleBody& b, Var at, Stream s) {
    b.lpta_loadp(global::text::input_end);
    b.rpta_loadp(at);
    b.proj_l(s);
}

// A token or blank starts at a new sync left of the end of the input,
// which is a boundary of char_count too; lpta and rpta then span the place
// of its first unit.
void open_at_input_end(RuleBody& b, Var start) {
    b.rpta_loadp(global::text::input_end);
    b.insert_l(Stream::inp, 1, constant::driver::no_units, 0);
    b.lpta_storep(start);
    boundary_before_input_end(b, start, Stream::char_count);
    b.lpta_loadp(start);
    b.rpta_loadp(global::text::input_end);
}

// Steps 3 to 5 of get_tok and no_readin, which walk back over the blanks
// before the last token: a scan leftward from the token's start, a blank a
// round (`blank`), each blank matched (`matched`) moving the input read to
// its left; the first unit that is no blank, or the start of inp, ends the
// walk at `done`. Answers the next step.
Label back_over_blanks(RuleBody& b, Label step, Label blank, Label matched, Label done) {
    if (step == blank) {  // Another blank? If not, the blanks end here.
        b.bspush_ca(done);
        return b.test_string_s(Stream::inp, 1, constant::text_input::blank_char) != 0 ? b.backtrack() : matched;
    }
    if (step == matched) {  // The input read ends left of it, unless more blanks come before it.
        b.savescptr(blank, global::text::input_last);
        return b.while_iterate(blank, blank) == 2 ? b.backtrack() : blank;
    }
    // The scan starts at the token's start.
    b.startloop(done);
    b.bspush_ca(done);
    b.lpta_loadp(global::text::last_token_start);
    return b.setscan_l(Stream::inp) != 0 ? b.backtrack() : blank;
}

// gettok: whether the character read before is sentence punctuation, the
// count at entry, whether this call has inserted a character, whether a
// backslash was just dropped, the spaces of the run being read, and where
// the new unit begins.
constexpr auto kGettokFrame = frame(kShort, kShort, kShort, kShort, kShort, kPointer);
// get_input: the characters counted, and chars_read before the token.
constexpr auto kGetInputFrame = frame(kShort, kShort);
// no_readin: the characters counted.
constexpr auto kNoReadinFrame = frame(kShort);

std::int32_t gettok_steps(RuleBody& b) {
    constexpr Local kPrevious = kGettokFrame[0];     // 1 when the character read before is sentence punctuation
    constexpr Local kAtEntry = kGettokFrame[1];      // chars_read when the call began
    constexpr Local kInserted = kGettokFrame[2];     // 1 once this call has inserted a character
    constexpr Local kDropped = kGettokFrame[3];      // 1 right after a dropped backslash
    constexpr Local kRun = kGettokFrame[4];          // spaces in the run being read
    constexpr Local kUnitStart = kGettokFrame[5];  // the sync before the unit just inserted
    constexpr Label kCharacter = 3;
    constexpr Label kNextCharacter = 4;
    constexpr Label kSpaceRun = 61;
    constexpr Label kLimit = 84;
    constexpr Label kMarkScan = 85;
    constexpr Label kMarkPlaced = 86;
    b.numeric_local(kPrevious);
    b.numeric_local(kAtEntry);
    b.numeric_local(kInserted);
    b.numeric_local(kDropped);
    b.numeric_local(kRun);
    b.pointer_local(kUnitStart);
    b.no_fence();

    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing of this token yet; the new units go before the end of the input.
                b.move_i(global::text::token_truncated, 0);
                b.move_i(global::text::blank_read, 0);
                b.copyvar(global::text::last_token_end, global::text::input_end);
                b.assign(kAtEntry, b.read(global::text::chars_read));
                b.move_i(kInserted, 0);
                b.move_i(kDropped, 0);
                step = 2;
                break;
            case 2:  // At the very start of a sentence the host may prompt.
                b.lpta_loadp(global::text::sentence_start);
                if (b.setscan_r(Stream::inp) == 0) {
                    b.lpta_loadp(global::text::structure_end);
                    if (b.test_ptr() == 0) b.call<"print_prompt">();
                }
                // The character loop, left only by returning: every pass
                // commits the one before, so nothing a pass did piles up on
                // the backtracking stack.
                b.startloop(kCharacter);
                step = kCharacter;
                break;
            case kCharacter: {  // The next character: the one left pending, or one read; the end of the text reads as the end marker.
                b.move_i(kPrevious, input_is(b, kPeriod) || input_is(b, kColon) || input_is(b, kExclamation) ||
                                            input_is(b, kQuestion)
                                        ? 1
                                        : 0);
                if (b.read(global::text::char_pending) != 1 && b.read_tvar(kEngineInput, global::text::input_char) != 0) {
                    b.settvar_s(global::text::input_char, kEndMarker);
                }
                b.assign(global::text::chars_read, b.read(global::text::chars_read) + 1);
                b.move_i(global::text::char_pending, 0);
                const bool after_backslash = b.read(kDropped) == 1;
                b.move_i(kDropped, 0);
                if (input_is(b, kBackslash)) {
                    // A backslash is dropped; only the one right after it is a character.
                    if (!after_backslash) {
                        b.move_i(kDropped, 1);
                        step = kNextCharacter;
                    } else {
                        step = 8;
                    }
                } else if (!after_backslash && input_is(b, kEndMarker)) {
                    step = 5;
                } else if (input_is(b, kSpace)) {
                    step = 6;
                } else if (input_is(b, kAcuteAccent)) {
                    step = 7;
                } else {
                    step = 8;
                }
                break;
            }
            case kNextCharacter:  // Round again for the next character.
                step = b.while_iterate(kCharacter, kCharacter) == 2 ? b.backtrack() : kCharacter;
                break;
            case 5:  // The end of the text: what was read stands; with nothing read, the host learns where the text stopped.
                b.move_i(global::text::input_exhausted, 1);
                b.assign(global::text::end_marker_count, b.read(global::text::end_marker_count) + 1);
                b.assign(global::text::chars_read, b.read(global::text::chars_read) - 1);
                if (b.read(global::text::chars_inserted) != 0) return b.succeed();
                if (structure_holds_inp(b)) return b.fail();
                b.call<"text_index">(global::text::input_end);
                return b.fail();
            case 6:  // A space ends the token; read first, it starts a run of spaces.
                if (b.read(kInserted) != 0) {
                    b.move_i(global::text::char_pending, 1);
                    b.assign(global::text::chars_read, b.read(global::text::chars_read) - 1);
                    return b.succeed();
                }
                b.move_i(kRun, 1);
                step = kSpaceRun;
                break;
            case kSpaceRun:  // The rest of the run, one space a round.
                if (b.read_tvar(kEngineInput, global::text::input_char) != 0 || input_is(b, kEndMarker)) {
                    step = 62;
                } else if (input_is(b, kSpace)) {
                    b.assign(kRun, b.read(kRun) + 1);
                    b.assign(global::text::chars_read, b.read(global::text::chars_read) + 1);
                    step = b.while_iterate(kSpaceRun, kSpaceRun) == 2 ? b.backtrack() : kSpaceRun;
                } else {
                    step = 63;
                }
                break;
            case 62:  // The text ends inside the run: trailing spaces add nothing.
                b.move_i(global::text::input_exhausted, 1);
                b.move_i(global::text::blank_read, 1);
                b.assign(global::text::end_marker_count, b.read(global::text::end_marker_count) + 1);
                b.move_i(global::text::char_pending, 0);
                if (!structure_holds_inp(b)) b.copyvar(global::text::last_token_start, global::text::input_start);
                return b.succeed();
            case 63:  // A character after the run waits for the next call; between tokens the run becomes one blank.
                b.move_i(global::text::char_pending, 1);
                if (structure_holds_inp(b)) {
                    open_at_input_end(b, global::text::last_token_start);
                    b.insert_2pt_s(Stream::inp, 1, constant::text_input::blank_char, 0);
                    if (b.read(kRun) >= 2) {
                        b.rpta_loadp(global::text::input_end);
                        b.insert_l(Stream::inp, 3, constant::text_input::long_space_mark, 0);
                    }
                }
                b.move_i(global::text::blank_read, 1);
                return b.succeed();
            case 7:  // The acute accent alone is read as an apostrophe that remembers it.
                b.settvar_s(global::text::input_char, kApostrophe);
                b.npush_s(kAcuteLetter);
                b.npop(field(global::text::input_char, kLetterType));
                step = 8;
                break;
            case 8:  // An ordinary character. A new token never touches the one before it.
                b.move_i(global::text::end_marker_count, 0);
                if (b.read(kInserted) == 0) {
                    b.lpta_loadp(global::text::input_end);
                    const bool unit_before = b.setscan_l(Stream::inp) == 0 && b.advance_tok() == 0;
                    b.lpta_loadp(global::text::input_end);
                    if (unit_before && b.setscan_l(Stream::inp) == 0 && b.testFldeq(Stream::inp, kName, kSpace) != 0) {
                        open_at_input_end(b, kUnitStart);
                        b.insert_2pt_s(Stream::inp, 1, constant::text_input::blank_char, 0);
                    }
                }
                step = 81;
                break;
            case 81: {  // The character's unit, with a placeholder phone beside it while phones are being written.
                const bool phone_before = text_input::unit_ends_at(b, global::text::input_end, Stream::phone);
                b.rpta_loadp(global::text::input_end);
                if (phone_before) {
                    b.insert_l(Stream::phone, 2, constant::text_input::phone_placeholder, 0);
                    b.lpta_storep(kUnitStart);
                    boundary_before_input_end(b, kUnitStart, Stream::inp);
                    boundary_before_input_end(b, kUnitStart, Stream::Ms);
                    // The token's first character starts its count too.
                    if (b.read(kInserted) == 0) boundary_before_input_end(b, kUnitStart, Stream::char_count);
                    b.lpta_loadp(kUnitStart);
                    b.rpta_loadp(global::text::input_end);
                    b.insert_2ptv(Stream::inp, global::text::input_char, 0);
                } else if (b.read(kInserted) == 0) {
                    open_at_input_end(b, kUnitStart);
                    b.insert_2ptv(Stream::inp, global::text::input_char, 0);
                } else {
                    b.insert_lv(Stream::inp, global::text::input_char, 0);
                    b.lpta_storep(kUnitStart);
                }
                step = 82;
                break;
            }
            case 82: {  // A hyphen after sentence punctuation may end the sentence.
                if (b.read(kPrevious) == 1 && input_is(b, kHyphen)) {
                    b.copyvar(global::text::sent_end_candidate, kUnitStart);
                }
                // The token starts at its first character.
                if (b.read(kInserted) == 0) b.copyvar(global::text::last_token_start, kUnitStart);
                b.move_i(kInserted, 1);
                b.move_i(global::text::char_pending, 0);
                b.move_i(global::text::chars_inserted, 1);
                step = 83;
                break;
            }
            case 83:  // While the mark stands at the end of the input, it follows the token back to
                      // the last space: scan inp leftward from the end of the input (no inp: step 84).
                b.lpta_loadp(global::text::scan_mark);
                b.rpta_loadp(global::text::input_end);
                if (b.compare_ptas() != 0 || b.testeq() != 0) {
                    step = kLimit;
                    break;
                }
                b.startloop(kLimit);
                b.bspush_ca(kLimit);
                b.lpta_loadp(global::text::input_end);
                step = b.setscan_l(Stream::inp) != 0 ? b.backtrack() : kMarkScan;
                break;
            case kMarkScan:  // A space stops the scan (step 86), and so does the start of inp;
                             // any other unit is stepped over.
                b.bspush_ca(kMarkPlaced);
                if (b.testFldeq(Stream::inp, kName, kSpace) == 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = b.while_iterate(kMarkScan, kMarkScan) == 2 ? b.backtrack() : kMarkScan;
                break;
            case kMarkPlaced:  // The mark goes where the scan stopped.
                b.savescptr(kLimit, global::text::scan_mark);
                step = kLimit;
                break;
            case kLimit:  // A token longer than the limit is cut.
                if (b.read(global::text::chars_read) - b.read(kAtEntry) < b.read(global::text::max_token_chars)) {
                    step = kNextCharacter;
                    break;
                }
                b.move_i(global::text::token_truncated, 1);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t get_tok_steps(RuleBody& b) {
    constexpr Label kBlank = 4;
    constexpr Label kBlankMatched = 5;
    constexpr Label kDone = 6;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing more to read once the text has ended.
                if (b.read(global::text::input_exhausted) == 1) return b.fail();
                if (b.call<"gettok">() != 0) return b.fail();
                b.call<"insert_char_count">();
                step = 2;
                break;
            case 2:  // After a run of spaces, the token that follows it.
                if (b.read(global::text::blank_read) == 1) {
                    if (b.read(global::text::input_exhausted) == 1) {
                        if (b.read(global::text::chars_inserted) == 0 && !structure_holds_inp(b)) {
                            b.call<"text_index">(global::text::last_token_end);
                        }
                        return b.fail();
                    }
                    if (b.call<"gettok">() != 0) return b.fail();
                    b.call<"insert_char_count">();
                }
                step = 3;
                break;
            case 3:  // The input read ends where the last complete token ends, before its
                     // blanks: steps 3 to 5 walk back over them.
            case kBlank:
            case kBlankMatched:
                step = back_over_blanks(b, step, kBlank, kBlankMatched, kDone);
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t get_input_steps(RuleBody& b) {
    constexpr Local kCounted = kGetInputFrame[0];  // characters counted and read
    constexpr Local kBefore = kGetInputFrame[1];  // chars_read before the token
    constexpr Label kToken = 2;
    b.numeric_local(kCounted);
    b.numeric_local(kBefore);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Enough input already there? Otherwise read, a token a round
                     // (the loop is left only by returning).
                b.call<"count_input">(kCounted);
                if (b.call<"no_readin">(kCounted) == 0) return b.succeed();
                b.startloop(kToken);
                step = kToken;
                break;
            case kToken:  // One more token.
                b.assign(kBefore, b.read(global::text::chars_read));
                b.call<"get_tok">();
                b.assign(kCounted, b.read(kCounted) + b.read(global::text::chars_read) - b.read(kBefore));
                step = 3;
                break;
            case 3:  // The text has ended: everything is read.
                if (b.read(global::text::input_exhausted) == 1) {
                    b.copyvar(global::text::input_last, global::text::input_end);
                    return b.succeed();
                }
                // A hyphen after sentence punctuation: its token too.
                if (!is_null(b, global::text::sent_end_candidate)) {
                    b.call<"get_tok">();
                    return b.succeed();
                }
                // Enough characters: the sentence is cut here.
                if (b.read(kCounted) >= b.read(global::text::max_read_chars)) {
                    b.copyvar(global::text::sent_end_candidate, global::text::input_last);
                    return b.succeed();
                }
                // A token that may end a sentence.
                if (b.call<"potential_sent_end">(global::text::input_last) == 0) return b.succeed();
                // Otherwise read on.
                step = b.while_iterate(kToken, kToken) == 2 ? b.backtrack() : kToken;
                break;
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t no_readin_steps(RuleBody& b) {
    constexpr Local kCounted = kNoReadinFrame[0];  // parameter 1
    constexpr Label kBlank = 4;
    constexpr Label kBlankMatched = 5;
    constexpr Label kBlanksPassed = 6;
    constexpr Label kRead = 7;
    b.bind(kCounted, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Too little counted, or nothing left to normalise: read.
                if (b.read(kCounted) < b.read(global::text::max_read_chars)) return b.fail();
                if (no_inp_between(b, global::text::norm_start, global::text::input_end)) return b.fail();
                step = 2;
                break;
            case 2:  // Unless a token was cut, at least five tokens wait: five char_count
                     // units follow the normalised input, or reading is needed (step 7).
                if (b.read(global::text::token_truncated) == 1) {
                    step = 3;
                    break;
                }
                b.bspush_ca(kRead);
                b.lpta_loadp(global::text::norm_start);
                if (b.setscan_r(Stream::char_count) != 0 || b.advance_tok() != 0 || b.advance_tok() != 0 ||
                    b.advance_tok() != 0 || b.advance_tok() != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = 3;
                break;
            case 3:  // The input read ends before the blanks of the last token: steps 3
                     // to 5 walk back over them.
            case kBlank:
            case kBlankMatched:
                step = back_over_blanks(b, step, kBlank, kBlankMatched, kBlanksPassed);
                break;
            case kBlanksPassed:  // With nothing to normalise before that end, it is the end of the
                                 // last token; the sentence may be cut there.
                if (no_inp_between(b, global::text::norm_start, global::text::input_last)) {
                    b.copyvar(global::text::input_last, global::text::last_token_end);
                }
                b.copyvar(global::text::sent_end_candidate, global::text::input_last);
                return b.succeed();
            default:  // Step 7: too few tokens wait, so read.
                return b.fail_at(step, kRead);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("gettok", kGettokFrame), &gettok_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("no_readin", kNoReadinFrame), &no_readin_steps>)

// Guarded: text_input.h says why.
LORVANA_RULE_BODY_NEEDING((misc_chars, delimit_sentence), BodyOf<body_shape("get_tok", kNoLocals), &get_tok_steps>)
LORVANA_RULE_BODY_NEEDING((misc_chars, delimit_sentence), BodyOf<body_shape("get_input", kGetInputFrame), &get_input_steps>)

const BodyFunction get_tok = &written_body<procedure_numbered("get_tok")>;
const BodyFunction get_input = &written_body<procedure_numbered("get_input")>;

}  // namespace lorvana
