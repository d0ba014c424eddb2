// The trace of the normalised text (rule module f61_14): each phrase's
// words as the rules read them, with the punctuation and symbols that
// stand between them, on the logical file "sprout". It only reads the
// structure and prints.
#include <array>
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

// The logical file "sprout", by its row.
constexpr std::int32_t kSprout = 8;

constexpr std::uint8_t kInpName = field_of(Stream::inp, "name");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");
constexpr std::uint8_t kApostrophe = value_of(Stream::inp, "name", "'");

// The symbols printed between words, tried in this order.
constexpr std::array<Constant, 12> kPrintedSymbols{
    constant::word_classes::trace_blank,      constant::word_classes::trace_hyphen,
    constant::word_classes::trace_slash,      constant::word_classes::trace_plus,
    constant::word_classes::trace_equals,     constant::word_classes::trace_percent,
    constant::word_classes::trace_dollar,     constant::word_classes::trace_ampersand,
    constant::word_classes::trace_at,         constant::word_classes::trace_asterisk,
    constant::word_classes::trace_open_paren, constant::word_classes::trace_close_paren,
};

// print_normalized_inp: the phrase's edges, the walk's position and bound,
// the word's right edge and the left edge of the gap before it.
constexpr auto kPrintNormalizedInpFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
// print_interword_chars: the stretch's edges, the walk's position and
// bound, the place after the character, and whether anything was printed.
constexpr auto kPrintInterwordCharsFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kShort);

