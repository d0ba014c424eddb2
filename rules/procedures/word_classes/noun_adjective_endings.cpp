// Nouns and adjectives by the end of a word no set has classified (rule
// module f61_31), with their number: five rules on the word's own ending
// (livros, corações, biologia, francês, mar), then, once a plural ending
// is stripped, sixteen on the stem's end (papel, homem, cidade, professor,
// brasileiro, possíveis, salário, público, famoso, beleza, professora,
// problema, turismo, artista, ativo, cansado), and last a written accent on
// the antepenult (árvore). The first rule that holds decides.
#include <cstdint>

#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/procedures/word_classes/word_letters.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kc = constant::word_classes;
using namespace word_classes;
using rule_lists::ListRule;
using rule_lists::rule_list;
using rule_lists::RuleList;
using rule_lists::run_listed_rule;
using scan_steps::scan_left_from;

constexpr std::uint8_t kNounAdj = value_of(Stream::word, "category", "nounadj");

// The word, where its stem ends, and the number code.
constexpr auto kNounAdjFrame = frame(kPointer, kPointer, kPointer, kShort);
constexpr Local kStart = kNounAdjFrame[0];  // parameter 1
constexpr Local kEnd = kNounAdjFrame[1];    // parameter 2
constexpr Local kStemEnd = kNounAdjFrame[2];
constexpr Local kNumber = kNounAdjFrame[3];

constexpr Label kStrip = 1;
constexpr Label kAccentRule = 2;
constexpr Label kMark = 3;
constexpr Label kNone = 4;
constexpr Label kEndingRules = 10;  // rules 1 to 5
constexpr Label kStemRules = 20;    // rules 6 to 21

// One letter of either constant (o or a; i or í ...).
bool either(RuleBody& b, Constant x, Constant y) { return then(b, x) || then(b, y); }
bool o_or_a(RuleBody& b) { return either(b, kc::letter_o, kc::letter_a); }

void singular(RuleBody& b) { b.copyvar(kNumber, global::number_sg); }
void plural(RuleBody& b) { b.copyvar(kNumber, global::number_pl); }

// Rules 1 to 5, leftward from the word's end; each gives the number.
constexpr ListRule kEndingRuleRows[] = {
    {[](RuleBody& b) { return then(b, kc::ending_os, 2); }, plural},                         // 1 livros
    {[](RuleBody& b) { return then(b, kc::ending_oes, 3); }, plural},                        // 2 corações
    {[](RuleBody& b) { return then(b, kc::ending_ologia, 6) && further(b, 2); }, singular},  // 3 biologia
    {[](RuleBody& b) { return then(b, kc::ending_es_circumflex, 2); }, singular},            // 4 francês
    {[](RuleBody& b) { return then(b, kc::plural_r); }, singular},                           // 5 mar, amor
};
constexpr RuleList kEndingRuleList = rule_list(kEndingRules, kEndingRuleRows, kMark, kStrip,
                                               [](RuleBody& b) { return scan_left_from(b, Stream::inp, kEnd); });

// Rules 6 to 21, leftward from the stem's end, with the number the strip
// step gave.
constexpr ListRule kStemRuleRows[] = {
    {[](RuleBody& b) {  // 6 papel, irmã, país
         return then(b, kc::letter_l) || either(b, kc::letter_a_tilde, kc::letter_i_acute);
     }},
    {[](RuleBody& b) { return either(b, kc::letter_m, kc::letter_n) && further(b, 3); }},    // 7 homem, viagens
    {[](RuleBody& b) { return then(b, kc::ending_dade, 4); }},                               // 8 cidade
    {[](RuleBody& b) { return then(b, kc::ending_or, 2); }},                                 // 9 professor
    {[](RuleBody& b) { return o_or_a(b) && then(b, kc::ending_eir, 3) && further(b, 2); }},  // 10 brasileiro
    {[](RuleBody& b) {  // 11 possíveis: possívei
         return then(b, kc::ending_vei, 3) && either(b, kc::letter_i, kc::letter_i_acute) && further(b, 1);
     }},
    {[](RuleBody& b) { return o_or_a(b) && then(b, kc::ending_ari, 3) && further(b, 2); }},  // 12 salário
    {[](RuleBody& b) { return o_or_a(b) && then(b, kc::ending_ic, 2) && further(b, 1); }},   // 13 público
    {[](RuleBody& b) { return o_or_a(b) && then(b, kc::ending_os, 2) && further(b, 1); }},   // 14 famoso
    {[](RuleBody& b) {  // 15 beleza, francesa
         return then(b, kc::letter_a) && either(b, kc::plural_s, kc::plural_z) && then(b, kc::word_form_fence) &&
                further(b, 1);
     }},
    {[](RuleBody& b) { return o_or_a(b) && then(b, kc::ending_or, 2) && further(b, 1); }},   // 16 professora
    {[](RuleBody& b) { return then(b, kc::ending_ema, 3) && further(b, 1); }},               // 17 problema
    {[](RuleBody& b) { return then(b, kc::ending_ismo, 4) && further(b, 2); }},              // 18 turismo
    {[](RuleBody& b) { return then(b, kc::ending_ista, 4) && further(b, 2); }},              // 19 artista
    {[](RuleBody& b) { return o_or_a(b) && then(b, kc::ending_iv, 2) && further(b, 2); }},   // 20 ativo
    {[](RuleBody& b) {  // 21 cansado, sentida
         return o_or_a(b) && then(b, kc::letter_d) && either(b, kc::letter_a, kc::letter_i);
     }},
};
constexpr RuleList kStemRuleList = rule_list(kStemRules, kStemRuleRows, kMark, kAccentRule,
                                             [](RuleBody& b) { return scan_left_from(b, Stream::inp, kStemEnd); });

std::int32_t mark_nounadj_by_rule_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.pointer_local(kStemEnd);
    b.numeric_local(kNumber);
    word_fence(b);

    for (Label step = kEndingRules;;) {
        if (run_listed_rule(b, step, kEndingRuleList, kStemRuleList)) continue;
        switch (step) {
            case kStrip:  // A plural ending goes; the stem rules read what is
                          // left, and the word is plural. Without one the
                          // stem is the whole word, singular.
                if (b.call<"strip_plural">(kStart, kStemEnd, kEnd) == 0) {
                    plural(b);
                } else {
                    singular(b);
                    b.copyvar(kStemEnd, kEnd);
                }
                step = kStemRules;
                break;
            case kAccentRule:  // Rule 22: a written accent on the antepenult
                               // (árvore, lâmpada).
                b.starttest(kNone);
                step = b.call<"is_antepenult_stress">(kStemEnd, kEnd) == 0 ? kMark : b.backtrack();
                break;
            case kMark:  // A noun or an adjective; a mark that cannot be made
                         // sends the search on to the next rule.
                if (!mark_word(b, kStart, kEnd, kCategory, kNounAdj)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"mark_number">(kStart, kEnd, kNumber);
                return b.succeed();
            default:
                return b.fail_at(step, kNone);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_nounadj_by_rule", kNounAdjFrame), &mark_nounadj_by_rule_steps>)

}  // namespace lorvana
