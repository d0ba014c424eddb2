// Rule module f61_23, the function words: por_gramm_cat_dict is the
// lexicon of Portuguese function words (articles, prepositions and their
// contractions, pronouns, demonstratives, relatives and interrogatives,
// conjunctions, the negations and a few adverbs and forms of ser). The
// word's letters are looked up as a key of the grammatical-category
// dictionary (action dictionary 0, rules/data/gramm_cat.actd); the action
// gives the word its phones, as an unstressed word is said, and its
// classes, and a tail that every action shares writes them into the word:
// the stress level unless the word is protected, the four class fields
// always, and one root morph over a word whose phones it gave.
//
// The words that the word-class rules tell apart by their letters (a, um,
// uma, esse, este, nos, por, se, são; acerca, cerca, cedo, como, sobre,
// colher, colheres) come out undecided, pelo and mais with the subcategory
// those rules read, and each with the closed vowel that their noun or verb
// reading opens.
#include <array>
#include <cstddef>
#include <cstdint>

#include "rules/procedures/dictionaries/action_dictionary.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace kd = constant::dictionaries;
namespace kp = constant::phonology;
namespace gm = global::morphology;
using place_tests::same_value;
using scan_steps::passes;
using scan_steps::scan_right_from;
using scan_steps::unit_has;

constexpr std::int16_t kLexicon = 0;  // the action dictionary

constexpr std::uint8_t kCategory = field_of(Stream::word, "category");
constexpr std::uint8_t kCat2 = field_of(Stream::word, "cat2");
constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");
constexpr std::uint8_t kNumber = field_of(Stream::word, "number");
constexpr std::uint8_t kStressLevel = field_of(Stream::word, "stress_level");
constexpr std::uint8_t kAnnot = field_of(Stream::word, "annot");
constexpr std::uint8_t kRoot = value_of(Stream::morph, "name", "root");

// The three class fields of a row of the lexicon.
struct WordClass {
    std::uint8_t category;
    std::uint8_t cat2;
    std::uint8_t subcat;
};
consteval WordClass word_class(const char* category, const char* cat2, const char* subcat) {
    return {value_of(Stream::word, "category", category), value_of(Stream::word, "cat2", cat2),
            value_of(Stream::word, "subcat", subcat)};
}

// The words the word-class rules still decide: their classes stay open.
constexpr WordClass kUndecided = word_class("undef", "nondef", "noSC");
constexpr WordClass kUndecidedDemonstrative = word_class("undef", "nondef", "dem");
constexpr WordClass kComparative = word_class("undef", "nondef", "mais");
constexpr WordClass kWordA = word_class("undef", "nondef", "a");
constexpr WordClass kWordPelo = word_class("undef", "nondef", "pelo");
constexpr WordClass kArticle = word_class("undef", "pro_det", "def");
// Adverbs, nouns and adjectives, verbs, conjunctions, negations.
constexpr WordClass kAdverb = word_class("adv", "nondef", "noSC");
constexpr WordClass kAdverbSo = word_class("adv", "nondef", "so");
constexpr WordClass kNounAdjective = word_class("nounadj", "nondef", "noSC");
constexpr WordClass kTodo = word_class("nounadj", "nondef", "todo");
constexpr WordClass kInterrogative = word_class("nounadj", "nondef", "interrog");
constexpr WordClass kTudo = word_class("nounadj", "pro", "degree");
constexpr WordClass kSer = word_class("verb", "inflect", "ser");
constexpr WordClass kCoordinator = word_class("coord", "nondef", "noSC");
constexpr WordClass kCoordinatorE = word_class("coord", "nondef", "e");
constexpr WordClass kCoordinatorOu = word_class("coord", "nondef", "ou");
constexpr WordClass kSubordinator = word_class("subord", "nondef", "noSC");
constexpr WordClass kNegation = word_class("neg", "nondef", "noSC");
// Prepositions, alone and contracted with an article or a pronoun.
constexpr WordClass kPreposition = word_class("prep", "nondef", "noSC");
constexpr WordClass kPrepositionPara = word_class("prep", "nondef", "para");
constexpr WordClass kPrepositionArticle = word_class("prep", "det", "def");
constexpr WordClass kPrepositionPronoun = word_class("prep", "pro", "noSC");
constexpr WordClass kPrepositionPersonal = word_class("prep", "pro", "subj");
constexpr WordClass kPrepositionDemonstrativePronoun = word_class("prep", "pro", "dem");
constexpr WordClass kPrepositionDistal = word_class("prep", "pro_det", "noSC");
constexpr WordClass kPrepositionDemonstrative = word_class("prep", "pro_det", "dem");
// Relatives and interrogatives.
constexpr WordClass kRelative = word_class("relpro", "nondef", "noSC");
constexpr WordClass kRelativeInterrogative = word_class("relpro", "nondef", "interrog");
// Determiners and pronouns standing alone.
constexpr WordClass kIndefinite = word_class("bare", "det", "def");
constexpr WordClass kPronoun = word_class("bare", "pro", "noSC");
constexpr WordClass kObjectPronoun = word_class("bare", "pro", "obj");
constexpr WordClass kSubjectPronoun = word_class("bare", "pro", "subj");
constexpr WordClass kDemonstrativePronoun = word_class("bare", "pro", "dem");
constexpr WordClass kQuantifier = word_class("bare", "pro_det", "noSC");
constexpr WordClass kDegreeQuantifier = word_class("bare", "pro_det", "degree");
constexpr WordClass kDemonstrative = word_class("bare", "pro_det", "dem");

