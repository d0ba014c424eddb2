// Rule module f61_33, morph breaking: break_into_morphs is the first step
// of a word's phonology. In a fixed order it lets a dictionary give the
// word its phones (the whole word, its root, or the root left once its
// suffixes are off) and marks the word's stem on the morph stream, so that
// letter to sound converts only the stem and the stress rules know its
// suffixes. It hands the stem's end back. The word's scans stay inside the
// word.
#include <cstdint>

#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace gm = global::morphology;

constexpr std::uint8_t kMorphName = field_of(Stream::morph, "name");
constexpr std::uint8_t kRootMorph = value_of(Stream::morph, "name", "root");

// The word's start, a place handed back as it came, where the stem ends
// (handed back), and the word's end.
constexpr auto kBreakFrame = frame(kPointer, kPointer, kPointer, kPointer);
constexpr Local kStart = kBreakFrame[0];    // parameter 1
constexpr Local kSecond = kBreakFrame[1];   // parameter 2, in-out
constexpr Local kStemEnd = kBreakFrame[2];  // parameter 3, in-out
constexpr Local kEnd = kBreakFrame[3];      // parameter 4

std::int32_t done(RuleBody& b) {
    b.write_back(kSecond, 2);
    b.write_back(kStemEnd, 3);
    return b.succeed();
}

std::int32_t break_into_morphs_steps(RuleBody& b) {
    constexpr Label kNoRootMorph = 4;
    constexpr Label kNoStrippedRoot = 9;
    b.bind(kStart, 1);
    b.bind(kSecond, 2);
    b.bind(kStemEnd, 3);
    b.bind(kEnd, 4);
    // judgement: break_into_morphs its fence of count 1 is the word: the scan for a root morph stays in the word
    // judgement: break_into_morphs the one-unit morph over a stem no dictionary knows is root
    b.no_fence();
    b.fence(1, constant::driver::word_boundary_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The stem runs to the word's end; phonetic input is
                     // left as it came.
                b.copyvar(kStemEnd, kEnd);
                if (b.test_var_eq(gm::word_is_spr, 1) == 0) return done(b);
                step = 3;
                break;
            case 3:  // A word that already has its root morph (a function
                     // word of the category dictionary) has its phones.
                b.starttest(kNoRootMorph);
                b.lpta_loadp(kStart);
                if (b.setscan_r(Stream::morph) != 0 || b.testFldeq(Stream::morph, kMorphName, kRootMorph) != 0 ||
                    b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.copyvar(gm::phones_from_dict, gm::true_value);
                return done(b);
            case kNoRootMorph:  // The whole word in the word dictionary, else
                                // as a root.
                if (b.call<"por_words">(kStart, kEnd) == 0) return done(b);
                if (b.call<"roots_dict_lookup">(kStart, kEnd, kEnd) == 0) return done(b);
                step = 6;
                break;
            case 6:  // The suffixes off; what is left may be a known root.
                b.call<"strip_suffix">(kStart, kStemEnd, kEnd);
                b.starttest(kNoStrippedRoot);
                if (b.test_var_eq(gm::suffix_count, 0) == 0) {
                    step = b.backtrack();
                    break;
                }
                if (b.call<"roots_dict_lookup">(kStart, kStemEnd, kEnd) == 0) return done(b);
                step = b.backtrack();
                break;
            case kNoStrippedRoot:  // A stem no dictionary knows is a root of its own.
                b.lpta_rpta_loadp(kStart, kStemEnd);
                if (b.insert_2pt_s(Stream::morph, 1, constant::annotations::root_morph, 0) != 0) return b.fail();
                return done(b);
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("break_into_morphs", kBreakFrame), &break_into_morphs_steps>)

}  // namespace lorvana
