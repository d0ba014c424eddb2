// Rule module f61_15, reading: gettok brings one token of the engine text
// into inp, get_tok one token with the blank before it and its count,
// get_input enough tokens for the next sentence, and no_readin decides
// that enough is already there.
#include <cstdint>

#include "rules/procedures/driver/driver_constants.h"
#include "rules/procedures/text_input/text_constants.h"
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

constexpr Var kInputName = field(global::input_token, kName);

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
    b.lpta_loadp(global::ruvel_start);
    return b.setscan_r(Stream::inp) == 0 && b.advance_tok() == 0;
}

// Does no inp unit lie between `from` and `to`?
bool no_inp_between(RuleBody& b, Var from, Var to) {
    b.lpta_loadp(from);
    if (b.setscan_r(Stream::inp) != 0) return false;
    b.lpta_loadp(to);
    return b.test_ptr() == 0;
}

bool pointer_set(RuleBody& b, Var p) {
    b.lpta_loadp(p);
    b.rpta_loadp(global::no_unit);
    return b.compare_ptas() == 0 && b.testneq() == 0;
}

// The blank units right before `from`, stepped over leftward: `to`
// becomes the sync left of the leftmost of them; when there is none it
// keeps its value. The label is never resumed: the body does not backtrack
// over this scan.
void step_back_over_blanks(RuleBody& b, Var from, Var to, Label label) {
    b.lpta_loadp(from);
    if (b.setscan_l(Stream::inp) != 0) return;
    bool matched = false;
    while (b.test_string_s(Stream::inp, 1, kBlankChar) == 0) matched = true;
    if (matched) b.savescptr(label, to);
}

// A token or blank starts at a new sync left of the end of the input,
// which is a boundary of char_count too; lpta and rpta then span the place
// of its first unit.
void open_at_input_end(RuleBody& b, Var start) {
    b.rpta_loadp(global::input_end);
    b.insert_l(Stream::inp, 1, kNoUnits, 0);
    b.lpta_storep(start);
    b.lpta_loadp(start);
    b.proj_def(Stream::char_count);
    b.lpta_loadp(start);
    b.rpta_loadp(global::input_end);
}

}  // namespace

