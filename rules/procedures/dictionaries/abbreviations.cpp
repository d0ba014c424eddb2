// Rule module f61_24, the abbreviations: por_abbr reads an abbreviation
// out as the words it stands for. The letters are looked up as they are
// written in the abbreviation dictionary (action dictionary 4,
// rules/data/abbreviations.actd; Av and av are two keys of one action), and
// the action puts the expansion in their place on inp. Most say one fixed
// text (kPlainExpansions); a title, and the avenue, also keep the period
// after them from ending the sentence (Sr. Silva, Av. Paulista, kTitles);
// a unit takes the plural after a number other than one (10 km, kUnits).
// The others read their context: a litre, a gram, an hour, a metre and a
// watt only after a number (or, for the hour and the metre, after a
// slash: km/h), the chapter and the flat only where their period ends no
// sentence, presidente only after vice.
//
// The built-in abbreviations are read only when the dictionary switch is
// on (abbreviation tests it before it reaches here).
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
using scan_steps::scan_is_at;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;

constexpr std::uint8_t kLetcase = field_of(Stream::inp, "letcase");
constexpr std::uint8_t kUpper = value_of(Stream::inp, "letcase", "upper");

constexpr std::int16_t kAbbreviations = 4;  // the action dictionary
constexpr Label kLastAction = 93;

// An expansion by the label of its action; the action's keys and the text
// follow each row.
using Expansion = action_dictionary::ActionText;

// Said as they are.
// judgement: por_abbr aproximadamente (15 units) fits no plain expansion, so aprox has action 93 of its own
constexpr Expansion kPlainExpansions[] = {
    {1, kd::abbr_voces, 5},                   // vcs: vocês
    {2, kd::abbr_pagina, 6},                  // pág Pág: página
    {5, kd::abbr_et_cetera, 9},               // etc: et cetera
    {6, kd::abbr_apartamento, 11},            // apto: apartamento
    {7, kd::abbr_volume, 6},                  // vol: volume
    {8, kd::abbr_telefone, 8},                // tel Tel: telefone
    {9, kd::abbr_rodovia, 7},                 // rod: rodovia
    {10, kd::abbr_departamento, 12},          // depto: departamento
    {12, kd::abbr_companhia, 9},              // cia: companhia
    {17, kd::abbr_pagamento, 9},              // pgto: pagamento
    {22, kd::abbr_muito, 5},                  // mt mto: muito
    {23, kd::abbr_limitada, 8},               // ltda Ltda LTDA: limitada
    {24, kd::abbr_artigo, 6},                 // art Art: artigo
    {25, kd::abbr_coordenacao, 11},           // coord: coordenação
    {26, kd::abbr_seculo, 6},                 // séc: século
    {27, kd::abbr_mensagem, 8},               // msg: mensagem
    {32, kd::abbr_documento, 9},              // doc: documento
    {33, kd::abbr_por_favor, 9},              // pfv: por favor
    {34, kd::abbr_porque, 6},                 // pq: porque
    {40, kd::abbr_valeu, 5},                  // vlw: valeu
    {41, kd::abbr_falou, 5},                  // flw: falou
    {42, kd::abbr_proximo, 7},                // prox próx: próximo
    {43, kd::abbr_beijo, 5},                  // bj: beijo
    {44, kd::abbr_todos, 5},                  // tds: todos
    {46, kd::abbr_observacao, 10},            // obs Obs OBS: observação
    {49, kd::abbr_faculdade, 9},              // fac: faculdade
    {52, kd::abbr_obrigado, 8},               // obg: obrigado
    {53, kd::abbr_voce, 4},                   // vc Vc: você
    {54, kd::abbr_sociedade_anonima, 17},     // S.A: sociedade anônima
    {55, kd::abbr_conjunto, 8},               // conj: conjunto
    {56, kd::abbr_tambem, 6},                 // tb tbm: também
    {58, kd::abbr_hoje, 4},                   // hj: hoje
    {59, kd::abbr_figura, 6},                 // fig: figura
    {64, kd::abbr_tabela, 6},                 // tab: tabela
    {66, kd::abbr_qualquer, 8},               // qq: qualquer
    {67, kd::abbr_travessa, 8},               // trav: travessa
    {68, kd::abbr_celular, 7},                // cel: celular
    {69, kd::abbr_verdade, 7},                // vdd: verdade
    {70, kd::abbr_codigo, 6},                 // cód: código
    {71, kd::abbr_municipio, 9},              // mun: município
    {72, kd::abbr_agora, 5},                  // agr: agora
    {75, kd::abbr_constituicao, 12},          // const: constituição
    {76, kd::abbr_universidade, 12},          // univ: universidade
    {78, kd::abbr_maximo, 6},                 // máx: máximo
    {79, kd::abbr_minimo, 6},                 // mín: mínimo
    {80, kd::abbr_fim_de_semana, 13},         // fds: fim de semana
    {81, kd::abbr_processo, 8},               // proc: processo
    {82, kd::abbr_requerimento, 12},          // req: requerimento
    {88, kd::abbr_saudades, 8},               // sdds: saudades
    {90, kd::abbr_mesmo, 5},                  // msm: mesmo
    {93, kd::abbr_aproximadamente, 15},       // aprox: aproximadamente
};

