// The letter case of input characters (rule module f61_18): capitals
// renamed to their lower-case twins, a character marked as written in
// upper case, the letter features of a span cleared. A rename changes the
// name alone, so a lowered capital keeps letcase upper and later rules
// still see how it was written.
#include <array>
#include <cstdint>
#include <string_view>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kUndefinedCase = value_of(Stream::inp, "letcase", "undefined");
constexpr std::uint8_t kUndefinedType = value_of(Stream::inp, "character_type", "undefined");
constexpr std::uint8_t kUndefinedLetter = value_of(Stream::inp, "letter_type", "undefined");

// A capital and the name of its lower-case twin.
struct Twin {
    Constant upper;
    std::uint8_t lower;
};

consteval Twin twin(Constant upper, std::string_view lower) { return {upper, value_of(Stream::inp, "name", lower)}; }

// The capitals that have a lower-case twin, in the order they are tried
// (the commonest letters first). þ and ß have no capital here, and a
// capital missing from the list (Þ) keeps its name.
constexpr std::array<Twin, 57> kTwins = [] {
    using namespace constant::text_input;
    return std::array<Twin, 57>{{
        twin(upper_t, "t"),           twin(upper_a, "a"),           twin(upper_s, "s"),
        twin(upper_i, "i"),           twin(upper_m, "m"),           twin(upper_c, "c"),
        twin(upper_n, "n"),           twin(upper_b, "b"),           twin(upper_e, "e"),
        twin(upper_h, "h"),           twin(upper_r, "r"),           twin(upper_p, "p"),
        twin(upper_w, "w"),           twin(upper_o, "o"),           twin(upper_l, "l"),
        twin(upper_g, "g"),           twin(upper_d, "d"),           twin(upper_f, "f"),
        twin(upper_u, "u"),           twin(upper_y, "y"),           twin(upper_j, "j"),
        twin(upper_k, "k"),           twin(upper_v, "v"),           twin(upper_q, "q"),
        twin(upper_z, "z"),           twin(upper_x, "x"),           twin(upper_agrave, "\xE0"),
        twin(upper_aacute, "\xE1"),   twin(upper_eacute, "\xE9"),   twin(upper_egrave, "\xE8"),
        twin(upper_igrave, "\xEC"),   twin(upper_iacute, "\xED"),   twin(upper_ugrave, "\xF9"),
        twin(upper_uacute, "\xFA"),   twin(upper_ograve, "\xF2"),   twin(upper_oacute, "\xF3"),
        twin(upper_acirc, "\xE2"),    twin(upper_atilde, "\xE3"),   twin(upper_auml, "\xE4"),
        twin(upper_aelig, "\xE6"),    twin(upper_ccedil, "\xE7"),   twin(upper_ecirc, "\xEA"),
        twin(upper_euml, "\xEB"),     twin(upper_icirc, "\xEE"),    twin(upper_iuml, "\xEF"),
        twin(upper_ntilde, "\xF1"),   twin(upper_ocirc, "\xF4"),    twin(upper_otilde, "\xF5"),
        twin(upper_ouml, "\xF6"),     twin(upper_oelig, "\x9C"),    twin(upper_oslash, "\xF8"),
        twin(upper_scaron, "\x9A"),   twin(upper_ucirc, "\xFB"),    twin(upper_uuml, "\xFC"),
        twin(upper_yacute, "\xFD"),   twin(upper_aring, "\xE5"),    twin(upper_eth, "\xF0"),
    }};
}();

// convert_to_lowercase: the span, the loop variable, the loop's end and
// the place after the capital at the loop variable.
constexpr auto kConvertFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer);
// mark_uppercase: the place, the flag and the place after its character.
constexpr auto kMarkUppercaseFrame = frame(kPointer, kShort, kPointer);
// mark_non_letter, lowercase_and_normalize: the span.
constexpr auto kSpanFrame = frame(kPointer, kPointer);

