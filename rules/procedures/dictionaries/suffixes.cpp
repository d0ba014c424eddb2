// Rule module f61_23, the suffix dictionary: suffixes gives the suffixes
// that the suffix strippers take off a word (-mente, -zinho, -zinha) their
// phones and a suffix morph, and counts them for the word's stress rules.
// The letters are looked up in the suffix dictionary (action dictionary 2,
// rules/data/suffixes.actd).
#include <cstdint>

#include "rules/procedures/dictionaries/action_dictionary.h"
#include "rules/procedures/dictionaries/morph_units.h"
#include "rules/procedures/shared/cell_arithmetic.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace km = constant::morphology;
namespace gm = global::morphology;
using action_dictionary::by_action;

constexpr std::uint8_t kSuffixMorph = value_of(Stream::morph, "name", "suf");

constexpr std::int16_t kSuffixes = 2;  // the action dictionary
constexpr Label kLastAction = 3;

// The phones of each suffix, by the label of its action; the key follows.
// judgement: suffixes mente is said m e~ C i, its t already the affricate: the phone rules walk the stem alone, so t i would stay unaffricated
// judgement: suffixes zinho and zinha are said z i~ N u and z i~ N a
using SuffixPhones = action_dictionary::ActionText;
constexpr SuffixPhones kSuffixPhones[] = {
    {1, km::suffix_mente, 4},  // mente
    {2, km::suffix_zinho, 4},  // zinho
    {3, km::suffix_zinha, 4},  // zinha
};
constexpr action_dictionary::TextsByAction<kLastAction> kPhonesByAction = by_action<kLastAction>(kSuffixPhones);

// The suffix's letters (first to last), a place not used, and the suffix
// morph.
constexpr auto kSuffixesFrame = frame(kPointer, kPointer, kPointer, token_of(Stream::morph));
constexpr Local kFirst = kSuffixesFrame[0];   // parameter 1
constexpr Local kLast = kSuffixesFrame[1];    // parameter 2
constexpr Local kUnused = kSuffixesFrame[2];  // parameter 3
constexpr Local kMorph = kSuffixesFrame[3];

std::int32_t suffixes_steps(RuleBody& b) {
    constexpr Label kLookup = 10;
    constexpr Label kDispatch = 11;
    constexpr Label kSuffixMorphStep = 12;
    constexpr Label kNoEntry = 13;
    b.bind(kFirst, 1);
    b.bind(kLast, 2);
    b.bind(kUnused, 3);
    b.token_local(kMorph);
    b.no_fence();
    for (Label step = kLookup;;) {
        // The suffix's phones over its letters.
        if (action_dictionary::put_fixed_text(b, kPhonesByAction, step, Stream::phone, kFirst, kLast,
                                              kSuffixMorphStep)) {
            continue;
        }
        switch (step) {
            case kLookup:  // The suffix's entry; a failure from here on fails
                           // the procedure, and the counts stay as they were.
                step = action_dictionary::look_up_in_test(b, kFirst, kLast, kSuffixes, kNoEntry) ? kDispatch
                                                                                                 : b.backtrack();
                break;
            case kDispatch:
                step = action_dictionary::dispatch(b);
                break;
            case kSuffixMorphStep:  // One suffix morph over it, counted.
                if (!morph_units::put_morph(b, kMorph, kFirst, kLast, kSuffixMorph)) {
                    step = b.backtrack();
                    break;
                }
                cell_arithmetic::add_to(b, gm::suffix_count, 1);
                b.assign(gm::has_suffix, 1);
                return b.succeed();
            default:
                return b.fail_at(step, kNoEntry);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("suffixes", kSuffixesFrame), &suffixes_steps>)

}  // namespace lorvana
