// F0 points. A target is stated as an anchor, a time as a percentage of
// the span the anchor selects and a height as a percentage of the voice's
// range above the baseline; insert_f0 turns it into a point of the F0
// track in tenths of a hertz, with the phrase's declination by syllable,
// the voice's floor, and the points of a sentence kept in strictly rising
// time.
#include <cstdint>

#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace fixed_point;
using place_tests::different_places;
using place_tests::same_place;

constexpr std::uint8_t kPhoneClass = field_of(Stream::phone, "class");
constexpr std::uint8_t kVowel = value_of(Stream::phone, "class", "vow");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kNasal = value_of(Stream::phone, "manner_of_artic", "nas");

// ---- set_f0_range_ptrs(anchor, span_start, span_end, syllable_index) ---------

constexpr auto kRangePtrsFrame = frame(kPointer, kPointer, kPointer, kShort);

std::int32_t set_f0_range_ptrs_steps(RuleBody& b) {
    constexpr Local kAnchor = kRangePtrsFrame[0];     // parameter 1
    constexpr Local kSpanStart = kRangePtrsFrame[1];  // parameter 2 (out)
    constexpr Local kSpanEnd = kRangePtrsFrame[2];    // parameter 3 (out)
    constexpr Local kIndex = kRangePtrsFrame[3];      // parameter 4 (in-out)
    constexpr Label kSyllableEdges = 2;
    constexpr Label kSyllableEnd = 3;
    constexpr Label kCurrent = 4;
    constexpr Label kPrevious = 5;
    constexpr Label kNucleusHeld = 6;
    constexpr Label kMsUnit = 7;
    constexpr Label kPhones = 8;
    constexpr Label kPhone = 9;
    constexpr Label kBoundary = 10;
    constexpr Label kWalked = 11;
    constexpr Label kDone = 12;
    constexpr Label kNoSpan = 13;
    constexpr Label kVowelOnset = 14;
    b.bind(kAnchor, 1);
    b.bind(kSpanStart, 2);
    b.bind(kSpanEnd, 3);
    b.bind(kIndex, 4);
    b.fence(0, constant::intonation::intonation_fence);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The first tone target: the nucleus of the syllable it
                     // lies in, this one or the one before.
                if (!same_place(b, kAnchor, global::intonation::t1_ptr)) {
                    step = kSyllableEdges;
                    break;
                }
                // judgement: set_f0_range_ptrs a t1 at the syllable's start, an onset between it and the nucleus, puts its point where the nucleus begins, whatever its time
                if (same_place(b, kAnchor, global::intonation::syll_start) &&
                    different_places(b, kAnchor, global::intonation::nucleus_start)) {
                    step = kVowelOnset;
                    break;
                }
                step = b.call<"in_syllable">(kAnchor, global::intonation::syll_start,
                                             global::intonation::nucleus_start) == 0
                           ? kCurrent
                           : kPrevious;
                break;
            case kVowelOnset:  // The shared rules time such a t1 late (98, 100)
                               // for the syllable before and early (0, 10) for
                               // this one: either way it is where the onset
                               // gives way to the vowel, and a late time on
                               // this nucleus would squeeze the accent into
                               // its last few ms.
                b.copyvar(kSpanStart, global::intonation::acoustic_nucleus_start);
                b.copyvar(kSpanEnd, global::intonation::acoustic_nucleus_start);
                step = kNucleusHeld;
                break;
            case kSyllableEdges:  // The syllable's start or its nucleus start:
                                  // this syllable's nucleus.
                step = same_place(b, kAnchor, global::intonation::syll_start) ||
                               same_place(b, kAnchor, global::intonation::nucleus_start)
                           ? kCurrent
                           : kSyllableEnd;
                break;
            case kSyllableEnd:  // The syllable's end: the Ms unit after it.
                step = same_place(b, kAnchor, global::intonation::syll_end) ? kMsUnit : kPhones;
                break;
            case kCurrent:
                b.copyvar(kSpanStart, global::intonation::acoustic_nucleus_start);
                b.copyvar(kSpanEnd, global::intonation::acoustic_nucleus_end);
                step = kNucleusHeld;
                break;
            case kPrevious:  // The syllable before: one index lower.
                b.copyvar(kSpanStart, global::intonation::prev_acoustic_nucleus_start);
                b.copyvar(kSpanEnd, global::intonation::prev_acoustic_nucleus_end);
                b.assign(kIndex, b.read(kIndex) - 1);
                step = kNucleusHeld;
                break;
            case kNucleusHeld:  // A nucleus not yet found (the first syllable
                                // has no previous one) gives no span.
                if (same_place(b, kSpanStart, global::intonation::nil_ptr) ||
                    same_place(b, kSpanEnd, global::intonation::nil_ptr)) {
                    return b.fail();
                }
                step = kDone;
                break;
            case kMsUnit:
                b.starttest(kNoSpan);
                b.lpta_loadp(kAnchor);
                if (b.setscan_r(Stream::Ms) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kDone, kSpanEnd);
                b.copyvar(kSpanStart, kAnchor);
                step = kDone;
                break;
            case kPhones:  // Any other place: the phones right of it up to the
                           // next syllable boundary.
                b.starttest(kNoSpan);
                b.lpta_loadp(kAnchor);
                step = b.setscan_r(Stream::phone) != 0 ? b.backtrack() : kPhone;
                break;
            case kPhone:  // One phone; a vowel takes a nasal after it along.
                if (b.testFldeq(Stream::phone, kPhoneClass, kVowel) == 0) {
                    if (b.advance_tok() != 0) {
                        step = b.backtrack();
                        break;
                    }
                    if (b.testFldeq(Stream::phone, kManner, kNasal) == 0 && b.advance_tok() != 0) {
                        step = b.backtrack();
                        break;
                    }
                } else if (b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kBoundary;
                break;
            case kBoundary:  // At a syllable boundary the span ends; else on
                             // to the next phone.
                b.bspush_ca_scan(kPhone);
                if (b.test_synch(kWalked, 1, constant::intonation::syllable_sync) != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kWalked, kSpanEnd);
                step = kWalked;
                break;
            case kWalked:
                b.copyvar(kSpanStart, kAnchor);
                step = kDone;
                break;
            case kDone:
                b.write_back(kSpanStart, 2);
                b.write_back(kSpanEnd, 3);
                b.write_back(kIndex, 4);
                return b.succeed();
            default:  // Step 13: no phone right of the anchor, or no Ms unit.
                return b.fail_at(step, kNoSpan);
        }
    }
}