std::int32_t gettok_steps(RuleBody& b) {
    constexpr Local kPrevious = short_slot(0);      // 1 when the character read before is sentence punctuation
    constexpr Local kAtEntry = short_slot(1);       // chars_read when the call began
    constexpr Local kInserted = short_slot(2);      // 1 once this call has inserted a character
    constexpr Local kDropped = short_slot(3);       // 1 right after a dropped backslash
    constexpr Local kRun = short_slot(4);           // spaces in the run being read
    constexpr Local kUnitStart = pointer_slot(5);   // the sync before the unit just inserted
    constexpr Label kNeverResumed = 99;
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
                b.move_i(global::token_truncated, 0);
                b.move_i(global::blank_read, 0);
                b.copyvar(global::last_token_end, global::input_end);
                b.assign(kAtEntry, b.read(global::char_count_value));
                b.move_i(kInserted, 0);
                b.move_i(kDropped, 0);
                step = 2;
                break;
            case 2:  // At the very start of a sentence the host may prompt.
                b.lpta_loadp(global::sentence_start);
                if (b.setscan_r(Stream::inp) == 0) {
                    b.lpta_loadp(global::ruvel_end);
                    if (b.test_ptr() == 0) b.call<"print_prompt">();
                }
                step = 3;
                break;
            case 3: {  // The next character: the one left pending, or one read; the end of the text reads as the end marker.
                b.move_i(kPrevious, input_is(b, kPeriod) || input_is(b, kColon) || input_is(b, kExclamation) ||
                                            input_is(b, kQuestion)
                                        ? 1
                                        : 0);
                if (b.read(global::char_pending) != 1 && b.read_tvar(kEngineInput, global::input_token) != 0) {
                    b.settvar_s(global::input_token, kEndMarker);
                }
                b.assign(global::char_count_value, b.read(global::char_count_value) + 1);
                b.move_i(global::char_pending, 0);
                const bool after_backslash = b.read(kDropped) == 1;
                b.move_i(kDropped, 0);
                if (input_is(b, kBackslash)) {
                    // A backslash is dropped; only the one right after it is a character.
                    if (!after_backslash) {
                        b.move_i(kDropped, 1);
                        step = 3;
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
            case 5:  // The end of the text: what was read stands; with nothing read, the host learns where the text stopped.
                b.move_i(global::input_status, 1);
                b.assign(global::gettok_count, b.read(global::gettok_count) + 1);
                b.assign(global::char_count_value, b.read(global::char_count_value) - 1);
                if (b.read(global::gettok_state) != 0) return b.succeed();
                if (structure_holds_inp(b)) return b.fail();
                b.call<"text_index">(global::input_end);
                return b.fail();
            case 6:  // A space ends the token; read first, it starts a run of spaces.
                if (b.read(kInserted) != 0) {
                    b.move_i(global::char_pending, 1);
                    b.assign(global::char_count_value, b.read(global::char_count_value) - 1);
                    return b.succeed();
                }
                b.move_i(kRun, 1);
                step = 61;
                break;
            case 61:  // The rest of the run.
                if (b.read_tvar(kEngineInput, global::input_token) != 0 || input_is(b, kEndMarker)) {
                    step = 62;
                } else if (input_is(b, kSpace)) {
                    b.assign(kRun, b.read(kRun) + 1);
                    b.assign(global::char_count_value, b.read(global::char_count_value) + 1);
                } else {
                    step = 63;
                }
                break;
            case 62:  // The text ends inside the run: trailing spaces add nothing.
                b.move_i(global::input_status, 1);
                b.move_i(global::blank_read, 1);
                b.assign(global::gettok_count, b.read(global::gettok_count) + 1);
                b.move_i(global::char_pending, 0);
                if (!structure_holds_inp(b)) b.copyvar(global::last_token_start, global::input_start);
                return b.succeed();
            case 63:  // A character after the run waits for the next call; between tokens the run becomes one blank.
                b.move_i(global::char_pending, 1);
                if (structure_holds_inp(b)) {
                    open_at_input_end(b, global::last_token_start);
                    b.insert_2pt_s(Stream::inp, 1, kBlankChar, 0);
                    if (b.read(kRun) >= 2) {
                        b.rpta_loadp(global::input_end);
                        b.insert_l(Stream::inp, 3, kLongSpaceMark, 0);
                    }
                }
                b.move_i(global::blank_read, 1);
                return b.succeed();
            case 7:  // The acute accent alone is read as an apostrophe that remembers it.
                b.settvar_s(global::input_token, kApostrophe);
                b.npush_s(kAcuteLetter);
                b.npop(field(global::input_token, kLetterType));
                step = 8;
                break;
            case 8:  // An ordinary character. A new token never touches the one before it.
                b.move_i(global::gettok_count, 0);
                if (b.read(kInserted) == 0) {
                    b.lpta_loadp(global::input_end);
                    const bool unit_before = b.setscan_l(Stream::inp) == 0 && b.advance_tok() == 0;
                    b.lpta_loadp(global::input_end);
                    if (unit_before && b.setscan_l(Stream::inp) == 0 && b.testFldeq(Stream::inp, kName, kSpace) != 0) {
                        open_at_input_end(b, kUnitStart);
                        b.insert_2pt_s(Stream::inp, 1, kBlankChar, 0);
                    }
                }
                step = 81;
                break;
            case 81: {  // The character's unit, with a placeholder phone beside it while phones are being written.
                b.lpta_loadp(global::input_end);
                const bool phone_before = b.setscan_l(Stream::phone) == 0 && b.advance_tok() == 0;
                b.rpta_loadp(global::input_end);
                if (phone_before) {
                    b.insert_l(Stream::phone, 2, kPhonePlaceholder, 0);
                    b.lpta_storep(kUnitStart);
                    b.lpta_loadp(kUnitStart);
                    b.proj_def(Stream::inp);
                    b.proj_def(Stream::Ms);
                    b.lpta_loadp(kUnitStart);
                    b.rpta_loadp(global::input_end);
                    b.insert_2ptv(Stream::inp, global::input_token, 0);
                } else if (b.read(kInserted) == 0) {
                    open_at_input_end(b, kUnitStart);
                    b.insert_2ptv(Stream::inp, global::input_token, 0);
                } else {
                    b.insert_lv(Stream::inp, global::input_token, 0);
                    b.lpta_storep(kUnitStart);
                }
                step = 82;
                break;
            }
            case 82: {  // A hyphen after sentence punctuation may end the sentence.
                if (b.read(kPrevious) == 1 && input_is(b, kHyphen)) {
                    b.copyvar(global::input_cursor, kUnitStart);
                }
                // The token starts at its first character.
                if (b.read(kInserted) == 0) b.copyvar(global::last_token_start, kUnitStart);
                b.move_i(kInserted, 1);
                b.move_i(global::char_pending, 0);
                b.move_i(global::gettok_state, 1);
                step = 83;
                break;
            }
            case 83:  // The mark at the end of the input follows the token back to the last space.
                b.lpta_loadp(global::gettok_mark);
                b.rpta_loadp(global::input_end);
                if (b.compare_ptas() == 0 && b.testeq() == 0) {
                    b.lpta_loadp(global::input_end);
                    if (b.setscan_l(Stream::inp) == 0) {
                        while (b.testFldeq(Stream::inp, kName, kSpace) != 0 && b.advance_tok() == 0) {
                        }
                        b.savescptr(kNeverResumed, global::gettok_mark);
                    }
                }
                step = 84;
                break;
            case 84:  // A token longer than the limit is cut.
                if (b.read(global::char_count_value) - b.read(kAtEntry) < b.read(global::token_chunk_chars)) {
                    step = 3;
                    break;
                }
                b.move_i(global::token_truncated, 1);
                return b.succeed();
            default:
                return b.fail();
        }
    }
}

std::int32_t get_tok_steps(RuleBody& b) {
    constexpr Label kNeverResumed = 99;
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing more to read once the text has ended.
                if (b.read(global::input_status) == 1) return b.fail();
                if (b.call<"gettok">() != 0) return b.fail();
                b.call<"insert_char_count">();
                step = 2;
                break;
            case 2:  // After a run of spaces, the token that follows it.
                if (b.read(global::blank_read) == 1) {
                    if (b.read(global::input_status) == 1) {
                        if (b.read(global::gettok_state) == 0 && !structure_holds_inp(b)) {
                            b.call<"text_index">(global::last_token_end);
                        }
                        return b.fail();
                    }
                    if (b.call<"gettok">() != 0) return b.fail();
                    b.call<"insert_char_count">();
                }
                step = 3;
                break;
            case 3:  // The input read ends where the last complete token ends, before its blanks.
                step_back_over_blanks(b, global::last_token_start, global::read_mark, kNeverResumed);
                return b.succeed();
            default:
                return b.fail();
        }
    }
}

