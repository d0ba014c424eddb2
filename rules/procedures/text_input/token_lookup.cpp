// Looking a token up in the token dictionaries (rule module f61_18): the
// whole token without its trailing punctuation is tried first, then ever
// shorter prefixes, each ending before a piece of letters and digits; a
// key found is replaced by its expansion, which is then read again like
// any other input. The main user dictionary is asked before the built-in
// token dictionary while the user dictionaries are switched on.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::different_places;
using place_tests::same_place;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kSpace = value_of(Stream::inp, "name", " ");
constexpr std::uint8_t kApostrophe = value_of(Stream::inp, "name", "'");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kPunct = value_of(Stream::inp, "character_type", "punct");

// The characters of rule and separator lines ("----", "===", "***"): a
// token made only of them is no key.
constexpr Constant kBareCharacters[] = {
    constant::word_classes::hyphen,     constant::text_input::dash_char_4,   constant::word_classes::trace_asterisk,
    constant::word_classes::trace_equals, constant::text_input::number_sign, constant::text_input::tilde,
};

// Does the scan match one of the bare characters, passing it?
bool takes_bare_character(RuleBody& b) {
    for (const Constant c : kBareCharacters) {
        if (b.test_string_s(Stream::inp, 1, c) == 0) return true;
    }
    return false;
}

// tok_lookup: the token, and the end of the key being tried.
constexpr auto kTokLookupFrame = frame(kPointer, kPointer);
// tok_dict_entry: the two ends of the span.
constexpr auto kTokDictEntryFrame = frame(kPointer, kPointer);

std::int32_t tok_lookup_steps(RuleBody& b) {
    constexpr Local kTok = kTokLookupFrame[0];     // parameter 1
    constexpr Local kKeyEnd = kTokLookupFrame[1];  // the end of the key being tried
    constexpr Label kRun = 2;
    constexpr Label kKeyFound = 3;
    constexpr Label kBare = 4;
    constexpr Label kMoreBare = 5;
    constexpr Label kPass = 6;
    constexpr Label kTry = 7;
    constexpr Label kPiece = 8;
    constexpr Label kPieceRun = 9;
    constexpr Label kSeparator = 10;
    constexpr Label kNoKey = 11;
    b.bind(kTok, 1);
    b.pointer_local(kKeyEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // An expansion being read again is never looked up again.
                     // Else a test (step 11 when it fails): the token's run of
                     // units up to a space, the longest first.
                if (different_places(b, global::text::end_reproc_string, global::text::null_ptr)) return b.fail();
                b.starttest(kNoKey);
                step = scan_right_from(b, Stream::inp, kTok) ? kRun : b.backtrack();
                break;
            case kRun:  // Each round leaves the run so far to fall back on.
                b.bspush_ca_scan(kKeyFound);
                step = !unit_has(b, Stream::inp, kName, kSpace) && passes(b) ? kRun : b.backtrack();
                break;
            case kKeyFound:  // Going back one unit at a time: the key ends after the
                             // last unit that is no punctuation. Nothing of the
                             // run is left to give back at the token's start.
                if (scan_is_at(b, kTok)) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kKeyFound, kKeyEnd);
                if (!scan_left_from(b, Stream::inp, kKeyEnd) || unit_has(b, Stream::inp, kCharacterType, kPunct)) {
                    step = b.backtrack();
                    break;
                }
                b.bsclear();
                step = kBare;
                break;
            case kBare:  // A key made only of the characters of rule lines is
                         // none: read leftward from its end, do they lead back
                         // to the token's start?
                if (!scan_left_from(b, Stream::inp, kKeyEnd)) {
                    step = kPass;
                    break;
                }
                step = kMoreBare;
                break;
            case kMoreBare:
                if (!takes_bare_character(b)) {
                    step = kPass;
                    break;
                }
                if (scan_is_at(b, kTok)) return b.fail();
                step = kMoreBare;
                break;
            case kPass:  // The passes over ever shorter keys; none is left once
                         // the key would be empty.
                b.startloop(kNoKey);
                step = kTry;
                break;
            case kTry:  // A key that ends in punctuation is not tried; another is,
                        // where a word ends after it.
                if (same_place(b, kKeyEnd, kTok)) return b.fail();
                if (scan_left_from(b, Stream::inp, kKeyEnd) && unit_has(b, Stream::inp, kCharacterType, kPunct)) {
                    step = kPiece;
                    break;
                }
                if (b.call<"end_of_word">(kKeyEnd) == 0 && b.call<"tok_dict_entry">(kTok, kKeyEnd) == 0) {
                    return b.succeed();
                }
                step = kPiece;
                break;
            case kPiece:  // The last piece of letters and digits goes off the key...
                step = scan_left_from(b, Stream::inp, kKeyEnd) ? kPieceRun : kSeparator;
                break;
            case kPieceRun:  // ...a letter (not the apostrophe) or a digit a round...
                if ((unit_has(b, Stream::inp, kCharacterType, kLetter) && !unit_has(b, Stream::inp, kName, kApostrophe)) ||
                    unit_has(b, Stream::inp, kCharacterType, kDigit)) {
                    if (passes(b)) break;
                }
                keep_scan_place(b, kPieceRun, kKeyEnd);
                step = kSeparator;
                break;
            case kSeparator:  // ...and the unit before it too. At the token's start
                              // no key is left, which the next pass would find.
                if (!scan_left_from(b, Stream::inp, kKeyEnd) || scan_is_at(b, kTok)) return b.fail();
                if (passes(b)) keep_scan_place(b, kSeparator, kKeyEnd);
                step = kTry;
                break;
            default:  // Step 11: no key found.
                return b.fail_at(step, kNoKey);
        }
    }
}

std::int32_t tok_dict_entry_steps(RuleBody& b) {
    constexpr Local kStart = kTokDictEntryFrame[0];  // parameter 1
    constexpr Local kEnd = kTokDictEntryFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // The user's own entry comes first and settles it; else the built-in
    // token dictionary's.
    const bool user_entry = b.read(global::text::user_dicts_on) == 1 &&
                            b.callUserDictLookup(global::text::user_dict_kind_main, kStart, kEnd) == 0;
    if (!user_entry && b.call<"tok_dict">(kStart, kEnd) != 0) return b.fail();
    // The expansion is read again up to its end.
    b.copyvar(global::text::end_reproc_string, kEnd);
    b.assign(global::text::reproc_kind, b.read(global::text::reproc_kind_dict));
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("tok_lookup", kTokLookupFrame), &tok_lookup_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("tok_dict_entry", kTokDictEntryFrame), &tok_dict_entry_steps>)

}  // namespace lorvana
