// Rule module f61_19, the ordinal marks: whether a number just counted is
// said as an ordinal. It is one when an ordinal mark ends the word right
// after its digits (1º, 2ª), or its lower-case letter does, alone or with
// a plural s (3o, 1a, 2os), or when it heads a numbered item: the digits,
// a period, and then the mark or its letter (1.º, 1.o) or, at the start of
// a sentence, spaces and a word (1. Introdução). A firm's form after the period
// (ltda., S/A) is no item. An ordinal's words are masculine unless the
// feminine mark was written; the word is marked for its number to be
// settled later, and enum_ptr says where the notation ends, so that the
// marks are read with the number.
#include <cstdint>

#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
using place_tests::different_places;
using place_tests::is_null;
using scan_steps::keep_scan_place;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_after;
using scan_steps::takes;
using scan_steps::unit_has;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kReproc = field_of(Stream::word, "reproc");
constexpr std::uint8_t kNumberPending = value_of(Stream::word, "reproc", "numbr");
constexpr std::uint8_t kWordNumber = field_of(Stream::word, "number");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

constexpr Constant kMasculineMark = constant::numbers::ordinal_mark_masculine;
constexpr Constant kFeminineMark = constant::numbers::ordinal_mark_feminine;
// The marks as they are typed, and as the server folds them: their letters.
constexpr Constant kTypedMasculineMark = constant::word_classes::letter_o;
constexpr Constant kTypedFeminineMark = constant::word_classes::letter_a;
constexpr Constant kPluralS = constant::word_classes::plural_s;
// The period of a numbered item is the group separator of the digits.
constexpr Constant kEnumerationMark = constant::text_input::period;
constexpr Constant kGroupSeparator = constant::text_input::period;
constexpr Constant kSeparator = constant::text_input::space_tested;
constexpr Constant kComma = constant::text_input::comma;
// A firm's form: l, td or tda, then a period or -EPP.; or S/A alone.
constexpr Constant kFirmLead = constant::phonology::l;

// identify_ordinal: the end of the digits, where the feminine mark ends,
// where the period ends, where the spaces after it end, where a typed
// mark's plural s ends, and where the typed mark begins.
constexpr auto kOrdinalFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr Local kEnd = kOrdinalFrame[0];     // parameter 1
constexpr Local kFem = kOrdinalFrame[1];     // set when the feminine mark was found
constexpr Local kAfter = kOrdinalFrame[2];   // right after the enumeration mark
constexpr Local kRunEnd = kOrdinalFrame[3];  // right after the spaces that follow it; unset: none follow
constexpr Local kPluralEnd = kOrdinalFrame[4];  // right after the s of 2os, 2as; unset: no s
constexpr Local kTypedAt = kOrdinalFrame[5];    // right before the letter typed for the mark; unset: the mark itself

// Does the firm's form with this middle and tail follow the spaces?
bool firm_form_with(RuleBody& b, Constant middle, std::uint8_t middle_length, Constant tail,
                    std::uint8_t tail_length) {
    return string_after(b, Stream::inp, kRunEnd, kFirmLead) &&
           b.test_string_s(Stream::inp, middle_length, middle) == 0 &&
           b.test_string_s(Stream::inp, tail_length, tail) == 0;
}

// A firm's form after the spaces: the lead, a middle (the shorter first)
// and a tail (the period first), or the lone form.
bool firm_form_follows(RuleBody& b) {
    using namespace constant::numbers;
    return firm_form_with(b, firm_middle_short, 2, kGroupSeparator, 1) ||
           firm_form_with(b, firm_middle_short, 2, firm_tail_small, 5) ||
           firm_form_with(b, firm_middle_long, 3, kGroupSeparator, 1) ||
           firm_form_with(b, firm_middle_long, 3, firm_tail_small, 5) ||
           string_after(b, Stream::inp, kRunEnd, firm_lone, 3);
}

// Does the word end at `at`, or right after a plural s there? The s is
// left where it is, to end the ordinal's word.
bool plural_word_end(RuleBody& b, Label step, Var at) {
    if (b.call<"end_of_word">(at) == 0) {
        b.copyvar(kPluralEnd, gm::nil_ptr);
        return true;
    }
    if (!string_after(b, Stream::inp, at, kPluralS)) return false;
    keep_scan_place(b, step, kPluralEnd);
    return b.call<"end_of_word">(kPluralEnd) == 0;
}

