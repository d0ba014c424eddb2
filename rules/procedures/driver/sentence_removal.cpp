// Rule module f61_17, the housekeeping part: taking a processed sentence,
// or a sentence without words, out of the multi-stream structure, and
// renumbering the character counts of the input that is left.
#include <cstdint>

#include "rules/procedures/driver/driver_constants.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kCharCountName = field_of(Stream::char_count, "name");

// no_words_in_ruvel: the place of the sentence's text position.
constexpr auto kNoWordsInRuvelFrame = frame(kPointer);
// init_ruvel: the renumbering cursor and the end of the unit it reads.
constexpr auto kInitRuvelFrame = frame(kPointer, kPointer);

// Deletes stream `s` between the structure's start and `to`: 0 when done.
std::int32_t delete_from_start(RuleBody& b, Stream s, Var to) {
    b.lpta_loadp(global::ruvel_start);
    b.rpta_loadp(to);
    return b.delete_2pt(s, 0);
}

// Is speech switched off? (The compiled comparison of two variables.)
bool speech_off(RuleBody& b) { return b.read(global::speech_switch) == b.read(global::false_val); }

std::int32_t delete_2_more_steps(RuleBody& b) {
    b.no_fence();
    // Everything but the input and the character counts up to the end of
    // the input; the counts up to the sentence end. The first deletion
    // that fails leaves the rest.
    for (Stream s : {Stream::word, Stream::morph, Stream::phone, Stream::inton_phr, Stream::klatt, Stream::syllable}) {
        if (delete_from_start(b, s, global::input_end) != 0) return b.fail();
    }
    if (delete_from_start(b, Stream::char_count, global::sentence_end) != 0) return b.fail();
    if (delete_from_start(b, Stream::Ms, global::input_end) != 0) return b.fail();
    return b.succeed();
}

