// Rule module f61_24, the character names: por_char_name says one
// character by its name. The character is looked up in the character-name
// dictionary (action dictionary 3, rules/data/char_names.actd); its name,
// spelled in letters, takes its place on inp with a word boundary before
// it, and the later rules read the name like any word of the text.
//
// Most actions say one fixed name (kPlainNames). The one-letter words,
// the guillemets and the curly quotes are named only when spelling
// (kSpelledOnly), so that in ordinary reading they stay words and marks.
// The others decide: a capital E is named as an initial; 1 and 2 agree in
// gender (por_1_and_2); the dashes, the hyphen, the apostrophe and the
// slash are read by what the number and text rules have found around
// them; the pound and degree signs take the plural; one half waits for its
// gender.
#include <cstddef>
#include <cstdint>

#include "rules/procedures/dictionaries/action_dictionary.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kd = constant::dictionaries;
namespace gm = global::morphology;
using action_dictionary::by_action;
using action_dictionary::text_at;
using place_tests::same_value;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::string_before;
using scan_steps::unit_has;

constexpr std::uint8_t kName = field_of(Stream::inp, "name");
constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");
constexpr std::uint8_t kCharacterType = field_of(Stream::inp, "character_type");
constexpr std::uint8_t kLetter = value_of(Stream::inp, "character_type", "letter");
constexpr std::uint8_t kDigit = value_of(Stream::inp, "character_type", "digit");
constexpr std::uint8_t kFraction = value_of(Stream::inp, "character_type", "fraction");
constexpr std::uint8_t kLetterType = field_of(Stream::inp, "letter_type");
// An apostrophe that the reader made of an acute accent typed alone.
constexpr std::uint8_t kTypedAcute = value_of(Stream::inp, "letter_type", "acute_acc");
// The apostrophe is a letter too: it is told apart by its name.
constexpr std::uint8_t kApostropheName = value_of(Stream::inp, "name", "'");
constexpr std::uint8_t kReproc = field_of(Stream::word, "reproc");
constexpr std::uint8_t kGenderPending = value_of(Stream::word, "reproc", "gendr");

constexpr std::int16_t kCharacterNames = 3;  // the action dictionary
constexpr Label kLastAction = 144;