constexpr std::uint8_t kAnyNumber = value_of(Stream::word, "number", "unknown");
constexpr std::uint8_t kSingular = value_of(Stream::word, "number", "sg");
constexpr std::uint8_t kPlural = value_of(Stream::word, "number", "pl");

// The stress level an action gives: -1 the unstressed function word (what
// the word holds unless the action says otherwise), 0 and 1.
enum class Stress : std::int8_t { kUnstressed = -1, kWeak = 0, kStressed = 1 };
using enum Stress;

// No phones (length 0): the letter rules say the word.
constexpr Constant kNoPhones{};

// One action: the phones it gives (length in phone units, 0: none) and
// the fields it writes.
struct FunctionWord {
    Label action;
    Constant phones;
    std::uint8_t length;
    WordClass classes;
    std::uint8_t number;
    Stress stress;
};

// The actions by label, each with its keys. Actions 5, 24, 74, 83, 105,
// 117, 141 and 176 have no key: no function word has their classes with
// phones of their length. em, não, nem, às and uma would fill five of
// them, but are said with other phones (e~ Y, not e~; a s), another stress
// (a negation at 0) or other classes (uma is undecided, as um is); they
// have actions 162, 184, 185, 188 and 183.
// judgement: por_gramm_cat_dict uma (183), não and nem (184, 185), colher (186), colheres (187) and às (188) are actions of their own: no slot of their row has their phones or their stress
constexpr FunctionWord kFunctionWords[] = {
    {1, kp::plain_a_phone, 1, kPrepositionArticle, kSingular, kUnstressed},          // à
    {2, kp::plain_a_phone, 1, kWordA, kAnyNumber, kUnstressed},                      // a
    {3, kd::fw_ti, 2, kPronoun, kSingular, kStressed},                               // ti
    {4, kd::fw_algo, 4, kPronoun, kSingular, kStressed},                             // algo
    {6, kd::fw_algum, 4, kDegreeQuantifier, kSingular, kWeak},                       // algum
    {7, kd::fw_alguma, 6, kDegreeQuantifier, kSingular, kWeak},                      // alguma
    {8, kd::fw_alguns, 5, kDegreeQuantifier, kPlural, kWeak},                        // alguns
    {9, kd::fw_algumas, 7, kDegreeQuantifier, kPlural, kWeak},                       // algumas
    {10, kd::fw_tantas, 5, kQuantifier, kPlural, kWeak},                             // tantas
    {11, kd::fw_tantos, 5, kQuantifier, kPlural, kWeak},                             // tantos
    {12, kd::fw_ao, 2, kPrepositionArticle, kSingular, kUnstressed},                 // ao
    {13, kd::fw_aos, 3, kPrepositionArticle, kPlural, kUnstressed},                  // aos
    {14, kd::fw_aquela, 5, kPrepositionDemonstrative, kSingular, kWeak},             // àquela
    {15, kd::fw_aquelas, 6, kPrepositionDemonstrative, kPlural, kWeak},              // àquelas
    {16, kd::fw_aquele, 5, kPrepositionDemonstrative, kSingular, kWeak},             // àquele
    {17, kd::fw_aqueles, 6, kPrepositionDemonstrative, kPlural, kWeak},              // àqueles
    {18, kd::fw_aquela, 5, kDemonstrative, kSingular, kWeak},                        // aquela
    {19, kd::fw_aquelas, 6, kDemonstrative, kPlural, kWeak},                         // aquelas
    {20, kd::fw_aquele, 5, kDemonstrative, kSingular, kWeak},                        // aquele
    {21, kd::fw_aqueles, 6, kDemonstrative, kPlural, kStressed},                     // aqueles
    {22, kd::fw_aquilo, 5, kDemonstrativePronoun, kSingular, kStressed},             // aquilo
    {23, kd::fw_aquilo, 5, kPrepositionDemonstrativePronoun, kSingular, kStressed},  // àquilo
    {25, kd::fw_os, 2, kArticle, kPlural, kUnstressed},                              // os
    {26, kd::fw_acerca, 6, kUndecided, kAnyNumber, kWeak},                           // acerca
    {27, kd::fw_assim, 3, kAdverb, kAnyNumber, kStressed},                           // assim
    {28, kd::fw_ate, 3, kPreposition, kAnyNumber, kUnstressed},                      // até
    {29, kd::fw_cedo, 4, kUndecided, kAnyNumber, kWeak},                             // cedo
    {30, kd::fw_cerca, 5, kUndecided, kAnyNumber, kWeak},                            // cerca
    {31, kd::fw_tambem, 5, kUndecided, kAnyNumber, kUnstressed},                     // também tambem
    {32, kd::fw_atraves, 7, kUndecided, kAnyNumber, kUnstressed},                    // através atraves
    {33, kd::fw_com, 2, kPreposition, kAnyNumber, kUnstressed},                      // com
    {34, kd::fw_como, 4, kUndecided, kAnyNumber, kWeak},                             // como
    {35, kd::fw_cuja, 4, kRelative, kAnyNumber, kUnstressed},                        // cuja
    {36, kd::fw_cujas, 5, kRelative, kAnyNumber, kUnstressed},                       // cujas
    {37, kd::fw_cujo, 4, kRelative, kAnyNumber, kUnstressed},                        // cujo
    {38, kd::fw_cujos, 5, kRelative, kAnyNumber, kUnstressed},                       // cujos
    {39, kd::fw_da, 2, kPrepositionArticle, kSingular, kUnstressed},                 // da
    {40, kd::fw_daquela, 6, kPrepositionDistal, kSingular, kWeak},                   // daquela
    {41, kd::fw_daquelas, 7, kPrepositionDistal, kPlural, kWeak},                    // daquelas
    {42, kd::fw_daquele, 6, kPrepositionDistal, kSingular, kWeak},                   // daquele
    {43, kd::fw_daqueles, 7, kPrepositionDistal, kPlural, kWeak},                    // daqueles
    {44, kd::fw_daquilo, 6, kPrepositionPronoun, kSingular, kStressed},              // daquilo
    {45, kd::fw_das, 3, kPrepositionArticle, kPlural, kUnstressed},                  // das
    {46, kd::fw_de, 2, kPreposition, kAnyNumber, kUnstressed},                       // de
    {47, kd::fw_dela, 4, kPrepositionPersonal, kSingular, kWeak},                    // dela
    {48, kd::fw_delas, 5, kPrepositionPersonal, kPlural, kWeak},                     // delas
    {49, kd::fw_dele, 4, kPrepositionPersonal, kSingular, kStressed},                // dele
    {50, kd::fw_deles, 5, kPrepositionPersonal, kPlural, kStressed},                 // deles
    {51, kd::fw_desde, 5, kPreposition, kAnyNumber, kUnstressed},                    // desde
    {52, kd::fw_dessa, 4, kPrepositionDemonstrative, kSingular, kUnstressed},        // dessa
    {53, kd::fw_dessas, 5, kPrepositionDemonstrative, kPlural, kUnstressed},         // dessas
    {54, kNoPhones, 0, kUndecided, kSingular, kWeak},                                // cada
    {55, kd::fw_desse, 4, kPrepositionDemonstrative, kSingular, kUnstressed},        // desse
    {56, kd::fw_desses, 5, kPrepositionDemonstrative, kPlural, kUnstressed},         // desses
    {57, kNoPhones, 0, kUndecided, kAnyNumber, kWeak},                               // entre
    {58, kd::fw_desta, 5, kPrepositionDemonstrative, kSingular, kUnstressed},        // desta
    {59, kd::fw_destas, 6, kPrepositionDemonstrative, kPlural, kUnstressed},         // destas
    {60, kd::fw_deste, 5, kPrepositionDemonstrative, kSingular, kUnstressed},        // deste
    {61, kNoPhones, 0, kUndecided, kSingular, kWeak},                                // qualquer
    {62, kd::fw_destes, 6, kPrepositionDemonstrative, kPlural, kUnstressed},         // destes
    {63, kNoPhones, 0, kUndecided, kAnyNumber, kWeak},                               // contra
    {64, kd::fw_disso, 4, kPrepositionDemonstrativePronoun, kSingular, kStressed},   // disso
    {65, kd::fw_disto, 5, kPrepositionDemonstrativePronoun, kSingular, kStressed},   // disto
    {66, kd::fw_do, 2, kPrepositionArticle, kSingular, kUnstressed},                 // do
    {67, kd::fw_dos, 3, kPrepositionArticle, kPlural, kUnstressed},                  // dos
    {68, kp::e_acute_phone, 1, kSer, kSingular, kUnstressed},                        // é
    {69, kp::i_acute_phone, 1, kCoordinatorE, kAnyNumber, kUnstressed},              // e
    {70, kd::fw_ela, 3, kSubjectPronoun, kSingular, kUnstressed},                    // ela
    {71, kd::fw_elas, 4, kSubjectPronoun, kPlural, kUnstressed},                     // elas
    {72, kd::fw_ele, 3, kSubjectPronoun, kSingular, kUnstressed},                    // ele
    {73, kd::fw_eles, 4, kSubjectPronoun, kPlural, kUnstressed},                     // eles
    {75, kd::fw_enquanto, 6, kRelative, kAnyNumber, kUnstressed},                    // enquanto
    {76, kd::fw_essa, 3, kDemonstrative, kSingular, kUnstressed},                    // essa
    {77, kd::fw_essas, 4, kDemonstrative, kPlural, kUnstressed},                     // essas
    {78, kd::fw_tal, 3, kDemonstrative, kSingular, kUnstressed},                     // tal
    {79, kd::fw_esse, 3, kUndecided, kSingular, kUnstressed},                        // esse
    {80, kd::fw_esses, 4, kDemonstrative, kPlural, kUnstressed},                     // esses
    {81, kd::fw_esta, 4, kDemonstrative, kSingular, kUnstressed},                    // esta
    {82, kd::fw_estas, 5, kUndecidedDemonstrative, kPlural, kUnstressed},            // estas
    {84, kd::fw_este, 4, kUndecided, kSingular, kUnstressed},                        // este
    {85, kd::fw_estes, 5, kDemonstrative, kPlural, kUnstressed},                     // estes
    {86, kd::fw_eu, 2, kSubjectPronoun, kSingular, kUnstressed},                     // eu
    {87, kd::fw_era, 3, kSer, kSingular, kUnstressed},                               // era
    {88, kd::fw_isso, 3, kDemonstrativePronoun, kSingular, kStressed},               // isso
    {89, kd::fw_isto, 4, kDemonstrativePronoun, kSingular, kStressed},               // isto
    {90, kd::fw_ja, 2, kAdverb, kAnyNumber, kUnstressed},                            // já ja
    {91, kd::fw_la, 2, kAdverb, kAnyNumber, kWeak},                                  // lá
    {92, kd::fw_ai, 2, kAdverb, kAnyNumber, kWeak},                                  // aí
    {93, kd::fw_lhe, 2, kObjectPronoun, kSingular, kUnstressed},                     // lhe
    {94, kd::fw_lhes, 3, kObjectPronoun, kPlural, kUnstressed},                      // lhes
    {95, kd::fw_la, 2, kObjectPronoun, kSingular, kUnstressed},                      // la
    {96, kd::fw_las, 3, kObjectPronoun, kPlural, kUnstressed},                       // las
    {97, kd::fw_lo, 2, kObjectPronoun, kSingular, kUnstressed},                      // lo
    {98, kd::fw_los, 3, kObjectPronoun, kPlural, kUnstressed},                       // los
    {99, kd::fw_mais, 4, kComparative, kAnyNumber, kStressed},                       // mais
    {100, kd::fw_mas, 3, kCoordinator, kAnyNumber, kUnstressed},                     // mas
    {101, kd::fw_me, 2, kObjectPronoun, kSingular, kUnstressed},                     // me
    {102, kd::fw_mim, 2, kObjectPronoun, kSingular, kStressed},                      // mim
    {103, kd::fw_menos, 5, kComparative, kAnyNumber, kStressed},                     // menos
    {104, kd::fw_nada, 4, kNegation, kAnyNumber, kWeak},                             // nada
    {106, kd::fw_na, 2, kPrepositionArticle, kSingular, kUnstressed},                // na
    {107, kd::fw_naquela, 6, kPrepositionDistal, kSingular, kWeak},                  // naquela
    {108, kd::fw_naquelas, 7, kPrepositionDistal, kPlural, kWeak},                   // naquelas
    {109, kd::fw_naquele, 6, kPrepositionDistal, kSingular, kWeak},                  // naquele
    {110, kd::fw_naqueles, 7, kPrepositionDistal, kPlural, kWeak},                   // naqueles
    {111, kd::fw_naquilo, 6, kPrepositionPronoun, kSingular, kStressed},             // naquilo
    {112, kd::fw_nas, 3, kPrepositionArticle, kPlural, kUnstressed},                 // nas
    {113, kd::fw_nela, 4, kPrepositionPersonal, kSingular, kWeak},                   // nela
    {114, kd::fw_nelas, 5, kPrepositionPersonal, kPlural, kWeak},                    // nelas
    {115, kd::fw_nele, 4, kPrepositionPersonal, kSingular, kWeak},                   // nele
    {116, kd::fw_neles, 5, kPrepositionPersonal, kPlural, kWeak},                    // neles
    {118, kd::fw_nenhum, 4, kDegreeQuantifier, kSingular, kWeak},                    // nenhum
    {119, kd::fw_nenhuma, 6, kDegreeQuantifier, kSingular, kWeak},                   // nenhuma
    {120, kd::fw_nenhuns, 5, kDegreeQuantifier, kPlural, kWeak},                     // nenhuns
    {121, kd::fw_nenhumas, 7, kDegreeQuantifier, kPlural, kWeak},                    // nenhumas
    {122, kd::fw_nessa, 4, kPrepositionDemonstrative, kSingular, kUnstressed},       // nessa
    {123, kd::fw_nessas, 5, kPrepositionDemonstrative, kPlural, kUnstressed},        // nessas
    {124, kd::fw_nesse, 4, kPrepositionDemonstrative, kSingular, kUnstressed},       // nesse
    {125, kd::fw_nesses, 5, kPrepositionDemonstrative, kPlural, kUnstressed},        // nesses
    {126, kd::fw_nesta, 5, kPrepositionDemonstrative, kSingular, kUnstressed},       // nesta
    {127, kd::fw_nestas, 6, kPrepositionDemonstrative, kPlural, kUnstressed},        // nestas
    {128, kd::fw_neste, 5, kPrepositionDemonstrative, kSingular, kUnstressed},       // neste
    {129, kd::fw_nestes, 6, kPrepositionDemonstrative, kPlural, kUnstressed},        // nestes
    {130, kd::fw_nisso, 4, kPrepositionDemonstrativePronoun, kSingular, kStressed},  // nisso
    {131, kd::fw_nisto, 5, kPrepositionDemonstrativePronoun, kSingular, kStressed},  // nisto
    {132, kd::fw_no, 2, kPrepositionArticle, kSingular, kUnstressed},                // no
    {133, kd::fw_nos_tonic, 3, kSubjectPronoun, kPlural, kUnstressed},               // nós
    {134, kd::fw_nos, 3, kUndecided, kAnyNumber, kUnstressed},                       // nos
    {135, kd::fw_nunca, 4, kNegation, kAnyNumber, kStressed},                        // nunca
    {136, kp::u_acute_phone, 1, kArticle, kSingular, kUnstressed},                   // o
    {137, kd::fw_quem, 3, kRelativeInterrogative, kAnyNumber, kUnstressed},          // quem
    {138, kd::fw_as, 2, kArticle, kPlural, kUnstressed},                             // as
    {139, kd::fw_ou, 2, kCoordinatorOu, kAnyNumber, kUnstressed},                    // ou
    {140, kd::fw_pois, 4, kCoordinator, kAnyNumber, kWeak},                          // pois
    {142, kd::fw_pra, 3, kPrepositionPara, kAnyNumber, kUnstressed},                 // pra
    {143, kd::fw_para, 4, kPrepositionPara, kAnyNumber, kUnstressed},                // para
    {144, kd::fw_pela, 4, kWordPelo, kAnyNumber, kUnstressed},                       // pela
    {145, kd::fw_pelas, 5, kWordPelo, kAnyNumber, kUnstressed},                      // pelas
    {146, kd::fw_pelo, 4, kWordPelo, kAnyNumber, kUnstressed},                       // pelo
    {147, kd::fw_pelos, 5, kWordPelo, kAnyNumber, kUnstressed},                      // pelos
    {148, kd::fw_por, 3, kUndecided, kAnyNumber, kUnstressed},                       // por
    {149, kd::fw_porque, 5, kSubordinator, kAnyNumber, kUnstressed},                 // porque
    {150, kd::fw_proprios, 8, kNounAdjective, kPlural, kStressed},                   // próprios proprios
    {151, kd::fw_quais, 5, kInterrogative, kPlural, kUnstressed},                    // quais
    {152, kd::fw_qual, 4, kInterrogative, kSingular, kUnstressed},                   // qual
    {153, kd::fw_quando, 5, kRelativeInterrogative, kAnyNumber, kUnstressed},        // quando
    {154, kd::fw_quantas, 6, kInterrogative, kPlural, kUnstressed},                  // quantas
    {155, kd::fw_quantos, 6, kInterrogative, kPlural, kUnstressed},                  // quantos
    {156, kd::fw_quanta, 5, kInterrogative, kSingular, kUnstressed},                 // quanta
    {157, kd::fw_quanto, 5, kInterrogative, kSingular, kUnstressed},                 // quanto
    {158, kd::fw_que, 2, kRelativeInterrogative, kAnyNumber, kUnstressed},           // que
    {159, kd::fw_que_tonic, 2, kRelativeInterrogative, kAnyNumber, kUnstressed},     // quê
    {160, kd::fw_sao, 3, kUndecided, kAnyNumber, kUnstressed},                       // são sao
    {161, kd::fw_se, 2, kUndecided, kAnyNumber, kUnstressed},                        // se
    {162, kp::final_em_phones, 2, kPreposition, kAnyNumber, kUnstressed},            // em
    {163, kd::fw_se, 2, kObjectPronoun, kSingular, kUnstressed},                     // si
    {164, kd::fw_demais, 6, kNounAdjective, kAnyNumber, kStressed},                  // demais
    {165, kd::fw_so, 2, kAdverbSo, kAnyNumber, kUnstressed},                         // só so
    {166, kd::fw_sem, 3, kPreposition, kAnyNumber, kWeak},                           // sem
    {167, kd::fw_sobre, 5, kUndecided, kAnyNumber, kWeak},                           // sobre
    {168, kd::fw_ti, 2, kObjectPronoun, kSingular, kUnstressed},                     // te
    {169, kd::fw_toda, 4, kTodo, kSingular, kStressed},                              // toda
    {170, kd::fw_todas, 5, kTodo, kPlural, kStressed},                               // todas
    {171, kd::fw_todo, 4, kTodo, kSingular, kStressed},                              // todo
    {172, kd::fw_todos, 5, kTodo, kPlural, kStressed},                               // todos
    {173, kd::fw_tu, 2, kSubjectPronoun, kSingular, kUnstressed},                    // tu
    {174, kd::fw_tudo, 4, kTudo, kSingular, kStressed},                              // tudo
    {175, kp::nasal_u_phone, 1, kUndecided, kSingular, kUnstressed},                 // um
    {177, kd::fw_umas, 4, kIndefinite, kPlural, kUnstressed},                        // umas
    {178, kd::fw_uns, 2, kIndefinite, kPlural, kUnstressed},                         // uns
    {179, kd::fw_voce, 4, kSubjectPronoun, kSingular, kUnstressed},                  // você voce
    {180, kd::fw_vos, 3, kObjectPronoun, kPlural, kUnstressed},                      // vos
    {181, kd::fw_vos_tonic, 3, kSubjectPronoun, kPlural, kUnstressed},               // vós
    {182, kd::fw_voces, 5, kSubjectPronoun, kPlural, kUnstressed},                   // vocês voces
    {183, kd::fw_uma, 3, kUndecided, kSingular, kUnstressed},                        // uma
    {184, kd::fw_nao, 3, kNegation, kAnyNumber, kWeak},                              // não nao
    {185, kd::fw_nem, 3, kNegation, kAnyNumber, kWeak},                              // nem
    {186, kd::fw_colher, 5, kUndecided, kAnyNumber, kWeak},                          // colher
    {187, kd::fw_colheres, 7, kUndecided, kAnyNumber, kWeak},                        // colheres
    {188, kd::fw_as, 2, kPrepositionArticle, kPlural, kUnstressed},                  // às
};

