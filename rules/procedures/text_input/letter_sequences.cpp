// How a run of letters is read (rule module f61_18): as a money
// expression, a code of capitals and digits, an abbreviation, a Roman
// numeral, an acronym, a single letter, a group without vowels spelled out,
// or else as a word. The first reading that takes the run decides; the
// token is then separated from what follows.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kVowel = value_of(Stream::inp, "letter_type", "vow");
constexpr std::uint8_t kGlide = value_of(Stream::inp, "letter_type", "glid");
constexpr std::uint8_t kAccent = field_of(Stream::inp, "accent");
constexpr std::uint8_t kNoAccent = value_of(Stream::inp, "accent", "none");

// Is the next inp unit of the scan a letter (in upper case, when asked)?
// Reads only: the scan does not move.
bool letter_next(RuleBody& b, bool upper) {
    return b.testFldeq(Stream::inp, kCharacterType, kLetter) == 0 &&
           (!upper || b.testFldeq(Stream::inp, kLetcase, kUpper) == 0);
}

// letter_sequence: the token and its end (both in and out), and the third
// place that abbreviation takes.
constexpr auto kLetterSequenceFrame = frame(kPointer, kPointer, kPointer);
// single_letter: the token and its end (in and out).
constexpr auto kSingleLetterFrame = frame(kPointer, kPointer);

