// Rule module f61_24, the short tokens: por_tok_dict says a token such as
// m², nº or c/ as the words it stands for. The token's characters are
// looked up as they are written in the token dictionary (action dictionary
// 5, rules/data/tokens.actd; nº, Nº, n° and N° are keys of one action), and
// the expansion takes their place on inp, with no word boundary after it.
// Most actions say one fixed text; the square and the cubic metre agree
// with a number one before them (1 m², 3 m²).
#include <cstdint>

#include "rules/procedures/dictionaries/action_dictionary.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kd = constant::dictionaries;
namespace gm = global::morphology;
using action_dictionary::by_action;
using action_dictionary::text_at;
using place_tests::same_value;

constexpr std::int16_t kTokens = 5;  // the action dictionary
constexpr Label kLastAction = 37;

// An expansion by the label of its action; the action's keys and the text
// follow each row. The actions without a row have no key: no token of
// their key length has a common reading of their expansion's length.
using Expansion = action_dictionary::ActionText;
constexpr Expansion kExpansions[] = {
    {2, kd::tok_tristeza, 8},            // :(: tristeza
    {7, kd::tok_com, 3},                 // c/: com
    {8, kd::tok_conta_corrente, 14},     // c/c: conta corrente
    {10, kd::tok_sem, 3},                // s/: sem
    {22, kd::name_ordinal_o, 6},         // nº Nº n° N°: número, the name of º
    {23, kd::tok_para, 4},               // p/: para
    {24, kd::tok_implica, 7},            // =>: implica
    {29, kd::tok_menor_ou_igual, 14},    // <=: menor ou igual
    {31, kd::tok_sorriso, 7},            // :): sorriso
    {32, kd::tok_coracao, 7},            // <3: coração
    {33, kd::tok_graus_centigrados, 17}, // °C: graus centígrados
    {35, kd::tok_maior_ou_igual, 14},    // >=: maior ou igual
    {36, kd::tok_diferente, 9},          // !=: diferente
};

// The actions that agree with the number before them: the plural, or the
// singular (two units shorter) after the number one.
struct Agreeing {
    Expansion plural;
    Expansion singular;
};
constexpr Agreeing kSquareMetre = {{20, kd::tok_metros_quadrados, 16}, {20, kd::tok_metro_quadrado, 14}};  // m²
constexpr Agreeing kCubicMetre = {{21, kd::tok_metros_cubicos, 14}, {21, kd::tok_metro_cubico, 12}};      // m³
constexpr Label kAgreeingActions[] = {20, 21};

constexpr auto kExpansionsByAction = by_action<kLastAction>(kExpansions, kAgreeingActions);

// por_tok_dict: the places around the token.
constexpr auto kTokDictFrame = frame(kPointer, kPointer);
constexpr Local kStart = kTokDictFrame[0];  // parameter 1
constexpr Local kEnd = kTokDictFrame[1];    // parameter 2

// The expansion takes the token's place; false when it cannot be put there.
bool put(RuleBody& b, const Expansion& e) { return action_dictionary::put_between(b, kStart, kEnd, e.text, e.length); }

// The singular after the number one, the plural after any other token.
bool put_agreeing(RuleBody& b, const Agreeing& a) {
    return put(b, same_value(b, gm::prev_number_is_one, gm::false_value) ? a.plural : a.singular);
}

std::int32_t por_tok_dict_steps(RuleBody& b) {
    constexpr Label kLookup = 100;
    constexpr Label kSaid = 101;
    constexpr Label kNoExpansion = 102;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = kLookup;;) {
        // A text that cannot be put in fails the procedure: the test has no
        // other way.
        if (const Expansion* e = text_at(kExpansionsByAction, step)) {
            step = put(b, *e) ? kSaid : b.backtrack();
            continue;
        }
        switch (step) {
            case kLookup:  // The token as written; without an entry it is none.
                b.starttest(kNoExpansion);
                b.lpta_rpta_loadp(kStart, kEnd);
                if (b.actd_lookup(kTokens) != 0) return b.fail();
                step = action_dictionary::dispatch(b);
                break;
            case 20:  // m²
                step = put_agreeing(b, kSquareMetre) ? kSaid : b.backtrack();
                break;
            case 21:  // m³
                step = put_agreeing(b, kCubicMetre) ? kSaid : b.backtrack();
                break;
            case kSaid:
                return b.succeed();
            default:  // Step kNoExpansion: the text could not be put in.
                return b.fail_at(step, kNoExpansion);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_tok_dict", kTokDictFrame), &por_tok_dict_steps>)

}  // namespace lorvana