constexpr Label kLastAction = 188;

consteval std::array<const FunctionWord*, kLastAction + 1> words_by_action() {
    std::array<const FunctionWord*, kLastAction + 1> table{};
    Label last = 0;
    for (const FunctionWord& w : kFunctionWords) {
        if (w.action <= last || w.action > kLastAction) throw "the words go by action, once each";
        table[static_cast<std::size_t>(w.action)] = &w;
        last = w.action;
    }
    return table;
}
constexpr std::array<const FunctionWord*, kLastAction + 1> kWordsByAction = words_by_action();

// The word of the action at `step`, or null.
constexpr const FunctionWord* word_at(Label step) {
    return step >= 1 && step <= kLastAction ? kWordsByAction[static_cast<std::size_t>(step)] : nullptr;
}

// por_gramm_cat_dict: the places around the word, the entry token the
// action fills, whether the word takes a root morph, and the morph.
constexpr auto kLexiconFrame = frame(kPointer, kPointer, token_of(Stream::word), kShort, token_of(Stream::morph));
constexpr Local kFirst = kLexiconFrame[0];     // parameter 1: before the word
constexpr Local kLast = kLexiconFrame[1];      // parameter 2: after it
constexpr Local kEntry = kLexiconFrame[2];     // the fields the action gives
constexpr Local kRootFlag = kLexiconFrame[3];  // true_value: the word is one root morph
constexpr Local kMorph = kLexiconFrame[4];

