// E-mail addresses, URLs and host names (rule module f61_18): an address
// that starts at the token ("fulano.tal@empresa.com.br",
// "http://www.exemplo.com.br/pagina-1") is rewritten in pieces that the
// later rules read aloud: words stay words, short letter groups are
// spelled, the marks between them are said by their names ("arroba",
// "ponto"), and silent separators keep each piece a token of its own. The
// "://" after a scheme falls silent. The rewritten text is then read again
// piece by piece, and not taken for an address, a URL or a path again.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/text_input/name_units.h"
#include "rules/procedures/text_input/place_reads.h"
#include "rules/procedures/text_input/place_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::is_null;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_is_at;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::takes;
using scan_steps::unit_has;
using text_input::before_next_unit;
using text_input::no_unit_between;
using text_input::takes_letter_or_digit;
using text_input::takes_name_unit;
using text_input::takes_path_unit;
using text_input::token_separator_before;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kUndefined = value_of(Stream::inp, "character_type", "undefined");
constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kLower = value_of(Stream::inp, "letcase", "lower");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");

constexpr Constant kPeriod = constant::text_input::period;
constexpr Constant kAddressMark = constant::word_classes::trace_at;   // "@"
constexpr Constant kTrailingMark = constant::text_input::apostrophe;  // a quote closing round an address
constexpr Constant kSchemeA1 = constant::text_input::scheme_part_a1;  // "ht"
constexpr Constant kSchemeA2 = constant::text_input::scheme_part_a2;  // "tp"
constexpr Constant kSchemeB1 = constant::phonology::f;                // "f"
constexpr Constant kSchemeS = constant::text_input::enclosed_ending;  // "s"

// A lower-case letter at the scan, stepped past; is an upper-case one there?
bool takes_lower_letter(RuleBody& b) {
    return unit_has(b, Stream::inp, kCharacterType, kLetter) && unit_has(b, Stream::inp, kLetcase, kLower) && passes(b);
}
bool upper_letter_at_scan(RuleBody& b) {
    return unit_has(b, Stream::inp, kCharacterType, kLetter) && unit_has(b, Stream::inp, kLetcase, kUpper);
}

// Are there exactly `count` (2 or 3) inp units from `from` to `to`?
bool units_between(RuleBody& b, Var from, Var to, int count) {
    if (!scan_right_from(b, Stream::inp, from) || !passes(b) || !passes(b)) return false;
    if (count == 3 && !passes(b)) return false;
    return scan_is_at(b, to);
}

// A walk's next piece: `p` moved on to before its next unit, which must lie
// before `bound`; `skip` is where the walk goes when the piece is not
// taken; `p_next` := the place after the unit. False when the walk is done
// or no unit follows: the caller backtracks.
bool piece_starts(RuleBody& b, Label step, Label skip, Var p, Var bound, Var p_next) {
    before_next_unit(b, Stream::inp, p, p);
    if (b.forall_to_test(p, bound) != 0) return false;
    b.bspush_ca(skip);
    if (!scan_right_from(b, Stream::inp, p) || !passes(b)) return false;
    keep_scan_place(b, step, p_next);
    return true;
}

// The end of a letter piece that starts before `p_next`'s letter: before a
// capital that follows lower-case letters (a new word of a name written
// CamelCase), else the end of the run of letters. The labels are the
// body's own: `lower` walks the lower-case letters, `letters` the run,
// `done` goes on.
Label letter_piece_step(RuleBody& b, Label step, Label lower, Label letters, Label done, Local p_next) {
    if (step == lower) {
        if (takes_lower_letter(b)) return lower;
        if (upper_letter_at_scan(b)) {
            keep_scan_place(b, lower, p_next);
            return done;
        }
        return scan_right_from(b, Stream::inp, p_next) ? letters : done;
    }
    if (takes(b, Stream::inp, kCharacterType, kLetter)) return letters;
    keep_scan_place(b, letters, p_next);
    return done;
}

// email_address: the token, the places before and after the address
// mark, the end of the host name, and the walk's place, the end of its
// piece and its bound.
constexpr auto kEmailFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
// URL: the token, the scheme's end, the host name's ends and the path's end.
constexpr auto kUrlFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);
// process_hostname: the two ends, and the walk's place, the end of its
// piece and its bound.
constexpr auto kHostnameFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);