// Titles, and the avenue before its name: the period after them ends no
// sentence (Sr. Silva, Av. Paulista).
// judgement: por_abbr professora (10 units) fits no title's expansion, so Profa has action 92 of its own
// judgement: por_abbr action 3 (avenida) marks its period as the titles do: Av. stands before the avenue's name, and a plain expansion let its period end the sentence before that capital
constexpr Expansion kTitles[] = {
    {3, kd::abbr_avenida, 7},                 // av Av: avenida
    {4, kd::abbr_senhorita, 9},               // Srta: senhorita
    {13, kd::abbr_senhora, 7},                // Sra sra: senhora
    {14, kd::abbr_doutora, 7},                // Dra dra: doutora
    {20, kd::abbr_senhor, 6},                 // Sr sr: senhor
    {21, kd::abbr_general, 7},                // Gen: general
    {28, kd::abbr_excelentissimo, 14},        // Exmo: excelentíssimo
    {29, kd::abbr_excelentissimos, 15},       // Exmos: excelentíssimos
    {30, kd::abbr_excelentissima, 14},        // Exma: excelentíssima
    {31, kd::abbr_excelentissimas, 15},       // Exmas: excelentíssimas
    {36, kd::abbr_coronel, 7},                // Cel: coronel
    {73, kd::abbr_professor, 9},              // Prof prof: professor
    {74, kd::abbr_professores, 11},           // Profs: professores
    {77, kd::abbr_reverendo, 9},              // Rev: reverendo
    {83, kd::abbr_doutor, 6},                 // Dr dr: doutor
    {84, kd::abbr_tenente, 7},                // Ten: tenente
    {85, kd::abbr_sargento, 8},               // Sgt: sargento
    {86, kd::abbr_deputado, 8},               // Dep: deputado
    {89, kd::abbr_ilustrissimo, 12},          // Ilmo: ilustríssimo
    {91, kd::abbr_pastor, 6},                 // Pr: pastor
    {92, kd::abbr_professora, 10},            // Profa: professora
};

// Units: in the plural after a number other than one.
constexpr Expansion kUnits[] = {
    {15, kd::abbr_unidade, 7},                // un: unidade
    {16, kd::abbr_quilometro, 10},            // km Km: quilômetro
    {37, kd::abbr_gigabit, 7},                // Gb: gigabit
    {45, kd::abbr_quilograma, 10},            // kg Kg: quilograma
    {47, kd::abbr_centimetro, 10},            // cm: centímetro
    {48, kd::abbr_micrograma, 10},            // mcg: micrograma
    {50, kd::abbr_quilowatt_hora, 14},        // kWh: quilowatt-hora
    {60, kd::abbr_megabit, 7},                // Mb: megabit
    {62, kd::abbr_milimetro, 9},              // mm: milímetro
    {63, kd::abbr_miligrama, 9},              // mg: miligrama
    {65, kd::abbr_mililitro, 9},              // ml mL: mililitro
};

// The actions that read their context, each a case of the step loop.
constexpr Label kContextActions[] = {11, 18, 19, 35, 38, 39, 51, 57, 61, 87};

using ExpansionsByAction = action_dictionary::TextsByAction<kLastAction>;