std::int32_t print_normalized_inp_steps(RuleBody& b) {
    constexpr Local kStart = kPrintNormalizedInpFrame[0];    // parameter 1
    constexpr Local kEnd = kPrintNormalizedInpFrame[1];      // parameter 2
    constexpr Local kCursor = kPrintNormalizedInpFrame[2];   // the word walk's position
    constexpr Local kBound = kPrintNormalizedInpFrame[3];    // where the walk stops
    constexpr Local kWordEnd = kPrintNormalizedInpFrame[4];  // the word's right edge
    constexpr Local kGapEdge = kPrintNormalizedInpFrame[5];  // the previous word's right edge
    constexpr Label kLoopStart = 1;
    constexpr Label kWordHead = 2;
    constexpr Label kPrintWord = 3;
    constexpr Label kNextWord = 4;
    constexpr Label kSentenceEnd = 5;
    constexpr Label kSeekMark = 6;
    constexpr Label kQuestion = 7;
    constexpr Label kPeriod = 8;
    constexpr Label kClosed = 9;
    constexpr Label kOtherEnd = 10;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kCursor);
    b.pointer_local(kBound);
    b.pointer_local(kWordEnd);
    b.pointer_local(kGapEdge);
    b.no_fence();
    for (Label step = kLoopStart;;) {
        switch (step) {
            case kLoopStart:  // A walk over the phrase's words.
                b.startloop(kSentenceEnd);
                b.lpta_loadpn(kStart);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kCursor);
                b.lpta_loadpn(kEnd);
                b.lpta_mover(Stream::word);
                b.lpta_storep(kBound);
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kWordHead;
                break;
            case kWordHead:  // The word that starts here, and its right edge.
                b.bspush_ca(kNextWord);
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::word) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kPrintWord, kWordEnd);
                step = kPrintWord;
                break;
            case kPrintWord:  // What stands between the previous word and
                              // this one, then the word's own characters.
                b.lpta_loadpn(kCursor);
                b.lpta_movel(Stream::word);
                b.lpta_storep(kGapEdge);
                b.call<"print_interword_chars">(kGapEdge, kCursor);
                b.lpta_rpta_loadp(kCursor, kWordEnd);
                b.print_stream(kSprout, Stream::inp, 0, constant::word_classes::trace_separator);
                step = kNextWord;
                break;
            case kNextWord:
                step = b.forto_adv_upto_r(kSentenceEnd, kLoopStart, kWordHead, Stream::word, kCursor, kBound) == 2
                           ? b.backtrack()
                           : kSentenceEnd;
                break;
            case kSentenceEnd:  // Only the phrase that ends the sentence
                                // prints what follows its last word.
                b.lpta_loadpn(kEnd);
                b.rpta_loadpn(global::sent_end_ptr);
                b.compare_ptas();
                if (b.testeq() != 0) return b.succeed();
                b.call<"print_interword_chars">(global::sent_end_ptr, global::sentence_end);
                b.starttest(kOtherEnd);
                b.lpta_loadp(global::sent_end_ptr);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kSeekMark;
                break;
            case kSeekMark:  // The first punctuation mark after the last word.
                if (b.testFldeq(Stream::inp, kCharacterType, kPunct) == 0) {
                    step = kQuestion;
                    break;
                }
                step = b.advance_tok() != 0 ? b.backtrack() : kSeekMark;
                break;
            case kQuestion:  // A question mark, or else a full stop, closes
                             // the trace with one text ...
                b.bspush_ca_scan(kPeriod);
                step = b.test_string_s(Stream::inp, 1, constant::word_classes::trace_question) == 0 ? kClosed
                                                                                                     : b.backtrack();
                break;
            case kPeriod:
                step = b.test_string_s(Stream::inp, 1, constant::word_classes::trace_period) == 0 ? kClosed
                                                                                                   : b.backtrack();
                break;
            case kClosed:
                b.print_lit(kSprout, constant::word_classes::trace_space);
                return b.succeed();
            case kOtherEnd:  // ... any other ending, or none, with another.
                b.print_lit(kSprout, constant::word_classes::trace_sentence_gap);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t print_interword_chars_steps(RuleBody& b) {
    constexpr Local kStart = kPrintInterwordCharsFrame[0];    // parameter 1
    constexpr Local kEnd = kPrintInterwordCharsFrame[1];      // parameter 2
    constexpr Local kCursor = kPrintInterwordCharsFrame[2];   // the character walk's position
    constexpr Local kBound = kPrintInterwordCharsFrame[3];    // where the walk stops
    constexpr Local kAfter = kPrintInterwordCharsFrame[4];    // the place after the character
    constexpr Local kPrinted = kPrintInterwordCharsFrame[5];  // 1 once a character is printed
    constexpr Label kLoopStart = 1;
    constexpr Label kCharHead = 2;
    constexpr Label kClassify = 3;
    constexpr Label kPunctuation = 4;
    constexpr Label kPunctuationNext = 5;
    constexpr Label kSymbol = 6;
    constexpr Label kPrint = 7;
    constexpr Label kNextChar = 8;
    constexpr Label kEmptyGap = 9;
    constexpr Label kPrintBlank = 10;
    // One step per symbol, each tried from the same place.
    constexpr Label kFirstSymbol = 20;
    constexpr Label kLastSymbol = kFirstSymbol + static_cast<Label>(kPrintedSymbols.size()) - 1;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kCursor);
    b.pointer_local(kBound);
    b.pointer_local(kAfter);
    b.numeric_local(kPrinted);
    b.no_fence();
    for (Label step = kLoopStart;;) {
        if (step >= kFirstSymbol && step <= kLastSymbol) {
            // Is the character this symbol? If not, the next symbol is
            // tried from the same place; after the last it is not printed.
            if (step < kLastSymbol) b.bspush_ca_scan(static_cast<Label>(step + 1));
            const Constant symbol = kPrintedSymbols[static_cast<std::size_t>(step - kFirstSymbol)];
            // judgement: blank_as_text the blank's value name is quoted ("' '"),
            // so the blank is written as the one-space text, which is what a
            // reader of the trace sees between two words.
            const Label printed = step == kFirstSymbol ? kPrintBlank : kPrint;
            step = b.test_string_s(Stream::inp, 1, symbol) == 0 ? printed : b.backtrack();
            continue;
        }
        switch (step) {
            case kLoopStart:  // A walk over the characters of the stretch.
                b.startloop(kEmptyGap);
                b.lpta_loadpn(kStart);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kCursor);
                b.lpta_loadpn(kEnd);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kBound);
                step = b.forall_to_test(kCursor, kBound) != 0 ? b.backtrack() : kCharHead;
                break;
            case kCharHead:  // Letters (the apostrophe among them) and
                             // digits belong to words, not to the gap.
                b.bspush_ca(kNextChar);
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                if (b.testFldeq(Stream::inp, kCharacterType, kLetter) == 0 ||
                    b.testFldeq(Stream::inp, kCharacterType, kDigit) == 0) {
                    step = kNextChar;
                    break;
                }
                if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kClassify, kAfter);
                step = kClassify;
                break;
            case kClassify:  // Punctuation, or another symbol.
                b.lpta_loadp(kCursor);
                if (b.setscan_r(Stream::inp) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = b.testFldeq(Stream::inp, kCharacterType, kPunct) == 0 ? kPunctuation : kSymbol;
                break;
            case kPunctuation:  // A mark counts only where a phrase ends
                                // (on the words), and not before a digit
                                // (a decimal point).
                b.lpta_loadp(kCursor);
                if (b.lpta_tstctxtl(Stream::word) != 0 || b.setscan_l(Stream::inton_phr) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_loadp(kAfter);
                if (b.setscan_r(Stream::inp) != 0 || b.testFldeq(Stream::inp, kCharacterType, kDigit) == 0) {
                    step = b.backtrack();
                    break;
                }
                step = kPunctuationNext;
                break;
            case kPunctuationNext:  // It is printed at the end, before a word
                                    // boundary, before anything but a letter,
                                    // or before an apostrophe; a mark run
                                    // into a word is not.
                if (b.testFldeq(Stream::inp, kCharacterType, kLetter) != 0 ||
                    b.testFldeq(Stream::inp, kInpName, kApostrophe) == 0) {
                    step = kPrint;
                    break;
                }
                step = b.test_synch(kPrint, 1, constant::word_classes::trace_word_end) == 0 ? kPrint : b.backtrack();
                break;
            case kSymbol:  // Other characters: only the symbols of the list.
                b.lpta_loadp(kCursor);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kFirstSymbol;
                break;
            case kPrint:
                b.lpta_rpta_loadp(kCursor, kAfter);
                b.print_stream(kSprout, Stream::inp, 0, constant::word_classes::trace_separator);
                b.move_i(kPrinted, 1);
                step = kNextChar;
                break;
            case kPrintBlank:
                b.print_lit(kSprout, constant::word_classes::trace_space);
                b.move_i(kPrinted, 1);
                step = kNextChar;
                break;
            case kNextChar:
                step = b.forto_adv_upto_r(kEmptyGap, kLoopStart, kCharHead, Stream::inp, kCursor, kBound) == 2
                           ? b.backtrack()
                           : kEmptyGap;
                break;
            case kEmptyGap:  // A gap with nothing printed still separates two
                             // words, except before the sentence's first.
                if (b.test_var_eq(kPrinted, 0) == 0) {
                    b.lpta_loadpn(kEnd);
                    b.rpta_loadpn(global::sentence_start);
                    b.compare_ptas();
                    if (b.testneq() == 0) b.print_lit(kSprout, constant::word_classes::trace_space);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("print_normalized_inp", kPrintNormalizedInpFrame), &print_normalized_inp_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("print_interword_chars", kPrintInterwordCharsFrame), &print_interword_chars_steps>)

}  // namespace lorvana