// ---- valid_f0_posn(position, offset) -------------------------------------------

// judgement: offset_32bit the offset is a 32-bit integer: 97 % of a span
// above 337 ms overflows 16 bits in slow speech.
constexpr auto kValidPosnFrame = frame(kPointer, kInt, kInt);

std::int32_t valid_f0_posn_steps(RuleBody& b) {
    constexpr Local kPosition = kValidPosnFrame[0];  // parameter 1
    constexpr Local kOffset = kValidPosnFrame[1];    // parameter 2
    constexpr Local kBefore = kValidPosnFrame[2];    // the syllable up to the span
    b.bind(kPosition, 1);
    b.bind(kOffset, 2);
    b.numeric_local(kBefore);
    b.fence(0, constant::intonation::intonation_fence);
    b.lpta_rpta_loadp(global::intonation::syll_start, kPosition);
    b.dur_expr(Stream::Ms, kBefore);
    const std::int64_t time = std::int64_t{fixed_from_int(b.read(kBefore))} +
                              b.read_fixed(global::intonation::syll_time_offset) + fixed_from_int(b.read(kOffset));
    b.move_f(global::intonation::point_time, to_cell(time));
    const std::int32_t last = b.read_fixed(global::intonation::last_point_time);
    const std::int32_t now = b.read_fixed(global::intonation::point_time);
    // A point at the time of the last one, or before it, is dropped; the
    // first point of a sentence may lie at 0.
    return last < now || (last == 0 && now == 0) ? b.succeed() : b.fail();
}

// ---- insert_f0(anchor, time_percent, range_percent) ------------------------------

constexpr auto kInsertF0Frame =
    frame(kPointer, kShort, kShort, kPointer, kPointer, kShort, kInt, kInt, kShort, kPointer);

