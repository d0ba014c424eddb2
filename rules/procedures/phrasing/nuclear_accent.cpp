// The nuclear accent of a phrase: searched from the phrase's last word
// leftward, the nearest word with the strongest claim. A word already at
// the nuclear level or above keeps its level; an accented word, then an
// unaccented one, then any word not fixed by a stress annotation is
// raised to it. A phrase with no such word has no nucleus: its nuclear
// tone becomes none.
#include <cstdint>

#include "rules/procedures/phrasing/word_stress_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phrasing;
using scan_steps::keep_scan_place;
using scan_steps::passes;
using scan_steps::scan_left_from;
namespace gp = global::phrasing;

constexpr std::uint8_t kNucTone = field_of(Stream::inton_phr, "nuc_tone");
constexpr std::uint8_t kNoTone = value_of(Stream::inton_phr, "nuc_tone", "none");

// The phrase's edges, the nuclear word's edges (in-out), and the edges of
// the word the search stands at.
constexpr auto kMarkNuclearAccentFrame = frame(kPointer, kPointer, kPointer, kPointer, kPointer, kPointer);
constexpr Local kStart = kMarkNuclearAccentFrame[0];         // parameter 1
constexpr Local kEnd = kMarkNuclearAccentFrame[1];           // parameter 2
constexpr Local kNuclearStart = kMarkNuclearAccentFrame[2];  // parameter 3 (in-out)
constexpr Local kNuclearEnd = kMarkNuclearAccentFrame[3];    // parameter 4 (in-out)
constexpr Local kWordStart = kMarkNuclearAccentFrame[4];
constexpr Local kWordEnd = kMarkNuclearAccentFrame[5];

// The four claims, strongest first.
bool claims(RuleBody& b, int search) {
    switch (search) {
        case 0:  // already nuclear or stronger
            return level_at_least(b, gp::nuclear_stress_level);
        case 1:  // accented
            return level_above(b, gp::unaccented_stress_level);
        case 2:  // not destressed, and free to take the accent
            return level_at_least(b, gp::unaccented_stress_level) && !stress_fixed(b);
        default:  // any word free to take it
            return !stress_fixed(b);
    }
}

constexpr int kSearches = 4;
// Labels: search k starts at kSearch + k, tries a word at kTry + k, steps
// over it at kStepOver + k, and has found its word at kFound + k.
constexpr Label kSearch = 10;
constexpr Label kTry = 20;
constexpr Label kStepOver = 30;
constexpr Label kFound = 40;
constexpr Label kNone = 50;

std::int32_t mark_nuclear_accent_steps(RuleBody& b) {
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kNuclearStart, 3);
    b.bind(kNuclearEnd, 4);
    b.pointer_local(kWordStart);
    b.pointer_local(kWordEnd);
    stress_fence(b);
    // judgement: mark_nuclear_accent the advanc over the sync between two
    // words is left out: the word scan's own step and field tests cross
    // such gaps, and a failed advanc where there is none would end nothing.
    for (Label step = kSearch;;) {
        const int search = step % 10;
        if (search < kSearches && step >= kSearch && step < kNone) {
            switch (step - search) {
                case kSearch:  // A leftward scan from the end of the search.
                    b.starttest(search + 1 < kSearches ? kSearch + search + 1 : kNone);
                    step = scan_left_from(b, Stream::word, kNuclearEnd) ? kTry + search : b.backtrack();
                    continue;
                case kTry:  // Does the word before the scan have the claim?
                            // If not, go on from here with the word before it.
                    b.bspush_ca_scan(kStepOver + search);
                    keep_scan_place(b, kTry + search, kWordEnd);
                    if (claims(b, search) && passes(b)) {
                        keep_scan_place(b, kTry + search, kWordStart);
                        step = kFound + search;
                    } else {
                        step = b.backtrack();
                    }
                    continue;
                case kStepOver:
                    step = passes(b) ? kTry + search : b.backtrack();
                    continue;
                case kFound:  // The nucleus; a word below the nuclear level
                              // is raised to it.
                    if (search > 0) {
                        b.lpta_rpta_loadp(kWordStart, kWordEnd);
                        if (b.mark_v(Stream::word, kStressLevel, gp::nuclear_stress_level, 0) != 0) {
                            step = b.backtrack();
                            continue;
                        }
                    }
                    b.copyvar(kNuclearStart, kWordStart);
                    b.copyvar(kNuclearEnd, kWordEnd);
                    b.write_back(kNuclearStart, 3);
                    b.write_back(kNuclearEnd, 4);
                    return b.succeed();
                default:
                    break;
            }
        }
        if (step == kNone) {  // No word can carry the nucleus.
            b.lpta_rpta_loadp(kStart, kEnd);
            b.mark_s(Stream::inton_phr, kNucTone, kNoTone, 0);
            return b.succeed();
        }
        return b.fail_at(step);
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("mark_nuclear_accent", kMarkNuclearAccentFrame), &mark_nuclear_accent_steps>)

}  // namespace lorvana