// The characters that one name says, by the label of their action; the
// action's keys and the name follow each row. Action 107 has no key: the
// second grave accent it would say is the code page's second backquote,
// which no reading produces and no key can spell.
using PlainName = action_dictionary::ActionText;
constexpr PlainName kPlainNames[] = {
    {1, kd::name_zero, 4},                         // 0: zero
    {4, kd::name_three, 4},                        // 3: três
    {5, kd::name_four, 6},                         // 4: quatro
    {6, kd::name_five, 5},                         // 5: cinco
    {7, kd::name_six, 4},                          // 6: seis
    {8, kd::name_seven, 4},                        // 7: sete
    {9, kd::name_eight, 4},                        // 8: oito
    {10, kd::name_nine, 4},                        // 9: nove
    {13, kd::name_a_acute, 18},                    // á Á: á com acento agudo
    {14, kd::name_a_circumflex, 24},               // â Â: á com acento circunflexo
    {15, kd::name_a_tilde, 9},                     // ã Ã: á com til
    {16, kd::name_b, 2},                           // b B: bê
    {17, kd::name_c, 2},                           // c C: cê
    {18, kd::name_c_cedilla, 10},                  // ç Ç: cê cedilha
    {19, kd::name_d, 2},                           // d D: dê
    {22, kd::name_e_circumflex, 24},               // ê Ê: ê com acento circunflexo
    {23, kd::name_f, 3},                           // f F: éfe
    {24, kd::name_g, 2},                           // g G: gê
    {25, kd::name_h, 3},                           // h H: agá
    {26, constant::phonology::i, 1},               // i I: i
    {27, kd::name_i_acute, 18},                    // í Í: i com acento agudo
    {28, kd::name_j, 4},                           // j J: jóta
    {29, kd::name_k, 2},                           // k K: cá
    {30, kd::name_l, 3},                           // l L: éle
    {31, kd::name_m, 3},                           // m M: eme
    {32, kd::name_n, 3},                           // n N: ene
    {36, kd::name_o_acute, 18},                    // ó Ó: ó com acento agudo
    {37, kd::name_o_circumflex, 24},               // ô Ô: ô com acento circunflexo
    {38, kd::name_o_tilde, 9},                     // õ Õ: ó com til
    {39, kd::name_p, 2},                           // p P: pê
    {40, kd::name_q, 3},                           // q Q: quê
    {41, kd::name_r, 4},                           // r R: érre
    {42, kd::name_s, 4},                           // s S: ésse
    {43, kd::name_t, 2},                           // t T: tê
    {44, constant::phonology::u, 1},               // u U: u
    {45, kd::name_u_acute, 18},                    // ú Ú: u com acento agudo
    {46, kd::name_v, 2},                           // v V: vê
    {47, kd::name_w, 6},                           // w W: dáblio
    {48, kd::name_x, 3},                           // x X: xis
    {49, kd::name_y, 7},                           // y Y: ípsilon
    {50, kd::name_z, 2},                           // z Z: zê
    {51, kd::name_comma, 7},                       // ,: vírgula
    {52, kd::name_period, 5},                      // .: ponto
    {53, kd::name_semicolon, 15},                  // ;: ponto e vírgula
    {54, kd::name_ordinal_o, 6},                   // º: número
    {56, kd::name_colon, 11},                      // :: dois pontos
    {57, kd::name_question_mark, 21},              // ?: ponto de interrogação
    {59, kd::name_tilde, 3},                       // ~: til
    {60, kd::name_exclamation_mark, 19},           // !: ponto de exclamação
    {61, kd::name_opening_parenthesis, 15},        // (: abre parênteses
    {63, kd::name_closing_parenthesis, 16},        // ): fecha parênteses
    {64, kd::name_opening_bracket, 14},            // [: abre colchetes
    {65, kd::name_closing_bracket, 15},            // ]: fecha colchetes
    {66, kd::name_opening_brace, 11},              // {: abre chaves
    {67, kd::name_closing_brace, 12},              // }: fecha chaves
    {68, kd::name_quotes, 5},                      // ": aspas
    {69, kd::name_number_sign, 9},                 // #: cerquilha
    {70, kd::name_underscore, 10},                 // _: sublinhado
    {71, kd::name_asterisk, 9},                    // *: asterisco
    {72, kd::name_at_sign, 6},                     // @: arroba
    {73, kd::name_dollar_sign, 5},                 // $: dólar
    {75, kd::name_acute_accent, 12},               // ´: acento agudo
    {76, kd::name_plus_sign, 4},                   // +: mais
    {77, kd::name_percent_sign, 9},                // %: por cento
    {78, kd::name_equals_sign, 7},                 // =: igual a
    {79, kd::name_thorn, 4},                       // þ: tórn
    {80, kd::name_circumflex_accent, 18},          // ^: acento circunflexo
    {82, kd::name_ampersand, 11},                  // &: e comercial
    {83, kd::name_vertical_bar, 14},               // |: barra vertical
    {84, kd::name_backslash, 15},                  // \\: barra invertida
    {85, kd::name_less_than_sign, 9},              // <: menor que
    {86, kd::name_greater_than_sign, 9},           // >: maior que
    {87, kd::name_euro_sign, 4},                   // €: euro
    {88, kd::name_thorn, 4},                       // Þ: tórn
    {89, kd::name_e_grave, 18},                    // è È: é com acento grave
    {90, kd::name_cent_sign, 7},                   // ¢: centavo
    {91, kd::name_tilde, 3},                       // ˜: til
    {92, kd::name_grave_accent, 12},               // `: acento grave
    {94, kd::name_yen_sign, 4},                    // ¥: iene
    {95, kd::name_ellipsis, 11},                   // …: reticências
    {96, kd::name_inverted_exclamation_mark, 29},  // ¡: ponto de exclamação invertido
    {97, kd::name_inverted_question_mark, 31},     // ¿: ponto de interrogação invertido
    {98, kd::name_dash, 9},                        // —: travessão
    {99, kd::name_one_quarter, 9},                 // ¼: um quarto
    {100, kd::name_three_quarters, 12},            // ¾: três quartos
    {101, kd::name_division_sign, 12},             // ÷: dividido por
    {102, kd::name_multiplication_sign, 5},        // ×: vezes
    {103, kd::name_plus_minus_sign, 13},           // ±: mais ou menos
    {104, kd::name_middle_dot, 13},                // ·: ponto mediano
    {105, kd::name_superscript_one, 21},           // ¹: número um sobrescrito
    {106, kd::name_superscript_two, 23},           // ²: número dois sobrescrito
    {108, kd::name_superscript_three, 23},         // ³: número três sobrescrito
    {110, kd::name_ordinal_a, 16},                 // ª: ordinal feminino
    {111, kd::name_diaeresis, 5},                  // ¨: trema
    {112, kd::name_cedilla, 7},                    // ¸: cedilha
    {113, kd::name_bullet, 8},                     // •: marcador
    {114, kd::name_trade_mark_sign, 27},           // ™: símbolo de marca registrada
    {115, kd::name_currency_sign, 14},             // ¤: sinal de moeda
    {116, kd::name_broken_bar, 18},                // ¦: barra interrompida
    {117, kd::name_section_sign, 9},               // §: parágrafo
    {118, kd::name_copyright_sign, 21},            // ©: símbolo de copirráite
    {119, kd::name_not_sign, 7},                   // ¬: negação
    {120, kd::name_registered_sign, 21},           // ®: símbolo de registrado
    {122, kd::name_macron, 6},                     // ¯: mácron
    {123, kd::name_micro_sign, 5},                 // µ: micro
    {124, kd::name_pilcrow, 11},                   // ¶: pé de mosca
    {125, kd::name_i_grave, 18},                   // ì Ì: i com acento grave
    {126, kd::name_sharp_s, 11},                   // ß: ésse alemão
    {127, kd::name_o_grave, 18},                   // ò Ò: ó com acento grave
    {128, kd::name_u_grave, 18},                   // ù Ù: u com acento grave
    {129, kd::name_i_circumflex, 24},              // î Î: i com acento circunflexo
    {130, kd::name_u_circumflex, 24},              // û Û: u com acento circunflexo
    {131, kd::name_a_diaeresis, 11},               // ä Ä: á com trema
    {132, kd::name_e_diaeresis, 11},               // ë Ë: é com trema
    {133, kd::name_i_diaeresis, 11},               // ï Ï: i com trema
    {134, kd::name_o_diaeresis, 11},               // ö Ö: ó com trema
    {135, kd::name_u_diaeresis, 11},               // ü Ü: u com trema
    {136, kd::name_a_ring, 10},                    // å Å: á com anel
    {137, kd::name_ae_ligature, 11},               // æ Æ: á é ligados
    {138, kd::name_oe_ligature, 11},               // œ Œ: ó é ligados
    {139, kd::name_o_stroke, 9},                   // ø Ø: ó cortado
    {140, kd::name_y_acute, 24},                   // ý Ý: ípsilon com acento agudo
    {141, kd::name_eth, 2},                        // ð Ð: éd
    {142, kd::name_n_tilde, 11},                   // ñ Ñ: ene com til
    {143, kd::name_s_caron, 14},                   // š Š: ésse com caron
    {144, kd::name_space, 6},                      // space: espaço
};