std::int32_t convert_to_lowercase_steps(RuleBody& b) {
    constexpr Local kStart = kConvertFrame[0];  // parameter 1
    constexpr Local kEnd = kConvertFrame[1];    // parameter 2
    constexpr Local kAt = kConvertFrame[2];     // the loop variable
    constexpr Local kLast = kConvertFrame[3];   // where the loop ends
    constexpr Local kAfter = kConvertFrame[4];  // after the capital at kAt
    constexpr Label kCapital = 2;
    constexpr Label kRename = 3;
    constexpr Label kNext = 4;
    constexpr Label kDone = 5;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kAt);
    b.pointer_local(kLast);
    b.pointer_local(kAfter);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A walk over the span's characters. Both ends are taken
                     // right onto the sync before the next character, so that
                     // two syncs of one place make an empty span (step 5).
                b.startloop(kDone);
                b.lpta_loadpn(kStart);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kAt);
                b.lpta_loadpn(kEnd);
                b.lpta_mover(Stream::inp);
                b.lpta_storep(kLast);
                step = b.forall_to_test(kAt, kLast) != 0 ? b.backtrack() : kCapital;
                break;
            case kCapital:  // A capital letter here? If not, on to the next
                            // character (step 4).
                b.bspush_ca(kNext);
                b.lpta_loadp(kAt);
                if (b.setscan_r(Stream::inp) != 0 || b.testFldeq(Stream::inp, kCharacterType, kLetter) != 0 ||
                    b.testFldeq(Stream::inp, kLetcase, kUpper) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kNext, kAfter);
                step = kRename;
                break;
            case kRename:  // Each capital with a twin is tried in turn, as a
                           // match of its own at the place; the first that
                           // matches gives the character its twin's name.
                for (const Twin& t : kTwins) {
                    b.lpta_loadp(kAt);
                    if (b.setscan_r(Stream::inp) != 0 || b.test_string_s(Stream::inp, 1, t.upper) != 0) continue;
                    b.lpta_loadp(kAt);
                    b.rpta_loadp(kAfter);
                    b.mark_s(Stream::inp, kName, t.lower, 0);
                    break;
                }
                step = kNext;
                break;
            case kNext:  // Over one character, while another lies before the end.
                step = b.forto_adv_upto_r(kDone, 1, kCapital, Stream::inp, kAt, kLast) == 2 ? b.backtrack() : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t mark_uppercase_steps(RuleBody& b) {
    constexpr Local kStart = kMarkUppercaseFrame[0];  // parameter 1
    constexpr Local kFlag = kMarkUppercaseFrame[1];   // parameter 2
    constexpr Local kAfter = kMarkUppercaseFrame[2];  // after the character
    constexpr Label kMark = 2;
    b.bind(kStart, 1);
    b.bind(kFlag, 2);
    b.pointer_local(kAfter);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Only flag 1 asks for the mark.
                if (b.read(kFlag) != 1) return b.succeed();
                b.lpta_loadp(kStart);
                if (b.setscan_r(Stream::inp) != 0 || b.advance_tok() != 0) return b.fail();
                step = kMark;
                break;
            case kMark:  // The character is written in upper case; when the span
                         // cannot take the mark, it ends at the next sync of
                         // the place instead, until none is left.
                b.savescptr(kMark, kAfter);
                b.lpta_loadp(kStart);
                b.rpta_loadp(kAfter);
                if (b.mark_s(Stream::inp, kLetcase, kUpper, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t mark_non_letter_steps(RuleBody& b) {
    constexpr Local kStart = kSpanFrame[0];  // parameter 1
    constexpr Local kEnd = kSpanFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    // The span's characters count as no letters at all.
    b.lpta_loadp(kStart);
    b.rpta_loadp(kEnd);
    if (b.mark_s(Stream::inp, kCharacterType, kUndefinedType, 0) != 0) return b.fail();
    if (b.mark_s(Stream::inp, kLetterType, kUndefinedLetter, 0) != 0) return b.fail();
    if (b.mark_s(Stream::inp, kLetcase, kUndefinedCase, 0) != 0) return b.fail();
    return b.succeed();
}

std::int32_t lowercase_and_normalize_steps(RuleBody& b) {
    constexpr Local kStart = kSpanFrame[0];  // parameter 1
    constexpr Local kEnd = kSpanFrame[1];    // parameter 2
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    b.call<"convert_to_lowercase">(kStart, kEnd);
    b.call<"normalize_letters">(kStart, kEnd);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("convert_to_lowercase", kConvertFrame), &convert_to_lowercase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_uppercase", kMarkUppercaseFrame), &mark_uppercase_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("mark_non_letter", kSpanFrame), &mark_non_letter_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("lowercase_and_normalize", kSpanFrame), &lowercase_and_normalize_steps>)

}  // namespace lorvana