// The tables by action; no action that reads its context has a fixed
// expansion.
constexpr ExpansionsByAction kPlainByAction = by_action<kLastAction>(kPlainExpansions, kContextActions);
constexpr ExpansionsByAction kTitlesByAction = by_action<kLastAction>(kTitles, kContextActions);
constexpr ExpansionsByAction kUnitsByAction = by_action<kLastAction>(kUnits, kContextActions);
consteval bool one_kind_each() {
    for (std::size_t a = 1; a <= kLastAction; ++a) {
        const int kinds = (kPlainByAction[a].length != 0) + (kTitlesByAction[a].length != 0) +
                          (kUnitsByAction[a].length != 0);
        bool context = false;
        for (const Label c : kContextActions) context = context || static_cast<std::size_t>(c) == a;
        if (kinds + (context ? 1 : 0) != 1) return false;
    }
    return true;
}
static_assert(one_kind_each(), "every action is of one kind: plain, a title, a unit or one that reads its context");

// por_abbr: the places before and after the abbreviation, whether it was
// written with a capital, and the place after the first word of Mbps.
constexpr auto kAbbrFrame = frame(kPointer, kPointer, kShort, kPointer);
constexpr Local kFirst = kAbbrFrame[0];      // parameter 1
constexpr Local kLast = kAbbrFrame[1];       // parameter 2
constexpr Local kUppercase = kAbbrFrame[2];  // 1: the first letter is a capital
constexpr Local kFirstWordEnd = kAbbrFrame[3];

// The expansion takes the abbreviation's place; false when it cannot be
// put there, and nothing has changed.
bool put(RuleBody& b, Constant text, std::uint8_t length) {
    return action_dictionary::put_between(b, kFirst, kLast, text, length);
}

// Was the token before it read as a number, or handled by the slash rule?
bool after_number(RuleBody& b) { return same_value(b, gm::prev_token_kind, gm::number_token_kind); }
bool after_slash(RuleBody& b) { return same_value(b, gm::prev_token_kind, gm::slash_token_kind); }

// The expansion, then the plural when the number before was not one.
bool put_in_plural(RuleBody& b, Constant text, std::uint8_t length) {
    if (!put(b, text, length)) return false;
    b.call<"add_por_plural">(kFirst, kLast);
    return true;
}

// Does the period after the abbreviation end the sentence or open an
// ellipsis, or is there none? Then the letters are no abbreviation.
bool no_abbreviation_period(RuleBody& b) { return b.call<"ambig_abbr">(kLast) == 0; }