std::int32_t email_address_steps(RuleBody& b) {
    constexpr Local kTok = kEmailFrame[0];      // parameter 1
    constexpr Local kAt = kEmailFrame[1];       // before the address mark
    constexpr Local kAfterAt = kEmailFrame[2];  // after it
    constexpr Local kDomEnd = kEmailFrame[3];   // after the host name
    constexpr Local kP = kEmailFrame[4];        // before the piece of the user name
    constexpr Local kPNext = kEmailFrame[5];    // after it
    constexpr Local kBound = kEmailFrame[6];    // the address mark, before its unit
    constexpr Label kUserWord = 2;
    constexpr Label kUserWordMore = 3;
    constexpr Label kUserPeriod = 4;
    constexpr Label kAddressMarkAt = 5;
    constexpr Label kHostWord = 6;
    constexpr Label kHostWordMore = 7;
    constexpr Label kHostPeriod = 8;
    constexpr Label kHostGroup = 9;
    constexpr Label kFinalLabel = 10;
    constexpr Label kFinalSecond = 11;
    constexpr Label kFinalThird = 12;
    constexpr Label kDomainEnd = 13;
    constexpr Label kNoAddress = 14;
    constexpr Label kChecked = 15;
    constexpr Label kLoopTest = 16;
    constexpr Label kLowerRun = 17;
    constexpr Label kLetterRun = 18;
    constexpr Label kSpell = 19;
    constexpr Label kNextPiece = 20;
    constexpr Label kSkip = 21;
    constexpr Label kHostPart = 22;
    b.bind(kTok, 1);
    b.pointer_local(kAt);
    b.pointer_local(kAfterAt);
    b.pointer_local(kDomEnd);
    b.pointer_local(kP);
    b.pointer_local(kPNext);
    b.pointer_local(kBound);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A rewritten path or host name is no address. Else a test
                     // (step 14 when it fails): a user name, the address mark and a
                     // host name, each name word the longest first.
                if (b.read(global::text::reproc_kind) == b.read(global::text::reproc_kind_path)) return b.fail();
                b.starttest(kNoAddress);
                step = scan_right_from(b, Stream::inp, kTok) ? kUserWord : b.backtrack();
                break;
            case kUserWord:  // The user name: name words joined by periods.
                step = takes_name_unit(b) ? kUserWordMore : b.backtrack();
                break;
            case kUserWordMore:
                b.bspush_ca_scan(kUserPeriod);
                step = takes_name_unit(b) ? kUserWordMore : b.backtrack();
                break;
            case kUserPeriod:  // Another word after a period, or the address mark.
                b.bspush_ca_scan(kAddressMarkAt);
                step = b.test_string_s(Stream::inp, 1, kPeriod) == 0 ? kUserWord : b.backtrack();
                break;
            case kAddressMarkAt:
                keep_scan_place(b, kAddressMarkAt, kAt);
                if (b.test_string_s(Stream::inp, 1, kAddressMark) != 0) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kAddressMarkAt, kAfterAt);
                step = kHostWord;
                break;
            case kHostWord:  // The host name: name words each followed by a period,
                             // as many as can be...
                step = takes_name_unit(b) ? kHostWordMore : b.backtrack();
                break;
            case kHostWordMore:
                b.bspush_ca_scan(kHostPeriod);
                step = takes_name_unit(b) ? kHostWordMore : b.backtrack();
                break;
            case kHostPeriod:
                step = b.test_string_s(Stream::inp, 1, kPeriod) == 0 ? kHostGroup : b.backtrack();
                break;
            case kHostGroup:
                b.bspush_ca_scan(kFinalLabel);
                step = kHostWord;
                break;
            case kFinalLabel:  // ...then a final label of three letters, or two.
                step = takes(b, Stream::inp, kCharacterType, kLetter) ? kFinalSecond : b.backtrack();
                break;
            case kFinalSecond:
                step = takes(b, Stream::inp, kCharacterType, kLetter) ? kFinalThird : b.backtrack();
                break;
            case kFinalThird:
                b.bspush_ca_scan(kDomainEnd);
                step = takes(b, Stream::inp, kCharacterType, kLetter) ? kDomainEnd : b.backtrack();
                break;
            case kDomainEnd:
                keep_scan_place(b, kDomainEnd, kDomEnd);
                b.bsclear();
                step = kChecked;
                break;
            case kChecked:  // The address ends a word. A quote closing round it is
                            // no letter of a word after it.
                if (b.call<"end_of_word">(kDomEnd) != 0) return b.fail();
                if (string_after(b, Stream::inp, kDomEnd, kTrailingMark)) {
                    keep_scan_place(b, kChecked, kP);
                    b.lpta_loadp(kDomEnd);
                    b.rpta_loadp(kP);
                    b.mark_s(Stream::inp, kCharacterType, kUndefined, 0);
                }
                // The walk over the user name's pieces, up to the address mark.
                b.startloop(kHostPart);
                b.copyvar(kP, kTok);
                before_next_unit(b, Stream::inp, kAt, kBound);
                step = kLoopTest;
                break;
            case kLoopTest:  // A piece starts with the unit after p (none: on over
                             // one unit, step 21). A mark or a digit is named; a
                             // letter starts a piece of letters.
                if (!piece_starts(b, kLoopTest, kSkip, kP, kBound, kPNext)) {
                    step = b.backtrack();
                    break;
                }
                if (scan_right_from(b, Stream::inp, kP) && unit_has(b, Stream::inp, kCharacterType, kLetter)) {
                    step = scan_right_from(b, Stream::inp, kPNext) ? kLowerRun : kSpell;
                    break;
                }
                b.call<"char_name">(kP, kPNext);
                step = kNextPiece;
                break;
            case kLowerRun:
            case kLetterRun:
                step = letter_piece_step(b, step, kLowerRun, kLetterRun, kSpell, kPNext);
                break;
            case kSpell:  // A user name of one piece is spelled whole; inside a longer
                          // one, a piece of two or three letters is.
                if (no_unit_between(b, kPNext, kAt, Stream::inp) && no_unit_between(b, kTok, kP, Stream::inp)) {
                    b.call<"spell_out_sequence">(kTok, kAt);
                } else if (units_between(b, kP, kPNext, 2) || units_between(b, kP, kPNext, 3)) {
                    b.call<"spell_out_sequence">(kP, kPNext);
                }
                step = kNextPiece;
                break;
            case kNextPiece:  // The last piece ends at the address mark; any other is
                              // followed by a token separator, and the next starts
                              // after it.
                if (no_unit_between(b, kPNext, kAt, Stream::inp)) {
                    step = kHostPart;
                    break;
                }
                token_separator_before(b, kPNext);
                if (b.forall_cont_from(kHostPart, 1, 0, kP, kPNext) == 2) {
                    b.backtrack();  // takes the loop's pending label: the walk goes on here
                }
                step = kLoopTest;
                break;
            case kSkip:
                step = b.forto_adv_r(kHostPart, 1, kLoopTest, Stream::inp, kP, kBound) == 2 ? b.backtrack()
                                                                                            : kHostPart;
                break;
            case kHostPart:  // The address mark is named after the address prefix and
                             // followed by a token separator; then the host name.
                b.rpta_loadp(kAt);
                b.insert_l(Stream::inp, 4, constant::text_input::address_prefix, 0);
                b.call<"char_name">(kAt, kAfterAt);
                token_separator_before(b, kAfterAt);
                b.call<"process_hostname">(kAfterAt, kDomEnd);
                return b.succeed();
            default:  // Step 14: no address starts at the token.
                return b.fail_at(step, kNoAddress);
        }
    }
}