// The actions whose characters are named only when spelling: in ordinary
// reading a, o, à and é are words and the guillemets quote.
// judgement: por_char_name a, o and e are named by one letter, the open vowel (á, ó, é)
// judgement: por_char_name à is "a com crase" (11 units) and é "é com acento agudo" (18)
constexpr PlainName kSpelledOnly[] = {
    {11, constant::phonology::a_acute, 1},  // a A: á
    {21, kd::name_quotes_angular, 15},      // « »: aspas angulares
    {33, constant::phonology::o_acute, 1},  // o O: ó
    {34, kd::name_a_grave, 11},             // à À: a com crase
    {35, kd::name_e_acute, 18},             // é É: é com acento agudo
};

// The actions that decide otherwise, each a case of the step loop.
constexpr Label kSpecialActions[] = {2, 3, 12, 20, 55, 58, 62, 74, 81, 93, 109, 121};

using NamesByAction = action_dictionary::TextsByAction<kLastAction>;

// The tables by action; no action that decides otherwise has a fixed name.
constexpr NamesByAction kPlainByAction = by_action<kLastAction>(kPlainNames, kSpecialActions);
constexpr NamesByAction kSpelledOnlyByAction = by_action<kLastAction>(kSpelledOnly, kSpecialActions);
consteval bool one_fixed_name_each() {
    for (std::size_t a = 1; a <= kLastAction; ++a) {
        if (kPlainByAction[a].length != 0 && kSpelledOnlyByAction[a].length != 0) return false;
    }
    return true;
}
static_assert(one_fixed_name_each(), "an action says its name always or only when spelling, not both");