std::int32_t get_input_steps(RuleBody& b) {
    constexpr Local kCounted = short_slot(0);  // characters counted and read
    constexpr Local kBefore = short_slot(1);   // chars_read before the token
    b.numeric_local(kCounted);
    b.numeric_local(kBefore);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Enough input already there?
                b.call<"count_input">(kCounted);
                if (b.call<"no_readin">(kCounted) == 0) return b.succeed();
                step = 2;
                break;
            case 2:  // One more token.
                b.assign(kBefore, b.read(global::char_count_value));
                b.call<"get_tok">();
                b.assign(kCounted, b.read(kCounted) + b.read(global::char_count_value) - b.read(kBefore));
                step = 3;
                break;
            case 3:  // The text has ended: everything is read.
                if (b.read(global::input_status) == 1) {
                    b.copyvar(global::read_mark, global::input_end);
                    return b.succeed();
                }
                // A hyphen after sentence punctuation: its token too.
                if (pointer_set(b, global::input_cursor)) {
                    b.call<"get_tok">();
                    return b.succeed();
                }
                // Enough characters: the sentence is cut here.
                if (b.read(kCounted) >= b.read(global::input_chunk_chars)) {
                    b.copyvar(global::input_cursor, global::read_mark);
                    return b.succeed();
                }
                // A token that may end a sentence.
                if (b.call<"potential_sent_end">(global::read_mark) == 0) return b.succeed();
                step = 2;
                break;
            default:
                return b.fail();
        }
    }
}

std::int32_t no_readin_steps(RuleBody& b) {
    constexpr Local kCounted = short_slot(0);  // parameter 1
    constexpr Label kNeverResumed = 99;
    b.bind(kCounted, 1);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Too little counted, or nothing left to normalise: read.
                if (b.read(kCounted) < b.read(global::input_chunk_chars)) return b.fail();
                if (no_inp_between(b, global::normalized_mark, global::input_end)) return b.fail();
                step = 2;
                break;
            case 2:  // Unless a token was cut, at least five tokens wait.
                if (b.read(global::token_truncated) != 1) {
                    b.lpta_loadp(global::normalized_mark);
                    if (b.setscan_r(Stream::char_count) != 0) return b.fail();
                    for (int k = 0; k < 5; ++k) {
                        if (b.advance_tok() != 0) return b.fail();
                    }
                }
                step = 3;
                break;
            case 3:  // The input read ends before the blanks of the last token; the sentence may be cut there.
                step_back_over_blanks(b, global::last_token_start, global::read_mark, kNeverResumed);
                if (no_inp_between(b, global::normalized_mark, global::read_mark)) {
                    b.copyvar(global::read_mark, global::last_token_end);
                }
                b.copyvar(global::input_cursor, global::read_mark);
                return b.succeed();
            default:
                return b.fail();
        }
    }
}

}  // namespace lorvana