std::int32_t URL_steps(RuleBody& b) {
    constexpr Local kTok = kUrlFrame[0];        // parameter 1
    constexpr Local kSchemeEnd = kUrlFrame[1];  // after the scheme; none without one
    constexpr Local kHostStart = kUrlFrame[2];
    constexpr Local kHostEnd = kUrlFrame[3];
    constexpr Local kPathEnd = kUrlFrame[4];
    constexpr Label kSchemeFtp = 2;
    constexpr Label kHostPrefix = 3;
    constexpr Label kSchemeHttp = 4;
    constexpr Label kSchemeSecure = 5;
    constexpr Label kSchemeFtpEnd = 6;
    constexpr Label kSchemeSeparator = 7;
    constexpr Label kHostWord = 8;
    constexpr Label kHostWordMore = 9;
    constexpr Label kHostGroups = 10;
    constexpr Label kGroupWord = 11;
    constexpr Label kGroupWordMore = 12;
    constexpr Label kFinalPeriod = 13;
    constexpr Label kFinalLabel = 14;
    constexpr Label kFinalMore = 15;
    constexpr Label kHostEndFound = 16;
    constexpr Label kRewrite = 17;
    constexpr Label kPath = 18;
    constexpr Label kNoUrl = 19;
    b.bind(kTok, 1);
    b.pointer_local(kSchemeEnd);
    b.pointer_local(kHostStart);
    b.pointer_local(kHostEnd);
    b.pointer_local(kPathEnd);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A rewritten path or host name is no URL. Else a test (step
                     // 19 when it fails): a scheme, http first, then ftp...
                if (b.read(global::text::reproc_kind) == b.read(global::text::reproc_kind_path)) return b.fail();
                b.starttest(kNoUrl);
                if (!scan_right_from(b, Stream::inp, kTok)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kSchemeFtp);
                step = b.test_string_s(Stream::inp, 2, kSchemeA1) == 0 ? kSchemeHttp : b.backtrack();
                break;
            case kSchemeHttp:
                step = b.test_string_s(Stream::inp, 2, kSchemeA2) == 0 ? kSchemeSecure : b.backtrack();
                break;
            case kSchemeSecure:  // judgement: scheme_end an s may close the http scheme, so that https is a URL too
                b.bspush_ca_scan(kSchemeSeparator);
                step = b.test_string_s(Stream::inp, 1, kSchemeS) == 0 ? kSchemeSeparator : b.backtrack();
                break;
            case kSchemeFtp:
                b.bspush_ca_scan(kHostPrefix);
                step = b.test_string_s(Stream::inp, 1, kSchemeB1) == 0 ? kSchemeFtpEnd : b.backtrack();
                break;
            case kSchemeFtpEnd:
                step = b.test_string_s(Stream::inp, 2, kSchemeA2) == 0 ? kSchemeSeparator : b.backtrack();
                break;
            case kSchemeSeparator:  // ...and its separator; the host name follows.
                keep_scan_place(b, kSchemeSeparator, kSchemeEnd);
                if (b.test_string_s(Stream::inp, 3, constant::text_input::scheme_separator) != 0) {
                    step = b.backtrack();
                    break;
                }
                keep_scan_place(b, kSchemeSeparator, kHostStart);
                step = kHostWord;
                break;
            case kHostPrefix:  // ...or, without a scheme, the host prefix, which is part
                               // of the host name.
                b.copyvar(kHostStart, kTok);
                b.copyvar(kSchemeEnd, global::text::null_ptr);
                step = b.test_string_s(Stream::inp, 4, constant::text_input::host_prefix) == 0 ? kHostWord
                                                                                               : b.backtrack();
                break;
            case kHostWord:  // The host name: a name word, any number of periods each
                             // with a name word, the longest first...
                step = takes_name_unit(b) ? kHostWordMore : b.backtrack();
                break;
            case kHostWordMore:
                b.bspush_ca_scan(kHostGroups);
                step = takes_name_unit(b) ? kHostWordMore : b.backtrack();
                break;
            case kHostGroups:
                b.bspush_ca_scan(kFinalPeriod);
                step = b.test_string_s(Stream::inp, 1, kPeriod) == 0 ? kGroupWord : b.backtrack();
                break;
            case kGroupWord:
                step = takes_name_unit(b) ? kGroupWordMore : b.backtrack();
                break;
            case kGroupWordMore:
                b.bspush_ca_scan(kHostGroups);
                step = takes_name_unit(b) ? kGroupWordMore : b.backtrack();
                break;
            case kFinalPeriod:  // ...then a period and a final label of letters and
                                // digits, after which a word ends.
                step = b.test_string_s(Stream::inp, 1, kPeriod) == 0 ? kFinalLabel : b.backtrack();
                break;
            case kFinalLabel:
                step = takes_letter_or_digit(b) ? kFinalMore : b.backtrack();
                break;
            case kFinalMore:
                b.bspush_ca_scan(kHostEndFound);
                step = takes_letter_or_digit(b) ? kFinalMore : b.backtrack();
                break;
            case kHostEndFound:
                keep_scan_place(b, kHostEndFound, kHostEnd);
                if (b.call<"end_of_word">(kHostEnd) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.bsclear();
                step = kRewrite;
                break;
            case kRewrite:  // The scheme stays and its separator falls silent; the
                            // host name is read in pieces.
                            // judgement: delete_2pt the silent words replace the separator in one insertion
                if (!is_null(b, kSchemeEnd)) {
                    b.lpta_loadp(kSchemeEnd);
                    b.rpta_loadp(kHostStart);
                    b.insert_2pt_s(Stream::inp, 5, constant::text_input::scheme_separator_words, 0);
                }
                b.call<"process_hostname">(kHostStart, kHostEnd);
                // A path after the host: a slash, then path units and slashes.
                if (!string_after(b, Stream::inp, kHostEnd, constant::text_input::slash)) return b.succeed();
                step = kPath;
                break;
            case kPath:
                if (takes_path_unit(b) || b.test_string_s(Stream::inp, 1, constant::text_input::slash) == 0) break;
                keep_scan_place(b, kPath, kPathEnd);
                b.call<"process_pathname">(kHostEnd, kPathEnd);
                return b.succeed();
            default:  // Step 19: no URL starts at the token.
                return b.fail_at(step, kNoUrl);
        }
    }
}