std::int32_t insert_f0_steps(RuleBody& b) {
    constexpr Local kAnchor = kInsertF0Frame[0];     // parameter 1
    constexpr Local kTime = kInsertF0Frame[1];       // parameter 2
    constexpr Local kRange = kInsertF0Frame[2];      // parameter 3
    constexpr Local kSpanStart = kInsertF0Frame[3];
    constexpr Local kSpanEnd = kInsertF0Frame[4];
    constexpr Local kIndex = kInsertF0Frame[5];      // the syllable's 0-based index in the phrase
    constexpr Local kSpanDuration = kInsertF0Frame[6];
    constexpr Local kOffset = kInsertF0Frame[7];     // judgement: offset_32bit (see valid_f0_posn)
    constexpr Local kF0 = kInsertF0Frame[8];
    constexpr Local kNowhere = kInsertF0Frame[9];    // the writer's position, which stays nil
    b.bind(kAnchor, 1);
    b.bind(kTime, 2);
    b.bind(kRange, 3);
    b.pointer_local(kSpanStart);
    b.pointer_local(kSpanEnd);
    b.numeric_local(kIndex);
    b.numeric_local(kSpanDuration);
    b.numeric_local(kOffset);
    b.numeric_local(kF0);
    b.pointer_local(kNowhere);
    b.fence(0, constant::intonation::intonation_fence);

    b.copyvar(global::intonation::last_range_percent, kRange);
    b.assign(kIndex, b.read(global::intonation::syll_index_in_phrase) - 1);
    // The span's very edges are never targets: 3 % and 97 % instead.
    if (b.read(kTime) < 1) b.assign(kTime, 3);
    if (b.read(kTime) > 99) b.assign(kTime, 97);
    if (b.call<"set_f0_range_ptrs">(kAnchor, kSpanStart, kSpanEnd, kIndex) != 0) return b.fail();

    // The height: baseline and range declined by the syllable's index.
    const std::int32_t window = b.read_fixed(global::intonation::f0_window);
    if (window != 0) {
        const std::int32_t index = fixed_from_int(b.read(kIndex));
        const std::int32_t base_factor = b.fixed_exp(fixed_mul(b.read_fixed(global::intonation::base_decl_rate), index));
        const std::int32_t range_factor =
            b.fixed_exp(fixed_mul(b.read_fixed(global::intonation::range_decl_rate), index));
        b.move_f(global::intonation::cur_f0_range, fixed_div(window, range_factor));
        b.move_f(global::intonation::cur_f0_base, fixed_div(b.read_fixed(global::intonation::f0_base), base_factor));
        const std::int32_t above = fixed_div(
            fixed_mul(fixed_from_int(b.read(kRange)), b.read_fixed(global::intonation::cur_f0_range)), 100 * kFixedOne);
        std::int32_t f0 = whole_of(to_cell(std::int64_t{b.read_fixed(global::intonation::cur_f0_base)} + above));
        const std::int32_t floor = b.read(global::intonation::voice_f0_floor);
        if (f0 < floor) f0 = floor;
        b.assign(kF0, f0);
    } else {
        b.assign(kF0, whole_of(b.read_fixed(global::intonation::f0_base)));
    }

    // The time: the percentage of the span, in whole milliseconds.
    b.lpta_rpta_loadp(kSpanStart, kSpanEnd);
    b.dur_expr(Stream::Ms, kSpanDuration);
    b.assign(kOffset, static_cast<std::int32_t>(std::int64_t{b.read(kTime)} * b.read(kSpanDuration) / 100));
    if (b.call<"valid_f0_posn">(kSpanStart, kOffset) == 0) {
        b.call<"addStreamArrayPtVal">(global::intonation::f0_track_code, kF0, global::intonation::point_time,
                                      global::intonation::point_mode_1, kNowhere);
        b.copyvar(global::intonation::last_point_time, global::intonation::point_time);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("set_f0_range_ptrs", kRangePtrsFrame), &set_f0_range_ptrs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("valid_f0_posn", kValidPosnFrame), &valid_f0_posn_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_f0", kInsertF0Frame), &insert_f0_steps>)

}  // namespace lorvana
