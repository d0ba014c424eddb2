// Rule module f61_28, step 2 of the nucleus sequence: adjust_for_glides
// adds time to a nucleus that a glide closes or whose vowel is nasal, which
// is heard longer than a plain vowel. Two chains, one amount each at most:
// the nasal vowels and the glide after the vowel, then glides in three
// places (the phrase's last syllable, after the word's stress, before it).
// Plain additions, with no floor and no ceiling.
#include <cstdint>

#include "rules/procedures/durations/nucleus_steps.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using nucleus_steps::scan_first_of_nucleus;
using scan_steps::boundary_at_scan;

namespace g = global::durations;

constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kConsonant = value_of(Stream::phone, "class", "con");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");
constexpr std::uint8_t kNasality = field_of(Stream::phone, "nasality");
constexpr std::uint8_t kNasalized = value_of(Stream::phone, "nasality", "nasalized");

// nuc_dur + Ms milliseconds.
template <std::int32_t Ms>
void add_ms(RuleBody& b) {
    b.move_f(g::nuc_dur, fixed_point::to_cell(std::int64_t{b.read_fixed(g::nuc_dur)} + Ms * fixed_point::kFixedOne));
}

// A glide other than the nasal closure M, and the scan past it.
bool glide_not_m_passes(RuleBody& b) { return has(b, kManner, kGlide) && !named(b, phone("M")) && passes(b); }

// Chain 1 at labels 1 to 4: a nasal diphthong most, e~ stressed a little
// less (bem, também), an oral one less, a stressed nasal vowel alone
// least; chain 2 at 10 to 12.
constexpr Label kChain2 = 10;
constexpr Label kAfterStressEdge = 13;
constexpr Label kAfterStressConsonant = 14;
constexpr Label kDone = 15;
constexpr ListRule kChain1Rules[] = {
    // G1
    {[](RuleBody& b) {
         return b.read(g::weak_syll) == 0 && scan_first_of_nucleus(b) && named(b, phone("e~")) && passes(b);
     },
     &add_ms<50>},
    // G2
    {[](RuleBody& b) {
         return scan_first_of_nucleus(b) && has_and_passes(b, kNasality, kNasalized) && glide_not_m_passes(b);
     },
     &add_ms<60>},
    // G3
    {[](RuleBody& b) { return scan_first_of_nucleus(b) && has_and_passes(b, kClass, kVowel) && glide_not_m_passes(b); },
     &add_ms<40>},
    // G4
    {[](RuleBody& b) {
         return b.read(g::weak_syll) == 0 && scan_first_of_nucleus(b) && has_and_passes(b, kNasality, kNasalized);
     },
     &add_ms<20>},
};
constexpr RuleList kChain1List = rule_list(1, kChain1Rules, kChain2);

// Chain 2: any glide in the phrase's last syllable (P1); after the stress
// an unstressed oral vowel and w at the word's end, or with one consonant
// before it (P2, its edge at 13 and 14); before the stress e and w before
// a consonant (P3).
constexpr ListRule kChain2Rules[] = {
    // P1
    {[](RuleBody& b) {
         return b.read(g::phrase_final_syll) == b.read(global::syll_pos_1) && scan_first_of_nucleus(b) &&
                has_and_passes(b, kClass, kVowel) && has_and_passes(b, kManner, kGlide);
     },
     &add_ms<30>},
    // P2, up to the w.
    {[](RuleBody& b) {
         return b.read(g::stress_position) > b.read(global::inton_pos_2) && scan_first_of_nucleus(b) &&
                has(b, kClass, kVowel) && stress_is(b, 0) && !has(b, kNasality, kNasalized) && passes(b) &&
                named(b, phone("w")) && passes(b);
     },
     nullptr, kAfterStressEdge},
    // P3
    {[](RuleBody& b) {
         return b.read(g::stress_position) < b.read(global::inton_pos_2) && scan_first_of_nucleus(b) &&
                named(b, phone("e")) && stress_is(b, 0) && passes(b) && named(b, phone("w")) && passes(b) &&
                has_and_passes(b, kClass, kConsonant);
     },
     &add_ms<30>},
};
constexpr RuleList kChain2List = rule_list(kChain2, kChain2Rules, kDone);

std::int32_t adjust_for_glides_steps(RuleBody& b) {
    // judgement: adjust_for_glides weak_syll is read as the driver sets it: 1 only when the
    // syllable's stress is 0.
    b.no_fence();
    b.fence(1, constant::durations::string_l);
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kChain1List, kChain2List)) continue;
        switch (step) {
            case kAfterStressEdge:  // P2: the word's end right after the w, ...
                b.bspush_ca_scan(kAfterStressConsonant);
                if (!boundary_at_scan(b, constant::durations::edge_streams)) {
                    step = b.backtrack();
                    break;
                }
                add_ms<30>(b);
                return b.succeed();
            case kAfterStressConsonant:  // ... or after one consonant more.
                if (!has_and_passes(b, kClass, kConsonant) ||
                    !boundary_at_scan(b, constant::durations::edge_streams)) {
                    step = b.backtrack();
                    break;
                }
                add_ms<30>(b);
                return b.succeed();
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("adjust_for_glides", kNoLocals), &adjust_for_glides_steps>)

}  // namespace lorvana
