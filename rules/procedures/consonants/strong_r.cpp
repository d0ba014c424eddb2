// Rule module f61_26: the strong r ("rato", "carro") and the tilt of both
// r sounds. The strong r is a velar or uvular fricative here: it gets
// segment values for the generic writers (formants by its neighbours,
// frication amplitudes, a weak voicing and a wide B4) and writes only its
// tilt. The tilt follows the F4 start target: the higher it lies, the
// steeper the tilt.
#include <cstdint>

#include "rules/procedures/consonants/consonant_steps.h"
#include "rules/procedures/shared/phone_targets.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

namespace g = global::intonation;
namespace c = constant::consonants;
using namespace phone_tests;
using consonant_steps::front;
using phone_targets::phone_after;
using phone_targets::phone_before;
using phone_tests::takes_value;

constexpr std::uint8_t kVoicing = field_of(Stream::phone, "voicing");

bool voiced(RuleBody& b) { return has_and_passes(b, kVoicing, value_of(Stream::phone, "voicing", "voic")); }

// The start of F2 and F3 at a phrase start, by the phone after; the first
// row that matches applies, and a phone none names gets 1500 and 2500.
struct OnsetRow {
    bool (*matches)(RuleBody&);
    std::int16_t f2;
    std::int16_t f3;
};
bool high_back_u(RuleBody& b) { return has(b, kName, phone("u")) || has(b, kName, phone("u~")) ? passes(b) : false; }
constexpr OnsetRow kOnsetRows[] = {
    {&front, 1750, 2450},
    {&takes_value<kName, phone("a")>, 1250, 2350},
    {&takes_value<kName, phone("a~")>, 1400, 2400},
    {&takes_value<kName, phone("c")>, 1000, 2400},
    {&takes_value<kName, phone("o")>, 900, 2500},
    {&takes_value<kName, phone("o~")>, 850, 2800},
    {&high_back_u, 1100, 2300},
};
constexpr Label kOnsetRowCount = static_cast<Label>(sizeof(kOnsetRows) / sizeof(kOnsetRows[0]));

// ---- por_ph_R() ------------------------------------------------------------------

std::int32_t por_ph_R_steps(RuleBody& b) {
    // Steps 11 .. 17 try the onset rows, 18 is the row of any other phone.
    constexpr Label kFirstRow = 11;
    constexpr Label kOtherRow = kFirstRow + kOnsetRowCount;
    constexpr Label kInside = 20;
    constexpr Label kInsideSet = 21;
    constexpr Label kAmpAtPhrase = 22;
    constexpr Label kAmpOther = 23;
    constexpr Label kA3Front = 24;
    b.fence(1, c::consonant_fence);
    for (Label step = 1;;) {
        if (step >= kFirstRow && step < kOtherRow) {
            const OnsetRow& row = kOnsetRows[step - kFirstRow];
            b.starttest(step + 1);
            if (!phone_after(b) || !row.matches(b)) {
                step = b.backtrack();
                continue;
            }
            b.move_i(g::seg_f2_start, row.f2);
            b.move_i(g::seg_f3_start, row.f3);
            step = 2;
            continue;
        }
        switch (step) {
            case 1:  // At the start of a phrase the r starts from fixed
                     // formants and has no end targets.
                b.starttest(kInside);
                if (!phone_before(b) || b.test_synch(kFirstRow, 1, c::phrase_sync) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_f1_start, 500);
                b.move_i(g::seg_f4_start, 3500);
                b.move_i(g::seg_f1_end, -2);
                b.move_i(g::seg_f2_end, -2);
                b.move_i(g::seg_f3_end, -2);
                b.move_i(g::seg_f4_end, -2);
                step = kFirstRow;
                break;
            case kOtherRow:
                b.move_i(g::seg_f2_start, 1500);
                b.move_i(g::seg_f3_start, 2500);
                step = 2;
                break;
            case kInside:  // Inside a phrase an obstruent before it keeps the
                           // formants as they are.
                b.starttest(kInsideSet);
                step = phone_before(b) && is_obstruent(b) && passes(b) ? 2 : b.backtrack();
                break;
            case kInsideSet:
                b.move_i(g::seg_f1_start, 300);
                b.move_i(g::seg_f1_end, 300);
                b.move_i(g::seg_f3_start, 2700);
                step = 2;
                break;

            case 2:  // The fixed values of its frication.
                b.move_i(g::seg_b4, 100);
                b.move_i(g::fric_a4f, 40);
                b.move_i(g::fric_a2f, 60);
                step = 3;
                break;

            case 3:  // Voiced after a voiced phone, weakest inside a phrase.
                b.starttest(kAmpAtPhrase);
                if (!phone_before(b) || !voiced(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_af, 60);
                b.move_i(g::seg_av, 30);
                step = 4;
                break;
            case kAmpAtPhrase:
                b.starttest(kAmpOther);
                if (!phone_before(b) || b.test_synch(4, 1, c::phrase_sync) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::seg_af, 50);
                b.move_i(g::seg_av, 10);
                step = 4;
                break;
            case kAmpOther:
                b.move_i(g::seg_af, 50);
                b.move_i(g::seg_av, 5);
                step = 4;
                break;

            case 4:  // A3F by a front vowel after it, less before E.
                b.starttest(kA3Front);
                if (!phone_after(b) || !has_and_passes(b, kName, phone("E"))) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::fric_a3f, 40);
                step = 5;
                break;
            case kA3Front:
                b.starttest(5);
                if (!phone_after(b) || !front(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_i(g::fric_a3f, 60);
                step = 5;
                break;
            case 5:
                b.call<"add_TL_to_trill">();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// ---- add_TL_to_trill() -------------------------------------------------------------

constexpr auto kTiltFrame = frame(kShort);
constexpr Local kTiltLevel = kTiltFrame[0];

std::int32_t add_TL_to_trill_steps(RuleBody& b) {
    b.numeric_local(kTiltLevel);
    b.fence(1, c::consonant_fence);
    // A high F4 start (or none) means a steep tilt.
    const std::int32_t f4 = b.read(g::seg_f4_start);
    const std::int32_t tilt = b.read(g::voice_tilt);
    if (f4 > 3400 || f4 == -1) {
        b.assign(kTiltLevel, tilt + 20);
    } else if (f4 > 3000) {
        b.assign(kTiltLevel, tilt + 10);
    } else {
        b.assign(kTiltLevel, tilt);
    }
    b.assign(g::seg_tl, b.read(kTiltLevel));
    b.call<"addStreamArraySsVal">(g::tl_track_code, g::seg_tl, g::seg_start_time, g::seg_end_time);
    b.move_i(g::seg_tl_flag, 1);
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_ph_R", kNoLocals), &por_ph_R_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("add_TL_to_trill", kTiltFrame), &add_TL_to_trill_steps>)

}  // namespace lorvana
