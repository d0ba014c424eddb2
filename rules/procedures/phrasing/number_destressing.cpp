// A run of number words is spoken as one group, stressed on its last
// number: the numbers before it lose the accent level (mil e quinhentos,
// três quatro cinco, duzentos e trinta e cinco keeps duzentos too), and a
// longer run is taken a piece at a time, the rule coming back at its
// third number.
#include <cstdint>
#include <string_view>

#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
using scan_steps::scan_right_from;
using scan_steps::unit_has;
namespace gp = global::phrasing;

constexpr std::uint8_t kSubcat = field_of(Stream::word, "subcat");

// The word's edges (the end in-out); the places after the words of the
// shape; where lowering starts and stops, and the end handed back; the
// walk's bound.
constexpr auto kDestressNumbersFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer, kPointer,
                                             kPointer, kPointer, kPointer, kPointer);
constexpr Local kWordStart = kDestressNumbersFrame[0];  // parameter 1
constexpr Local kWordEnd = kDestressNumbersFrame[1];    // parameter 2 (in-out)
constexpr Local kAfter[] = {kDestressNumbersFrame[2], kDestressNumbersFrame[3], kDestressNumbersFrame[4],
                            kDestressNumbersFrame[5], kDestressNumbersFrame[6]};
constexpr Local kFrom = kDestressNumbersFrame[7];
constexpr Local kTo = kDestressNumbersFrame[8];
constexpr Local kLast = kDestressNumbersFrame[9];
constexpr Local kBound = kDestressNumbersFrame[10];

// A shape: its words from the word on (N a number, E the conjunction e,
// P the preposition por), the word that may not follow it (0: any may),
// whether the word before may not be a number, and the places of the
// lowering: after word k of the shape, or -1 for the shape's start.
struct NumberShape {
    std::string_view words;
    char not_followed_by;
    bool not_after_number;
    int from;
    int to;
    int last;
};
constexpr NumberShape kShapes[] = {
    {"NPN", 0, false, -1, 1, 2},      // 1: cinco por cinco
    {"NENPN", 0, false, -1, 3, 4},    // 1
    {"NN", 'N', true, -1, 0, 1},      // 2: dois mil
    {"NNN", 'N', false, 0, 1, 2},     // 3: três quatro cinco
    {"NNNN", 'N', false, 0, 2, 3},    // 3
    {"NEN", 'E', false, -1, 1, 2},    // 4: mil e quinhentos
    {"NENEN", 'E', false, 1, 3, 4},   // 5: duzentos e trinta e cinco
    {"NNN", 0, false, 0, 1, 1},       // 6: a longer run, a piece at a time
    {"NENEN", 0, false, 1, 3, 3},     // 7
};

std::uint8_t subcat_of(char letter) {
    return letter == 'N'   ? value_of(Stream::word, "subcat", "num")
           : letter == 'E' ? value_of(Stream::word, "subcat", "e")
                           : value_of(Stream::word, "subcat", "por");
}

// Do the words from the word on have the shape? The places after them are
// kept. The loop runs over the shape's letters; each is one scan step.
bool matches(RuleBody& b, const NumberShape& shape) {
    if (shape.not_after_number &&
        (!scan_left_from(b, Stream::word, kWordStart) || unit_has(b, Stream::word, kSubcat, subcat_of('N')))) {
        return false;
    }
    if (!scan_right_from(b, Stream::word, kWordStart)) return false;
    for (std::size_t k = 0; k < shape.words.size(); ++k) {
        if (!unit_has(b, Stream::word, kSubcat, subcat_of(shape.words[k])) || !passes(b)) return false;
        keep_scan_place(b, 1, kAfter[k]);
    }
    return shape.not_followed_by == 0 || !unit_has(b, Stream::word, kSubcat, subcat_of(shape.not_followed_by));
}

void place_of(RuleBody& b, Local into, int word) { b.copyvar(into, word < 0 ? kWordStart : kAfter[word]); }

std::int32_t destress_numbers_steps(RuleBody& b) {
    constexpr Label kShape = 1;
    constexpr Label kWalkTest = 2;
    constexpr Label kWord = 3;
    constexpr Label kNext = 4;
    constexpr Label kDone = 5;
    b.bind(kWordStart, 1);
    b.bind(kWordEnd, 2);
    for (Local slot : kAfter) b.pointer_local(slot);
    for (Local slot : {kFrom, kTo, kLast, kBound}) b.pointer_local(slot);
    stress_fence(b);
    for (Label step = kShape;;) {
        switch (step) {
            case kShape: {  // An unaccented word is left to the next rule;
                            // the first shape that the run has decides.
                if (scan_right_from(b, Stream::word, kWordStart) && level_below(b, gp::accent_stress_level)) {
                    return b.fail();
                }
                const NumberShape* found = nullptr;
                for (const NumberShape& shape : kShapes) {
                    if (matches(b, shape)) {
                        found = &shape;
                        break;
                    }
                }
                if (found == nullptr) return b.fail();
                place_of(b, kFrom, found->from);
                place_of(b, kTo, found->to);
                place_of(b, kLast, found->last);
                start_word_walk(b, kDone, kFrom, kTo, kFrom, kBound);
                step = kWalkTest;
                break;
            }
            case kWalkTest:  // Each accented word up to the stop loses the
                             // accent level.
                step = b.forall_to_test(kFrom, kBound) != 0 ? b.backtrack() : kWord;
                break;
            case kWord:
                if (scan_right_from(b, Stream::word, kFrom) && level_is(b, gp::accent_stress_level)) {
                    b.call<"mark_word_stress">(kFrom, gp::zero_stress_level);
                }
                step = kNext;
                break;
            case kNext:
                step = b.forto_adv_upto_r(kDone, kWalkTest, kWord, Stream::word, kFrom, kBound) != 0 ? b.backtrack()
                                                                                                      : kDone;
                break;
            case kDone:  // The rule goes on after the span it handled.
                b.copyvar(kWordEnd, kLast);
                b.write_back(kWordEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("destress_numbers", kDestressNumbersFrame), &destress_numbers_steps>)

}  // namespace lorvana