std::int32_t por_abbr_steps(RuleBody& b) {
    constexpr Label kLookup = 100;
    constexpr Label kCapital = 101;
    constexpr Label kDispatch = 102;
    constexpr Label kVice = 103;
    constexpr Label kViceStart = 104;
    constexpr Label kChapter = 105;
    constexpr Label kExpanded = 106;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.numeric_local(kUppercase);
    b.pointer_local(kFirstWordEnd);
    b.no_fence();
    for (Label step = kLookup;;) {
        // The fixed expansions. When one cannot be put in place, the
        // dispatch is tried once more, then the procedure fails.
        if (const Expansion* plain = text_at(kPlainByAction, step)) {
            step = put(b, plain->text, plain->length) ? kExpanded : b.backtrack();
            continue;
        }
        if (const Expansion* title = text_at(kTitlesByAction, step)) {
            if (!put(b, title->text, title->length)) {
                step = b.backtrack();
                continue;
            }
            b.copyvar(gm::abbreviation_mark, gm::abbreviation_mark_on);
            step = kExpanded;
            continue;
        }
        if (const Expansion* unit = text_at(kUnitsByAction, step)) {
            step = put_in_plural(b, unit->text, unit->length) ? kExpanded : b.backtrack();
            continue;
        }
        switch (step) {
            case kLookup:  // The letters as written; without an entry they are
                           // no abbreviation.
                if (!action_dictionary::look_up(b, kFirst, kLast, kAbbreviations, kDispatch)) return b.fail();
                step = kCapital;
                break;
            case kCapital:  // Written with a capital first?
                if (scan_right_from(b, Stream::inp, kFirst) && unit_has(b, Stream::inp, kLetcase, kUpper) &&
                    passes(b)) {
                    b.assign(kUppercase, 1);
                }
                step = kDispatch;
                break;
            case kDispatch:  // On to the entry's action.
                step = action_dictionary::dispatch(b);
                break;
            case 11:  // pres: presidente only after the word vice, with a
                      // hyphen or nothing between them (vice-pres.,
                      // vice pres.), and a word boundary before vice.
                b.lpta_loadp(kFirst);
                if (b.lpta_tstctxtl(Stream::word) != 0 || b.setscan_l(Stream::inp) != 0) return b.fail();
                b.bspush_ca_scan(kVice);
                step = b.test_string_s(Stream::inp, 1, constant::word_classes::hyphen) == 0 ? kVice : b.backtrack();
                break;
            case kVice:
                step = b.test_string_s(Stream::inp, 4, kd::vice_before_pres) == 0 ? kViceStart : b.backtrack();
                break;
            case kViceStart:  // A word boundary before vice; when the
                              // expansion cannot be made, the next one, then
                              // vice without the hyphen.
                if (b.test_synch(kViceStart, 1, constant::driver::word_boundary_fence) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = put(b, kd::abbr_presidente, 10) ? kExpanded : b.backtrack();
                break;
            case 18:  // cap, ap: the chapter and the flat, where a period
                      // follows that ends no sentence (cap. 3, ap. 12).
                if (no_abbreviation_period(b)) return b.fail();
                step = put(b, kd::abbr_capitulo, 8) ? kExpanded : b.backtrack();
                break;
            case 87:
                if (no_abbreviation_period(b)) return b.fail();
                step = put(b, kd::abbr_apartamento, 11) ? kExpanded : b.backtrack();
                break;
            case 19:  // Cap: the chapter anywhere but at the sentence's start,
                      // and there where its period ends no sentence.
                if (scan_left_from(b, Stream::inp, kFirst) && scan_is_at(b, gm::sentence_word_ptr) &&
                    no_abbreviation_period(b)) {
                    return b.fail();
                }
                step = kChapter;
                break;
            case kChapter:
                step = put(b, kd::abbr_capitulo, 8) ? kExpanded : b.backtrack();
                break;
            case 35:  // l, L and g: litro and grama only after a number.
                if (!after_number(b) || !put_in_plural(b, kd::abbr_litro, 5)) return b.fail();
                step = kExpanded;
                break;
            case 57:
                if (!after_number(b) || !put_in_plural(b, kd::abbr_grama, 5)) return b.fail();
                step = kExpanded;
                break;
            case 39:  // h and m: hora and metro after a number, in the plural;
                      // after a slash in the singular (km/h).
                if (after_number(b) && put_in_plural(b, kd::abbr_hora, 4)) {
                    step = kExpanded;
                    break;
                }
                if (!after_slash(b)) return b.fail();
                step = put(b, kd::abbr_hora, 4) ? kExpanded : b.backtrack();
                break;
            case 51:
                if (after_number(b) && put_in_plural(b, kd::abbr_metro, 5)) {
                    step = kExpanded;
                    break;
                }
                if (!after_slash(b)) return b.fail();
                step = put(b, kd::abbr_metro, 5) ? kExpanded : b.backtrack();
                break;
            case 38:  // W: watts after a number, otherwise the letter's name.
                if (after_number(b) && put_in_plural(b, kd::abbr_watt, 4)) {
                    step = kExpanded;
                    break;
                }
                step = put(b, kd::name_w, 6) ? kExpanded : b.backtrack();
                break;
            case 61:  // Mbps: megabit, a boundary, por segundo after it; only
                      // the first word takes the plural.
                if (!put(b, kd::abbr_megabit, 7)) {
                    step = b.backtrack();
                    break;
                }
                // The boundary goes in, or the rules are aborted.
                b.rpta_loadp(kLast);
                b.insert_l(Stream::inp, 1, constant::driver::no_units, 0);
                b.lpta_storep(kFirstWordEnd);
                if (b.insert_2pt_s(Stream::inp, 12, kd::per_second, 0) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.call<"add_por_plural">(kFirst, kFirstWordEnd);
                step = kExpanded;
                break;
            case kExpanded:  // The first letter of the expansion is marked as
                             // the abbreviation's was written.
                b.call<"mark_uppercase">(kFirst, kUppercase);
                return b.succeed();
            default:  // Nothing left to try.
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_abbr", kAbbrFrame), &por_abbr_steps>)

}  // namespace lorvana