// A class field of the entry := value; the entry holds the field's first
// value already, which needs no assignment.
void give(RuleBody& b, std::uint8_t field_number, std::uint8_t value) {
    if (value == 0) return;
    b.npush_s(value);
    b.npop(field(kEntry, field_number));
}

// The action: the phones take the place of any between the word's edges,
// and the entry gets the word's classes and stress level. False when the
// phones cannot be put in.
bool act(RuleBody& b, const FunctionWord& w) {
    if (w.length == 0) {
        b.copyvar(kRootFlag, gm::false_value);
    } else {
        b.lpta_rpta_loadp(kFirst, kLast);
        if (b.insert_2pt_s(Stream::phone, w.length, w.phones, 0) != 0) return false;
    }
    give(b, kCategory, w.classes.category);
    give(b, kCat2, w.classes.cat2);
    give(b, kSubcat, w.classes.subcat);
    give(b, kNumber, w.number);
    if (w.stress == kWeak) b.copyvar(field(kEntry, kStressLevel), global::stress_0);
    if (w.stress == kStressed) b.copyvar(field(kEntry, kStressLevel), global::stress_1);
    return true;
}

// Does an annotation fix the word's stress (str, acc or str_acc)?
bool stress_annotated(RuleBody& b) {
    if (!scan_right_from(b, Stream::word, kFirst)) return false;
    return (unit_has(b, Stream::word, kAnnot, value_of(Stream::word, "annot", "str")) ||
            unit_has(b, Stream::word, kAnnot, value_of(Stream::word, "annot", "acc")) ||
            unit_has(b, Stream::word, kAnnot, value_of(Stream::word, "annot", "str_acc"))) &&
           passes(b);
}