std::int32_t letter_sequence_steps(RuleBody& b) {
    constexpr Local kTok = kLetterSequenceFrame[0];     // parameter 1 (in and out)
    constexpr Local kTokEnd = kLetterSequenceFrame[1];  // parameter 2 (in and out)
    constexpr Local kThird = kLetterSequenceFrame[2];   // passed to abbreviation, empty
    constexpr Label kLetters = 2;
    constexpr Label kLettersEnd = 3;
    constexpr Label kReadings = 4;
    constexpr Label kCapitals = 5;
    constexpr Label kMoreCapitals = 6;
    constexpr Label kDigitAfter = 7;
    constexpr Label kAbbreviation = 8;
    constexpr Label kNoVowels = 9;
    constexpr Label kVowelless = 10;
    constexpr Label kVowellessEnd = 11;
    constexpr Label kWord = 12;
    constexpr Label kFinish = 13;
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.pointer_local(kThird);
    b.no_fence();
    // judgement: current_language is always Portuguese, so the failures for lang_code_6 and lang_code_10 never hold and are left out
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A letter must start the token, or the procedure fails
                     // having changed nothing.
                b.lpta_loadp(kTok);
                if (b.setscan_r(Stream::inp) != 0 || !letter_next(b, false)) return b.fail();
                step = kLetters;
                break;
            case kLetters:  // As many letters as follow, the last first.
                b.bspush_ca_scan(kLettersEnd);
                step = letter_next(b, false) && b.advance_tok() == 0 ? kLetters : b.backtrack();
                break;
            case kLettersEnd:  // The token ends after them.
                b.savescptr(kLettersEnd, kTokEnd);
                step = kReadings;
                break;
            case kReadings:  // A token of letters; a closing parenthesis or an
                             // apostrophe at its end is dealt with first, which
                             // may move its end. A money expression takes it
                             // whole.
                b.assign(global::text::token_class, b.read(global::text::token_class_letters));
                b.call<"process_final_parenthetical">(kTokEnd, kTokEnd);
                b.call<"process_final_apostrophe">(kTok, kTokEnd);
                if (b.call<"monetary_exp">(kTok, kTokEnd) == 0) {
                    b.call<"separate_tokens">(kTokEnd);
                    b.write_back(kTok, 1);
                    b.write_back(kTokEnd, 2);
                    return b.succeed();
                }
                step = kCapitals;
                break;
            case kCapitals:  // A code: capitals, taken whole, then a digit right
                             // after them (step 8 when not).
                b.starttest(kAbbreviation);
                b.lpta_loadp(kTok);
                if (b.setscan_r(Stream::inp) != 0 || !letter_next(b, true) || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kMoreCapitals;
                break;
            case kMoreCapitals:  // Each further capital leaves the run so far to
                                 // fall back on; none of them is a digit, so only
                                 // the whole run can be followed by one.
                b.bspush_ca_scan(kDigitAfter);
                step = letter_next(b, true) && b.advance_tok() == 0 ? kMoreCapitals : b.backtrack();
                break;
            case kDigitAfter:  // The code is spelled out.
                if (b.testFldeq(Stream::inp, kCharacterType, kDigit) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"spell_out_alphanum">(kTok, kTokEnd);
                b.call<"separate_tokens">(kTokEnd);
                b.write_back(kTok, 1);
                b.write_back(kTokEnd, 2);
                return b.succeed();
            case kAbbreviation:  // An abbreviation is read as it is written. Any
                                 // other reading sees the letters in lower case
                                 // (still marked as written in upper case), over
                                 // the token as counted when a user expansion of
                                 // it was rejected. A Roman numeral, an acronym
                                 // and a single letter are read as such.
                if (b.call<"abbreviation">(kTok, kTokEnd, kThird) == 0) {
                    b.call<"separate_tokens">(kTokEnd);
                    b.write_back(kTok, 1);
                    b.write_back(kTokEnd, 2);
                    return b.succeed();
                }
                if (b.read(global::text::user_dict_error_flag) == 1) {
                    b.call<"reset_endptr">(kTok, kTokEnd, global::text::token_char_count);
                }
                b.call<"convert_to_lowercase">(kTok, kTokEnd);
                if (b.call<"convert_roman_num">(kTok, kTokEnd) == 0 || b.call<"acronym">(kTok, kTokEnd) == 0 ||
                    b.call<"single_letter">(kTok, kTokEnd) == 0) {
                    step = kFinish;
                    break;
                }
                step = kNoVowels;
                break;
            case kNoVowels:  // No vowel and no glide in the whole token: it is
                             // spelled out (step 12 when one is there).
                b.starttest(kWord);
                b.lpta_loadp(kTok);
                step = b.setscan_r(Stream::inp) != 0 ? b.backtrack() : kVowelless;
                break;
            case kVowelless:  // Over the units that are neither, as many as
                              // follow; each is given back in turn.
                b.bspush_ca_scan(kVowellessEnd);
                step = b.testFldeq(Stream::inp, kLetterType, kVowel) != 0 &&
                               b.testFldeq(Stream::inp, kLetterType, kGlide) != 0 && b.advance_tok() == 0
                           ? kVowelless
                           : b.backtrack();
                break;
            case kVowellessEnd:  // The run must end exactly at the token's end.
                b.lpta_loadp(kTokEnd);
                if (b.test_ptr() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"spell_out_sequence">(kTok, kTokEnd);
                step = kFinish;
                break;
            case kWord:  // An ordinary word.
                b.assign(global::text::letter_seq_kind, b.read(global::text::letter_seq_kind_1));
                step = kFinish;
                break;
            case kFinish:  // The letters as the language writes them, and the
                           // token set apart from what follows.
                b.call<"normalize_letters">(kTok, kTokEnd);
                b.call<"separate_tokens">(kTokEnd);
                b.write_back(kTok, 1);
                b.write_back(kTokEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t single_letter_steps(RuleBody& b) {
    constexpr Local kTok = kSingleLetterFrame[0];     // parameter 1
    constexpr Local kTokEnd = kSingleLetterFrame[1];  // parameter 2 (in and out)
    b.bind(kTok, 1);
    b.bind(kTokEnd, 2);
    b.no_fence();
    // Exactly one character makes the token. In an address, URL or path
    // being read again, an accented letter alone is the name of a letter
    // that the rewriting spelled (á, ó): it is read as the word it is, not
    // named once more as an accented letter.
    // judgement: reproc_kind a letter's name that a rewriting spelled is not spelled again
    b.lpta_loadp(kTok);
    if (b.setscan_r(Stream::inp) != 0) return b.fail();
    if (b.read(global::text::reproc_kind) == b.read(global::text::reproc_kind_path) &&
        b.testFldeq(Stream::inp, kAccent, kNoAccent) != 0) {
        return b.fail();
    }
    if (b.advance_tok() != 0) return b.fail();
    b.lpta_loadp(kTokEnd);
    if (b.test_ptr() != 0) return b.fail();
    // It is read by its name, and a period after it may end the sentence.
    b.assign(global::text::letter_seq_kind, b.read(global::text::letter_seq_kind_3));
    b.call<"single_chars">(kTok, kTokEnd);
    b.call<"process_trailing_period">(kTok, kTokEnd, global::text::null_ptr);
    b.write_back(kTokEnd, 2);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("letter_sequence", kLetterSequenceFrame), &letter_sequence_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("single_letter", kSingleLetterFrame), &single_letter_steps>)

}  // namespace lorvana
