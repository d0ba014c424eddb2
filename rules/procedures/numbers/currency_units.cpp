// Rule module f61_35, the words of a currency after its amount:
// add_por_currency_units the unit (real, reais, dólares, libras ...), with
// "de" after a million word of the number (um milhão de reais);
// add_por_subunits the cents (centavo, centavos, cents). The singular is
// said while money_singular is set.
#include <cstdint>

#include "rules/procedures/numbers/number_words.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;
namespace kn = constant::numbers;
using number_words::put_before;
using number_words::Word;
using place_tests::same_value;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::unit_has;

constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");

constexpr Word kPlural{kn::plural_ending, 2};
constexpr Word kUnitOf{kn::unit_of, 3};

// Both procedures: where the words go, and the currency kind.
constexpr auto kUnitsFrame = frame(kPointer, kShort);
constexpr Local kAt = kUnitsFrame[0];    // parameter 1
constexpr Local kKind = kUnitsFrame[1];  // parameter 2

bool kind_is(RuleBody& b, Var kind) { return same_value(b, kKind, kind); }
bool singular(RuleBody& b) { return b.test_var_ne(gm::money_singular, 0) == 0; }

// The unit words that take the plural ending: the kind, the word and the
// ending. The real has a plural of its own, the dollar its own ending.
struct UnitWord {
    Var kind;
    Word word;
    Word plural;
};
constexpr UnitWord kUnitWords[] = {
    {gm::currency_kind_1, {kn::dollar_word, 7}, {kn::dollar_plural, 3}},
    {gm::currency_kind_4, {kn::pound_word, 7}, kPlural},
    {gm::currency_kind_7, {kn::euro_word, 6}, kPlural},
    {gm::currency_kind_9, {kn::cruzeiro_word, 10}, kPlural},
    {gm::currency_kind_10, {kn::cruzado_word, 9}, kPlural},
};

std::int32_t add_por_currency_units_steps(RuleBody& b) {
    constexpr Label kWalk = 2;
    constexpr Label kSingularEnd = 3;
    constexpr Label kPluralEnd = 4;
    constexpr Label kConnective = 5;
    constexpr Label kUnitWord = 6;
    b.bind(kAt, 1);
    b.bind(kKind, 2);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // After seven digits or more, the number's words may end
                     // in a million word: leftward over what is no letter.
                if (b.test_var_gt(gm::total_digit_count, 6) != 0) {
                    step = kUnitWord;
                    break;
                }
                b.starttest_l(kUnitWord);
                step = scan_left_from(b, Stream::inp, kAt) ? kWalk : b.backtrack();
                break;
            case kWalk:
                if (!unit_has(b, Stream::inp, kCharacterType, kLetter) && passes(b)) break;
                step = kSingularEnd;
                break;
            case kSingularEnd:  // milhão or milhões: "de" before the unit.
                b.bspush_ca_scan(kPluralEnd);
                step = b.test_string_s(Stream::inp, 2, constant::dictionaries::after_millions_sg) == 0
                           ? kConnective
                           : b.backtrack();
                break;
            case kPluralEnd:
                step = b.test_string_s(Stream::inp, 3, constant::dictionaries::after_millions_pl) == 0
                           ? kConnective
                           : b.backtrack();
                break;
            case kConnective:
                put_before(b, kAt, kUnitOf);
                step = kUnitWord;
                break;
            case kUnitWord:  // The unit, singular or plural, by the kind.
                if (kind_is(b, gm::currency_kind_8)) {
                    put_before(b, kAt, singular(b) ? Word{kn::real_singular, 6} : Word{kn::real_plural, 7});
                    return b.succeed();
                }
                for (const UnitWord& u : kUnitWords) {
                    if (!kind_is(b, u.kind)) continue;
                    put_before(b, kAt, u.word);
                    if (!singular(b)) put_before(b, kAt, u.plural);
                    return b.succeed();
                }
                // A kind of no known currency says the ending alone.
                if (!singular(b)) put_before(b, kAt, kPlural);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t add_por_subunits_steps(RuleBody& b) {
    b.bind(kAt, 1);
    b.bind(kKind, 2);
    b.no_fence();
    // The real, the cruzeiro and the cruzado have centavos, the euro and
    // the dollar cents; the pound has none here.
    if (kind_is(b, gm::currency_kind_8) || kind_is(b, gm::currency_kind_9) || kind_is(b, gm::currency_kind_10)) {
        put_before(b, kAt, {kn::centavo_word, 9});
    } else if (kind_is(b, gm::currency_kind_7) || kind_is(b, gm::currency_kind_1)) {
        put_before(b, kAt, {kn::cent_word, 6});
    } else {
        return b.fail();
    }
    if (!singular(b)) put_before(b, kAt, kPlural);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("add_por_currency_units", kUnitsFrame), &add_por_currency_units_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("add_por_subunits", kUnitsFrame), &add_por_subunits_steps>)

}  // namespace lorvana