// por_char_name: the places before and after the character, the number
// handed to por_1_and_2, and the place kept after a capital E.
constexpr auto kCharNameFrame = frame(kPointer, kPointer, kShort, kPointer);
constexpr Local kStart = kCharNameFrame[0];   // parameter 1
constexpr Local kEnd = kCharNameFrame[1];     // parameter 2
constexpr Local kNumber = kCharNameFrame[2];  // 1 or 2
constexpr Local kKept = kCharNameFrame[3];    // after the E

// The name takes the character's place; false when it cannot be put
// there, and nothing has changed.
bool put_name(RuleBody& b, Constant name, std::uint8_t length) {
    return action_dictionary::put_between(b, kStart, kEnd, name, length);
}

// The name takes the character's place and a word boundary stands before
// it.
bool said(RuleBody& b, Constant name, std::uint8_t length) {
    if (!put_name(b, name, length)) return false;
    b.call<"insert_space">(kStart);
    return true;
}

// Is the unit at the scan a letter other than the apostrophe?
bool letter_at_scan(RuleBody& b) {
    return unit_has(b, Stream::inp, kCharacterType, kLetter) && !unit_has(b, Stream::inp, kName, kApostropheName);
}

bool spelling(RuleBody& b) { return !same_value(b, gm::single_char_mode, gm::default_char_mode); }