// Field k of the entry goes to the word.
void write_field(RuleBody& b, std::uint8_t k) {
    b.lpta_rpta_loadp(kFirst, kLast);
    b.mark_v(Stream::word, k, field(kEntry, k), 0);
}

std::int32_t por_gramm_cat_dict_steps(RuleBody& b) {
    constexpr Label kLookup = 200;
    constexpr Label kFields = 201;
    constexpr Label kRootMorph = 202;
    constexpr Label kNotFound = 203;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.token_local(kEntry);
    b.numeric_local(kRootFlag);
    b.token_local(kMorph);
    b.no_fence();
    for (Label step = kLookup;;) {
        // The actions. When the phones cannot be put in, the lookup's test
        // fails the procedure; no word field has been written.
        if (const FunctionWord* w = word_at(step)) {
            step = act(b, *w) ? kFields : b.backtrack();
            continue;
        }
        switch (step) {
            case kLookup:  // The word's letters as a key; a word with an entry
                           // is one root morph and unstressed unless its
                           // action says otherwise.
                b.starttest(kNotFound);
                b.lpta_rpta_loadp(kFirst, kLast);
                if (b.actd_lookup(kLexicon) != 0) return b.fail();
                b.copyvar(kRootFlag, gm::true_value);
                b.copyvar(field(kEntry, kStressLevel), global::stress_minus_1);
                step = action_dictionary::dispatch(b);
                break;
            case kFields:  // A word whose stress an annotation fixes, or a word
                           // before a hyphen, keeps its stress level; a quoted
                           // word keeps it and takes the template's classes.
                           // Every other word takes the entry's level. The
                           // four class fields are always written.
                if (!stress_annotated(b) && b.call<"followed_by_hyphen">(kFirst, kLast) != 0) {
                    if (b.call<"in_quotes">(kFirst, kLast) == 0) {
                        b.copyvar(kEntry, gm::word_template);
                    } else {
                        write_field(b, kStressLevel);
                    }
                }
                write_field(b, kCategory);
                write_field(b, kCat2);
                write_field(b, kSubcat);
                write_field(b, kNumber);
                step = kRootMorph;
                break;
            case kRootMorph:  // The word is one root morph, when the action gave
                              // its phones; a morph that cannot be put in is
                              // left out, and nothing is to undo.
                if (same_value(b, kRootFlag, gm::true_value)) {
                    b.lpta_rpta_loadp(kFirst, kLast);
                    b.settvar_s(kMorph, kRoot);
                    b.insert_2ptv(Stream::morph, kMorph, 0);
                }
                return b.succeed();
            default:  // Step kNotFound: the phones could not be put in.
                return b.fail_at(step, kNotFound);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_gramm_cat_dict", kLexiconFrame), &por_gramm_cat_dict_steps>)

}  // namespace lorvana