std::int32_t clear_ruvel_steps(RuleBody& b) {
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Everything goes, the input too.
                b.starttest(2);
                b.call<"delete_2_more">();
                step = delete_from_start(b, Stream::inp, global::input_end) != 0 ? b.backtrack() : 2;
                break;
            case 2:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t no_words_in_ruvel_steps(RuleBody& b) {
    constexpr Local kPhonePlace = kNoWordsInRuvelFrame[0];
    b.pointer_local(kPhonePlace);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Only a sentence without words.
                if (b.test_var_eq(global::no_words, 1) != 0) {
                    step = b.backtrack();
                    break;
                }
                // Its text position goes to the host.
                b.starttest(2);
                b.lpta_loadp(global::sentence_start);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kPhonePlace);
                step = b.call<"text_index">(kPhonePlace) != 0 ? b.backtrack() : 2;
                break;
            case 2:  // A pause is spoken when a phone precedes the end of
                     // the input.
                b.starttest(3);
                b.lpta_loadp(global::input_end);
                if (b.setscan_l(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"handle_pause">(global::sentence_start);
                b.resetStreamArrayC();
                step = 3;
                break;
            case 3:  // The structure is emptied; the counts start again.
                b.call<"clear_ruvel">();
                b.move_i(global::last_text_index, 0);
                b.move_i(global::char_count_value, 0);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t init_ruvel_steps(RuleBody& b) {
    constexpr Local kCursor = kInitRuvelFrame[0];
    constexpr Local kUnitEnd = kInitRuvelFrame[1];
    constexpr Label kSpokenOrNot = 32;
    constexpr Label kDeleteUnspoken = 36;
    constexpr Label kDeleteInput = 37;
    constexpr Label kRenumberHead = 51;
    constexpr Label kReadCount = 52;
    constexpr Label kRenumber = 53;
    constexpr Label kRenumberNext = 54;
    constexpr Label kStripBlank = 62;
    constexpr Label kBlankMatched = 63;
    constexpr Label kCutBlanks = 64;
    constexpr Label kDone = 7;
    b.pointer_local(kCursor);
    b.pointer_local(kUnitEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The speech of the sentence is over.
                b.resetStreamArrayC();
                step = 2;
                break;
            case 2:  // No word left and no input after the sentence: the
                     // whole structure is built anew.
                b.starttest(3);
                b.lpta_loadp(global::ruvel_start);
                if (b.setscan_r(Stream::word) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(global::ruvel_end);
                if (b.test_ptr() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(global::sentence_end);
                if (b.setscan_r(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(global::input_end);
                if (b.test_ptr() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.initruvel(kStreamTotal, constant::driver::all_streams);
                b.call<"init_vars">();
                return b.succeed();
            case 3:  // The sentence is cut out. Nothing spoken: the text
                     // position is the count left of the sentence end.
                if (speech_off(b)) {
                    b.lpta_loadp(global::sentence_end);
                    if (b.setscan_l(Stream::char_count) == 0 && b.savetok(global::char_count_tok) == 0) b.advance_tok();
                    b.copyvar(global::last_text_index, field(global::char_count_tok, kCharCountName));
                }
                step = kSpokenOrNot;
                break;
            case kSpokenOrNot:  // Spoken: everything but the input (one try).
                                // Else stream by stream, tried twice.
                b.starttest(kDeleteUnspoken);
                if (speech_off(b)) {
                    step = kDeleteUnspoken;
                    break;
                }
                b.starttest_l(kDeleteInput);
                b.call<"delete_2_more">();
                step = kDeleteInput;
                break;
            case kDeleteUnspoken:
                step = kDeleteInput;
                for (Stream s : {Stream::word, Stream::morph, Stream::inton_phr, Stream::klatt, Stream::syllable,
                                 Stream::Ms}) {
                    if (delete_from_start(b, s, global::input_end) != 0) {
                        step = b.backtrack();
                        break;
                    }
                }
                if (step != kDeleteInput) break;
                if (delete_from_start(b, Stream::char_count, global::sentence_end) != 0 ||
                    delete_from_start(b, Stream::phone, global::input_end) != 0) {
                    step = b.backtrack();
                }
                break;
            case kDeleteInput:  // The sentence's input.
                step = delete_from_start(b, Stream::inp, global::sentence_end) != 0 ? b.backtrack() : 4;
                break;
            case 4:  // The counts of what is left are renumbered from the
                     // position last reported.
                b.move_i(global::char_count_value, 0);
                b.copyvar(global::gettok_mark, global::no_unit);
                b.startloop(6);
                b.lpta_loadp(global::sentence_end);
                b.lpta_mover(Stream::char_count);
                b.lpta_storep(kCursor);
                step = kRenumberHead;
                break;
            case kRenumberHead:  // The next count; one that cannot be read
                                 // is passed over.
                b.bspush_ca(kRenumberNext);
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::char_count) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kReadCount, kUnitEnd);
                step = kReadCount;
                break;
            case kReadCount:
                step = b.savetok(global::char_count_tok) != 0 ? b.backtrack() : kRenumber;
                break;
            case kRenumber:  // It now counts from the position last reported.
                b.assign(global::char_count_value,
                         static_cast<std::int16_t>(b.read(field(global::char_count_tok, kCharCountName)) -
                                                   b.read(global::last_text_index)));
                b.lpta_loadp(kCursor);
                b.rpta_loadp(kUnitEnd);
                b.insert_2ptv(Stream::char_count, global::char_count_value, 0);
                step = kRenumberNext;
                break;
            case kRenumberNext:
                step = b.forall_adv_upto_r(6, 4, kRenumberHead, Stream::char_count, kCursor) == 2 ? b.backtrack() : 6;
                break;
            case 6:  // Blanks in front of what is left are dropped.
                b.move_i(global::last_text_index, 0);
                b.starttest(kDone);
                b.lpta_loadp(global::ruvel_start);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kStripBlank;
                break;
            case kStripBlank:
                step = b.test_string_s(Stream::inp, 1, constant::driver::leftover_blank) != 0 ? b.backtrack() : kBlankMatched;
                break;
            case kBlankMatched:
                b.bspush_ca_scan(kCutBlanks);
                step = kStripBlank;
                break;
            case kCutBlanks:  // The scan stands after the last blank.
                b.savescptr(kCutBlanks, kCursor);
                step = delete_from_start(b, Stream::inp, kCursor) != 0 ? b.backtrack() : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("delete_2_more", kNoLocals), &delete_2_more_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("clear_ruvel", kNoLocals), &clear_ruvel_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("no_words_in_ruvel", kNoWordsInRuvelFrame), &no_words_in_ruvel_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_ruvel", kInitRuvelFrame), &init_ruvel_steps>)

}  // namespace lorvana