// Is the letter typed for a mark right after `at`? The scan then stands
// after it, and `kTypedAt` keeps where it begins.
bool typed_mark_at(RuleBody& b, Var at, Constant letter) {
    if (!string_after(b, Stream::inp, at, letter)) return false;
    b.copyvar(kTypedAt, at);
    return true;
}

std::int32_t identify_ordinal_steps(RuleBody& b) {
    constexpr Label kMasculine = 31;
    constexpr Label kMasculineEnd = 32;
    constexpr Label kFeminine = 33;
    constexpr Label kFeminineAfter = 34;
    constexpr Label kFeminineEnd = 35;
    constexpr Label kTypedMasculine = 36;
    constexpr Label kTypedFeminine = 37;
    constexpr Label kTypedFeminineAfter = 38;
    constexpr Label kTypedEnd = 39;
    constexpr Label kEnumeration = 41;
    constexpr Label kSeparatorRun = 42;
    constexpr Label kFirm = 43;
    constexpr Label kOrdinalUnit = 44;
    constexpr Label kItem = 45;
    constexpr Label kNumberStart = 46;
    constexpr Label kTypedUnit = 47;
    constexpr Label kTypedUnitFeminine = 48;
    constexpr Label kOrdinal = 5;
    b.bind(kEnd, 1);
    b.pointer_local(kFem);
    b.pointer_local(kAfter);
    b.pointer_local(kRunEnd);
    b.pointer_local(kPluralEnd);
    b.pointer_local(kTypedAt);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A number whose groups the count joined (1 500) is no ordinal.
                if (b.test_var_eq(gm::group_separator_inserted, 1) == 0) return b.fail();
                step = kMasculine;
                break;
            case kMasculine:  // The masculine mark right after the digits...
                b.starttest(kFeminine);
                step = string_after(b, Stream::inp, kEnd, kMasculineMark) ? kMasculineEnd : b.backtrack();
                break;
            case kMasculineEnd:  // ...ending the word.
                b.savescptr(kMasculineEnd, gm::enum_ptr);
                step = b.call<"end_of_word">(gm::enum_ptr) != 0 ? b.backtrack() : kOrdinal;
                break;
            case kFeminine:  // The feminine mark, the same way.
                b.starttest(kTypedMasculine);
                step = string_after(b, Stream::inp, kEnd, kFeminineMark) ? kFeminineAfter : b.backtrack();
                break;
            case kFeminineAfter:
                b.savescptr(kFeminineAfter, kFem);
                step = kFeminineEnd;
                break;
            case kFeminineEnd:
                b.savescptr(kFeminineEnd, gm::enum_ptr);
                step = b.call<"end_of_word">(gm::enum_ptr) != 0 ? b.backtrack() : kOrdinal;
                break;
            case kTypedMasculine:  // The mark typed as its lower-case letter, as many write
                                   // it and as the server's folding of º and ª leaves it
                                   // (3o, 1a, 2os)...
                // judgement: identify_ordinal the lower-case o and a stand for the marks, after the digits and after the period: the server folds º and ª to them before the module sees the text, and many type them so
                b.starttest(kTypedFeminine);
                step = typed_mark_at(b, kEnd, kTypedMasculineMark) ? kTypedEnd : b.backtrack();
                break;
            case kTypedFeminine:
                b.starttest(kEnumeration);
                step = typed_mark_at(b, kEnd, kTypedFeminineMark) ? kTypedFeminineAfter : b.backtrack();
                break;
            case kTypedFeminineAfter:
                b.savescptr(kTypedFeminineAfter, kFem);
                step = kTypedEnd;
                break;
            case kTypedEnd:  // ...ending the word, or with the plural s ending it, which
                             // stays to end the ordinal's word (2os: segundos).
                b.savescptr(kTypedEnd, gm::enum_ptr);
                step = plural_word_end(b, kTypedEnd, gm::enum_ptr) ? kOrdinal : b.backtrack();
                break;
            case kEnumeration:  // A numbered item: the digits and the period, with
                                // neither a second period nor a comma after it.
                b.copyvar(kTypedAt, gm::nil_ptr);
                if (!string_after(b, Stream::inp, kEnd, kEnumerationMark)) return b.fail();
                keep_scan_place(b, kEnumeration, kAfter);
                if (string_after(b, Stream::inp, kAfter, kEnumerationMark) ||
                    string_after(b, Stream::inp, kAfter, kComma)) {
                    return b.fail();
                }
                step = string_after(b, Stream::inp, kAfter, kSeparator) ? kSeparatorRun : kOrdinalUnit;
                break;
            case kSeparatorRun:  // The spaces after the period, all of them.
                if (b.test_string_s(Stream::inp, 1, kSeparator) == 0) break;
                keep_scan_place(b, kSeparatorRun, kRunEnd);
                step = kFirm;
                break;
            case kFirm:  // A firm's form after them is no item (1. ltda.).
                if (firm_form_follows(b)) return b.fail();
                step = kOrdinalUnit;
                break;
            case kOrdinalUnit:  // The ordinal mark right after the period (1.º, 1.ª).
                // judgement: enum_ptr goes after the mark that follows the period, so the mark is read with the number; the feminine mark counts there too (1.ª)
                if (string_after(b, Stream::inp, kAfter, kMasculineMark)) {
                    keep_scan_place(b, kOrdinalUnit, gm::enum_ptr);
                    step = kOrdinal;
                    break;
                }
                if (string_after(b, Stream::inp, kAfter, kFeminineMark)) {
                    keep_scan_place(b, kOrdinalUnit, kFem);
                    b.copyvar(gm::enum_ptr, kFem);
                    step = kOrdinal;
                    break;
                }
                step = kTypedUnit;
                break;
            case kTypedUnit:  // The mark typed as its letter there, ending the word as after
                              // the digits (1.o, 1.a, 1.os).
                b.starttest(kTypedUnitFeminine);
                step = typed_mark_at(b, kAfter, kTypedMasculineMark) ? kTypedEnd : b.backtrack();
                break;
            case kTypedUnitFeminine:
                b.starttest(kItem);
                step = typed_mark_at(b, kAfter, kTypedFeminineMark) ? kTypedFeminineAfter : b.backtrack();
                break;
            case kItem:  // Spaces and a word after the period...
                if (is_null(b, kRunEnd) ||
                    !(scan_right_from(b, Stream::inp, kRunEnd) && unit_has(b, Stream::inp, kCharacterType, kLetter))) {
                    return b.fail();
                }
                // judgement: sentence_word_ptr a number that heads an item begins its sentence: the digits and separators before the end reach sentence_start, so a score that ends a sentence stays a cardinal (2 a 1. Depois)
                if (!scan_left_from(b, Stream::inp, kEnd)) return b.fail();
                step = kNumberStart;
                break;
            case kNumberStart:  // ...when nothing but the number stands before it in its
                                // sentence: leftward over its digits and separators, the
                                // sentence's start is met.
                b.lpta_loadp(gm::sentence_word_ptr);
                if (b.test_ptr() == 0) {
                    b.copyvar(gm::enum_ptr, kAfter);
                    step = kOrdinal;
                    break;
                }
                if (takes(b, Stream::inp, kCharacterType, kDigit) ||
                    b.test_string_s(Stream::inp, 1, kGroupSeparator) == 0 ||
                    b.test_string_s(Stream::inp, 1, kSeparator) == 0) {
                    break;
                }
                return b.fail();
            case kOrdinal:  // An ordinal: its word waits for its number; masculine
                            // unless the feminine mark was written.
                b.copyvar(gm::number_kind, gm::ordinal_kind);
                b.npush_s(kNumberPending);
                b.npop(field(gm::word_token, kReproc));
                b.copyvar(gm::number_gender, gm::masculine_gender);
                if (different_places(b, kFem, gm::nil_ptr)) b.copyvar(gm::number_gender, gm::feminine_gender);
                if (different_places(b, kTypedAt, gm::nil_ptr)) {
                    // A typed mark becomes the mark, which the number's words take in;
                    // with its plural s it becomes the mark alone, and the word is
                    // marked plural, for its plural ending to be written with the
                    // other ordinals' (2os: segundos).
                    const Constant mark = different_places(b, kFem, gm::nil_ptr) ? kFeminineMark : kMasculineMark;
                    if (different_places(b, kPluralEnd, gm::nil_ptr)) {
                        b.copyvar(gm::enum_ptr, kPluralEnd);
                        b.npush_s(kPlural);
                        b.npop(field(gm::word_token, kWordNumber));
                    }
                    b.lpta_rpta_loadp(kTypedAt, gm::enum_ptr);
                    b.insert_2pt_s(Stream::inp, 1, mark, 0);
                }
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("identify_ordinal", kOrdinalFrame), &identify_ordinal_steps>)

}  // namespace lorvana