std::int32_t por_char_name_steps(RuleBody& b) {
    constexpr Label kLookup = 150;
    constexpr Label kModeFilter = 151;
    constexpr Label kDispatch = 152;
    constexpr Label kOneOrTwo = 153;
    constexpr Label kSpaceAfterNumber = 154;
    constexpr Label kQuoteAfter = 155;
    constexpr Label kQuoteAlone = 156;
    constexpr Label kCapitalE = 157;
    constexpr Label kNotCapitalE = 158;
    constexpr Label kMillionsPlural = 159;
    constexpr Label kOfBeforePound = 160;
    constexpr Label kSpaceBeforePound = 161;
    constexpr Label kDash = 162;
    constexpr Label kHyphenMinus = 163;
    constexpr Label kHyphen = 164;
    constexpr Label kApostrophe = 165;
    constexpr Label kSlash = 166;
    constexpr Label kSaid = 167;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.numeric_local(kNumber);
    b.pointer_local(kKept);
    b.no_fence();
    for (Label step = kLookup;;) {
        // The plain action: the name replaces the character. When it cannot,
        // the dispatch is tried once more, then the procedure fails.
        if (const PlainName* plain = text_at(kPlainByAction, step)) {
            if (said(b, plain->text, plain->length)) return b.succeed();
            step = b.backtrack();
            continue;
        }
        // The same, when spelling; in ordinary reading they are refused.
        if (const PlainName* spelled = text_at(kSpelledOnlyByAction, step)) {
            if (!spelling(b)) return b.fail();
            if (said(b, spelled->text, spelled->length)) return b.succeed();
            step = b.backtrack();
            continue;
        }
        switch (step) {
            case kLookup:  // The character's entry; without one it has no name.
                if (!action_dictionary::look_up(b, kStart, kEnd, kCharacterNames, kDispatch)) return b.fail();
                step = kModeFilter;
                break;
            case kModeFilter:  // Spelling a token of letters and digits, only
                               // letters, digits and fractions are named.
                if (same_value(b, gm::single_char_mode, gm::alphanum_char_mode) &&
                    scan_right_from(b, Stream::inp, kStart) && !unit_has(b, Stream::inp, kCharacterType, kLetter) &&
                    !unit_has(b, Stream::inp, kCharacterType, kDigit) &&
                    !unit_has(b, Stream::inp, kCharacterType, kFraction) && passes(b)) {
                    return b.fail();
                }
                step = kDispatch;
                break;
            case kDispatch:  // On to the character's action.
                step = action_dictionary::dispatch(b);
                break;
            case 2:  // 1 and 2 are said in the gender por_1_and_2 settles;
                     // when it cannot, the digit keeps its place.
                b.assign(kNumber, 1);
                step = kOneOrTwo;
                break;
            case 3:
                b.assign(kNumber, 2);
                step = kOneOrTwo;
                break;
            case kOneOrTwo:
                b.starttest(kSpaceAfterNumber);
                step = b.call<"por_1_and_2">(kStart, kEnd, kNumber) != 0 ? b.backtrack() : kSpaceAfterNumber;
                break;
            case kSpaceAfterNumber:
                b.call<"insert_space">(kStart);
                return b.succeed();
            case 12:  // The curly quotes, when spelling: the name said next to
                      // a letter on either side, and the one said alone.
                      // judgement: por_char_name both are "aspas", the one name a Brazilian gives them
                if (!spelling(b)) return b.fail();
                b.starttest(kQuoteAfter);
                step = scan_left_from(b, Stream::inp, kStart) && letter_at_scan(b) && said(b, kd::name_quotes, 5)
                           ? kSaid
                           : b.backtrack();
                break;
            case kQuoteAfter:
                b.starttest(kQuoteAlone);
                step = scan_right_from(b, Stream::inp, kEnd) && letter_at_scan(b) && said(b, kd::name_quotes, 5)
                           ? kSaid
                           : b.backtrack();
                break;
            case kQuoteAlone:
                step = said(b, kd::name_quotes, 5) ? kSaid : b.backtrack();
                break;
            case 20:  // e is a word in ordinary reading; a capital E before
                      // a period is an initial (E. Silva), named there too.
                if (spelling(b)) {
                    step = said(b, constant::phonology::e_acute, 1) ? kSaid : b.backtrack();
                    break;
                }
                b.starttest(kNotCapitalE);
                step = scan_left_from(b, Stream::inp, kEnd) ? kCapitalE : b.backtrack();
                break;
            case kCapitalE:  // From each sync right after the E.
                b.savescptr(kCapitalE, kKept);
                step = unit_has(b, Stream::inp, kLetcase, kUpper) && passes(b) &&
                               scan_right_from(b, Stream::inp, kKept) &&
                               b.test_string_s(Stream::inp, 1, constant::text_input::period) == 0 &&
                               said(b, constant::phonology::e_acute, 1)
                           ? kSaid
                           : b.backtrack();
                break;
            case 55:  // The pound: libra, libras after a number other than
                      // one, and "de" before it after milhão or milhões
                      // (dois milhões de libras).
                if (!put_name(b, kd::name_pound, 5)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"add_por_plural">(kStart, kEnd);
                b.starttest(kSpaceBeforePound);
                if (!string_before(b, Stream::inp, kStart, constant::text_input::space_tested)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan(kMillionsPlural);
                step = b.test_string_s(Stream::inp, 2, kd::after_millions_sg) == 0 &&
                               b.test_string_s(Stream::inp, 4, kd::after_millions_stem) == 0
                           ? kOfBeforePound
                           : b.backtrack();
                break;
            case kMillionsPlural:
                step = b.test_string_s(Stream::inp, 3, kd::after_millions_pl) == 0 &&
                               b.test_string_s(Stream::inp, 4, kd::after_millions_stem) == 0
                           ? kOfBeforePound
                           : b.backtrack();
                break;
            case kOfBeforePound:  // " de" goes in before the name, or the
                                  // rules are aborted.
                b.rpta_loadp(kStart);
                b.insert_l(Stream::inp, 4, kd::of_before_pound, 0);
                step = kSpaceBeforePound;
                break;
            case kSpaceBeforePound:
                b.call<"insert_space">(kStart);
                return b.succeed();
            case 58:  // The en dash: a minus sign before a number (–5),
                      // otherwise a dash.
                b.starttest(kDash);
                step = same_value(b, gm::number_kind, gm::dash_kind) && said(b, kd::name_minus, 5)
                           ? kSaid
                           : b.backtrack();
                break;
            case kDash:
                step = said(b, kd::name_dash, 9) ? kSaid : b.backtrack();
                break;
            case 62:  // The hyphen: "a" in a range (de 10 a 20), a minus sign
                      // before a number, otherwise hífen.
                b.starttest(kHyphenMinus);
                step = same_value(b, gm::hyphen_alt_reading, gm::hyphen_alt_reading_on) &&
                               said(b, constant::phonology::a, 1)
                           ? kSaid
                           : b.backtrack();
                break;
            case kHyphenMinus:
                b.starttest(kHyphen);
                step = same_value(b, gm::number_kind, gm::dash_kind) && said(b, kd::name_minus, 5)
                           ? kSaid
                           : b.backtrack();
                break;
            case kHyphen:
                step = said(b, kd::name_hyphen, 5) ? kSaid : b.backtrack();
                break;
            case 74:  // The apostrophe, or an acute accent typed alone that
                      // the reader made an apostrophe of.
                b.starttest(kApostrophe);
                step = scan_right_from(b, Stream::inp, kStart) && unit_has(b, Stream::inp, kLetterType, kTypedAcute) &&
                               passes(b) && said(b, kd::name_acute_accent, 12)
                           ? kSaid
                           : b.backtrack();
                break;
            case kApostrophe:
                step = said(b, kd::name_apostrophe, 9) ? kSaid : b.backtrack();
                break;
            case 81:  // The slash: "por" before a unit of measure (km/h),
                      // otherwise barra.
                b.starttest(kSlash);
                step = same_value(b, gm::measure_slash, gm::measure_slash_on) && said(b, kd::name_slash_per, 3)
                           ? kSaid
                           : b.backtrack();
                break;
            case kSlash:
                step = said(b, kd::name_slash, 5) ? kSaid : b.backtrack();
                break;
            case 93:  // The no-break space and the soft hyphen say nothing.
                return b.succeed();
            case 109:  // The degree sign: grau, graus after a number other
                       // than one.
                if (!put_name(b, kd::name_degree, 4)) {
                    step = b.backtrack();
                    break;
                }
                b.call<"add_por_plural">(kStart, kEnd);
                b.call<"insert_space">(kStart);
                return b.succeed();
            case 121:  // One half: "mei", which the gender rules complete as
                       // meio or meia once the noun is known.
                if (!put_name(b, kd::name_one_half, 3)) {
                    step = b.backtrack();
                    break;
                }
                b.npush_s(kGenderPending);
                b.npop(field(gm::word_token, kReproc));
                b.call<"insert_space">(kStart);
                return b.succeed();
            case kSaid:  // A name was said.
                return b.succeed();
            default:  // The E that is no initial, or nothing left to try.
                return b.fail_at(step, kNotCapitalE);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_char_name", kCharNameFrame), &por_char_name_steps>)

}  // namespace lorvana