std::int32_t process_hostname_steps(RuleBody& b) {
    constexpr Local kStart = kHostnameFrame[0];  // parameter 1
    constexpr Local kEnd = kHostnameFrame[1];    // parameter 2
    constexpr Local kP = kHostnameFrame[2];      // before the piece
    constexpr Local kPNext = kHostnameFrame[3];  // after it
    constexpr Local kBound = kHostnameFrame[4];  // the end, before the next unit
    constexpr Label kLoopTest = 2;
    constexpr Label kLowerRun = 3;
    constexpr Label kLetterRun = 4;
    constexpr Label kLetters = 5;
    constexpr Label kDigits = 6;
    constexpr Label kNextPiece = 7;
    constexpr Label kSkip = 8;
    constexpr Label kDone = 9;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kP);
    b.pointer_local(kPNext);
    b.pointer_local(kBound);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The host name is read again up to its end, and not taken for
                     // an address or a path then. A walk over its pieces.
                b.copyvar(global::text::end_reproc_string, kEnd);
                b.assign(global::text::reproc_kind, b.read(global::text::reproc_kind_path));
                b.startloop(kDone);
                b.copyvar(kP, kStart);
                before_next_unit(b, Stream::inp, kEnd, kBound);
                step = kLoopTest;
                break;
            case kLoopTest:  // A piece starts with the unit after p (none: on over one
                             // unit, step 8).
                if (!piece_starts(b, kLoopTest, kSkip, kP, kBound, kPNext)) {
                    step = b.backtrack();
                    break;
                }
                if (scan_right_from(b, Stream::inp, kP) && unit_has(b, Stream::inp, kCharacterType, kLetter)) {
                    step = scan_right_from(b, Stream::inp, kPNext) ? kLowerRun : kLetters;
                    break;
                }
                if (scan_right_from(b, Stream::inp, kP) && unit_has(b, Stream::inp, kCharacterType, kDigit)) {
                    step = scan_right_from(b, Stream::inp, kPNext) ? kDigits : kNextPiece;
                    break;
                }
                // A period is named after the separator prefix; any other mark
                // is named as it stands. A token separator follows each name.
                if (string_after(b, Stream::inp, kP, kPeriod)) {
                    b.rpta_loadp(kP);
                    b.insert_l(Stream::inp, 6, constant::text_input::separator_prefix, 0);
                }
                b.call<"char_name">(kP, kPNext);
                token_separator_before(b, kPNext);
                step = kNextPiece;
                break;
            case kLowerRun:
            case kLetterRun:
                step = letter_piece_step(b, step, kLowerRun, kLetterRun, kLetters, kPNext);
                break;
            case kLetters:  // Two letters are spelled; three only in the languages
                            // that spell them, so not here. Longer pieces and single
                            // letters are read as they stand.
                if (units_between(b, kP, kPNext, 2) ||
                    ((b.read(global::text::current_language) == b.read(global::text::lang_code_1) ||
                      b.read(global::text::current_language) == b.read(global::text::lang_code_4)) &&
                     units_between(b, kP, kPNext, 3))) {
                    b.call<"spell_out_sequence">(kP, kPNext);
                }
                step = kNextPiece;
                break;
            case kDigits:  // A number stays as it is.
                if (takes(b, Stream::inp, kCharacterType, kDigit)) break;
                keep_scan_place(b, kDigits, kPNext);
                step = kNextPiece;
                break;
            case kNextPiece:  // Done after the last piece; else on after this one.
                if (no_unit_between(b, kPNext, kEnd, Stream::inp)) return b.succeed();
                if (b.forall_cont_from(kDone, 1, 0, kP, kPNext) == 2) {
                    b.backtrack();  // takes the loop's pending label: the walk goes on here
                }
                step = kLoopTest;
                break;
            case kSkip:
                step = b.forto_adv_r(kDone, 1, kLoopTest, Stream::inp, kP, kBound) == 2 ? b.backtrack() : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("email_address", kEmailFrame), &email_address_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("URL", kUrlFrame), &URL_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("process_hostname", kHostnameFrame), &process_hostname_steps>)

}  // namespace lorvana
