// Rule module f61_24, the word dictionary: por_words gives whole words
// their phones, for the few that the letter rules would get wrong (a u
// they drop after q or g, a glide where a Brazilian says two vowels, an
// open or closed e, loanwords). The letters are looked up in the word
// dictionary (action dictionary 6, rules/data/words.actd); the action puts
// the word's phones and one root morph over the letters and records that
// the word's phones came from a dictionary, so that letter to sound leaves
// it alone. A word the user's root dictionary knows takes the user's
// reading instead, and nothing is put here.
#include <cstdint>

#include "rules/procedures/dictionaries/action_dictionary.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace km = constant::morphology;
namespace gm = global::morphology;
using action_dictionary::by_action;
using action_dictionary::put_between;

constexpr std::int16_t kWords = 6;  // the action dictionary
constexpr Label kLastAction = 23;

// The phones of each word, by the label of its action; the key follows.
// judgement: por_words a word the lengths of no action fit has none of its own: ruim (4 letters, 3 phones), raiz (4, 4; juiz has 12), conhece (7, 6; aguenta has 16), apoie and apoia (5, 5; 7 has 5, 4) take the added actions 19 to 23
// judgement: por_words cuidado keeps the oral glide y of its falling diphthong, not the nasal Y of muito
// judgement: por_words frequência ends in s y a, one syllable: the stress rules stress a dictionary's phones by their ending, and s i a would put it on ci
using WordPhones = action_dictionary::ActionText;
constexpr WordPhones kWordPhones[] = {
    {4, km::word_janela, 6},       // janela
    {5, km::word_ruins, 4},        // ruins
    {6, km::word_mouse, 5},        // mouse
    {8, km::word_selfie, 5},       // selfie
    {9, km::word_muito, 5},        // muito
    {10, km::word_prazer, 6},      // prazer
    {11, km::word_cuidado, 7},     // cuidado
    {12, km::word_juiz, 4},        // juiz
    {13, km::word_linguica, 7},    // linguiça
    {14, km::word_frequencia, 9},  // frequência
    {15, km::word_esquizoide, 9},  // esquizoide
    {16, km::word_aguenta, 6},     // aguenta
    {18, km::word_lazer, 5},       // lazer
    {19, km::word_ruim, 3},        // ruim
    {20, km::word_raiz, 4},        // raiz
    {21, km::word_conhece, 6},     // conhece
    {22, km::word_apoie, 5},       // apoie
    {23, km::word_apoia, 5},       // apoia
};

// Action 1 marks its word's stress itself, a step of the loop.
constexpr Label kMarkedStress[] = {1};
constexpr action_dictionary::TextsByAction<kLastAction> kPhonesByAction =
    by_action<kLastAction>(kWordPhones, kMarkedStress);

constexpr auto kWordsFrame = frame(kPointer, kPointer);
constexpr Local kStart = kWordsFrame[0];  // parameter 1
constexpr Local kEnd = kWordsFrame[1];    // parameter 2

std::int32_t por_words_steps(RuleBody& b) {
    constexpr Label kLookup = 30;
    constexpr Label kUserReading = 31;
    constexpr Label kDispatch = 32;
    constexpr Label kRootMorph = 33;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.no_fence();
    for (Label step = kLookup;;) {
        // A word of one text: its phones replace whatever phones the
        // letters had. When they cannot, the dispatch is tried once more,
        // then the procedure fails.
        if (action_dictionary::put_fixed_text(b, kPhonesByAction, step, Stream::phone, kStart, kEnd, kRootMorph)) {
            continue;
        }
        switch (step) {
            case kLookup:  // The whole word's entry; without one nothing is done,
                           // and the user's dictionary is not asked.
                if (!action_dictionary::look_up(b, kStart, kEnd, kWords, kDispatch)) return b.fail();
                step = kUserReading;
                break;
            case kUserReading:  // A word the user's root dictionary knows is
                                // read as the user wants.
                if (b.call<"user_rootdict">(kStart, kEnd) == 0) return b.succeed();
                step = kDispatch;
                break;
            case kDispatch:
                step = action_dictionary::dispatch(b);
                break;
            case 1:  // hora: the letters' phones go, the stress mark stands
                     // where the word's phones begin, and the stressed open
                     // o follows it.
                if (!put_between(b, Stream::phone, kStart, kEnd, km::no_phones, 0)) {
                    step = b.backtrack();
                    break;
                }
                b.lpta_storep(gm::dict_stress_ptr);
                step = b.insert_2pt_s(Stream::phone, 3, km::word_hora, 0) == 0 ? kRootMorph : b.backtrack();
                break;
            case kRootMorph:  // One root morph over the word, whose phones came
                              // from the dictionary.
                if (!put_between(b, Stream::morph, kStart, kEnd, constant::annotations::root_morph, 1)) {
                    step = b.backtrack();
                    break;
                }
                b.assign(gm::phones_from_dict, 1);
                return b.succeed();
            default:  // Nothing left to try: the phones or the morph could not be put.
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_words", kWordsFrame), &por_words_steps>)

}  // namespace lorvana
