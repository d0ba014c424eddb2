// Rule module f61_25, the consonant dispatch. The onset and the coda of a
// syllable are walked phone by phone; each consonant is timed by the
// procedure its name chooses, then gets one Ms unit over it and, for a
// released stop, a burst unit at its end. Phones that no row names (the
// vowels, and C J L W M, which the cross-word rules break up or which only
// occur as nucleus glides) get nothing here.
#include <cstdint>

#include "rules/procedures/durations/consonant_context.h"
#include "rules/procedures/shared/phone_tests.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/rule_list.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using namespace phone_tests;
using namespace rule_lists;
using durations::kCon;
using durations::scan_self;

namespace g = global::durations;
namespace c = constant::durations;

constexpr std::uint8_t kGlide = value_of(Stream::phone, "manner_of_artic", "glid");

// Times the consonant by the procedure, a row's change.
template <SymbolName Procedure>
void time_with(RuleBody& b) {
    b.call<Procedure>();
}

// The rows of the dispatch, at kFirstRow onward in the order they are
// tried, each starting a fresh scan over the consonant: the first whose
// string the phone matches times it; after the last, the phone is left
// untimed.
constexpr Label kAdjust = 5;
constexpr Label kNextPhone = 6;
constexpr Label kFirstRow = 10;
constexpr ListRule kRows[] = {
    {[](RuleBody& b) { return named_by(b, c::cons_row_p); }, &time_with<"por_ph_p_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_t); }, &time_with<"por_ph_t_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_k); }, &time_with<"por_ph_k_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_b); }, &time_with<"por_ph_b_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_d); }, &time_with<"por_ph_d_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_g); }, &time_with<"por_ph_g_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_w); }, &time_with<"por_ph_w_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_y); }, &time_with<"por_ph_y_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_l); }, &time_with<"por_ph_l_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_palatal_lateral); }, &time_with<"por_ph_ly_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_tap); }, &time_with<"por_ph_r_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_strong_r); }, &time_with<"por_ph_R_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_f); }, &time_with<"por_ph_f_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_s); }, &time_with<"por_ph_sS_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_postalveolar_s); }, &time_with<"por_ph_sS_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_v); }, &time_with<"por_ph_v_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_z); }, &time_with<"por_ph_z_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_postalveolar_z); }, &time_with<"por_ph_Z_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_m); }, &time_with<"por_nasal_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_n); }, &time_with<"por_nasal_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_palatal_nasal); }, &time_with<"por_ph_N_dur">},
    {[](RuleBody& b) { return named_by(b, c::cons_row_nasal_y); }, &time_with<"por_ph_y_dur">},
};
constexpr RuleList kRowList = rule_list(kFirstRow, kRows, kAdjust, kNextPhone, &scan_self);

// por_cons_durs(from, to): the span's edges, and where the walk ends.
constexpr auto kConsDursFrame = frame(kPointer, kPointer, kPointer);

std::int32_t por_cons_durs_steps(RuleBody& b) {
    constexpr Local kFrom = kConsDursFrame[0];
    constexpr Local kTo = kConsDursFrame[1];
    constexpr Local kEnd = kConsDursFrame[2];
    constexpr Label kLoopStart = 2;
    constexpr Label kLoopTest = 3;
    constexpr Label kLoopHead = 4;
    constexpr Label kDone = 7;
    b.bind(kFrom, 1);
    b.bind(kTo, 2);
    b.pointer_local(kEnd);
    b.no_fence();
    for (Label step = 1;;) {
        if (run_listed_rule(b, step, kRowList)) continue;
        switch (step) {
            case 1:  // judgement: por_cons_durs a span with a null edge (the
                     // onset or coda of a vowelless syllable) is left alone:
                     // moving a null position would abort the sentence.
                if (place_tests::is_null(b, kFrom) || place_tests::is_null(b, kTo)) return b.succeed();
                step = kLoopStart;
                break;
            case kLoopStart:  // Both edges at the last sync mark before the
                              // next phone, so that the walk meets the end.
                b.startloop(kDone);
                b.lpta_loadpn(kFrom);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(g::trans_phone_start);
                b.lpta_loadpn(kTo);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kEnd);
                step = kLoopTest;
                break;
            case kLoopTest:  // Done at the end of the span.
                step = b.forall_to_test(g::trans_phone_start, kEnd) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // The phone after the walk's place; trans_point
                             // after it. No burst unless a stop sets one.
                b.starttest(kNextPhone);
                if (!scan_self(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kNextPhone, g::trans_point);
                b.move_i(g::burst_dur, 0);
                step = kFirstRow;
                break;
            case kAdjust:  // The consonant's unit, and its burst.
                b.call<"cons_syll_phone_adjust">();
                b.call<"insert_dur">(g::cons_dur, g::trans_phone_start, g::trans_point, g::seg_kind);
                if (b.read(g::burst_dur) != 0) b.call<"insert_burst_dur">();
                step = kNextPhone;
                break;
            case kNextPhone:  // On to the next phone, while one lies before the end.
                step = b.forto_adv_upto_r(kDone, kLoopStart, kLoopHead, Stream::phone, g::trans_phone_start, kEnd) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// cons_syll_phone_adjust: Q, where the middle-consonant pattern starts; the
// factor and the limit handed to setdur.
constexpr auto kAdjustFrame = frame(kPointer, kFixed, kShort);

// A consonant that is no glide at the scan; reads only.
bool plain_consonant(RuleBody& b) { return has(b, kClass, kCon) && !has(b, durations::kManner, kGlide); }
// From syll_start the scan has stepped over the syllable's phones when it
// reaches syll_end's gap.
bool at_syllable_end(RuleBody& b) {
    return scan_steps::scan_is_at(b, g::syll_end);
}
bool from_syllable_start(RuleBody& b) { return scan_steps::scan_right_from(b, Stream::phone, g::syll_start); }

std::int32_t cons_syll_phone_adjust_steps(RuleBody& b) {
    constexpr Local kQ = kAdjustFrame[0];
    constexpr Local kFactor = kAdjustFrame[1];
    constexpr Local kLimit = kAdjustFrame[2];
    constexpr Label kNoBoundaryBefore = 2;
    constexpr Label kNoBoundaryAfter = 3;
    constexpr Label kBySize = 4;
    constexpr Label kNotTwo = 5;
    constexpr Label kNotThree = 6;
    constexpr Label kNotFour = 7;
    constexpr Label kFiveOrMore = 8;
    constexpr Label kSetdur = 9;
    constexpr Label kDone = 10;
    b.pointer_local(kQ);
    b.numeric_local(kFactor);
    b.numeric_local(kLimit);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The middle one of three consonants, no syllable
                     // boundary on either side: is there one just before it?
                b.starttest(kBySize);
                if (!durations::scan_before(b)) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kBySize, kQ);
                b.bspush_ca_scan_boa(kNoBoundaryBefore);
                step = b.test_synch(kBySize, 1, c::boundary_streams_c) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kNoBoundaryBefore:  // A consonant before it, the consonant
                                     // itself; a boundary just after it?
                b.bspop_boa();
                if (!plain_consonant(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                if (!scan_steps::scan_right_from(b, Stream::phone, kQ) || !has_and_passes(b, kClass, kCon)) {
                    step = b.backtrack();
                    break;
                }
                b.bspush_ca_scan_boa(kNoBoundaryAfter);
                step = b.test_synch(kBySize, 1, c::boundary_streams_c) == 0 ? b.backtrack(1) : b.backtrack();
                break;
            case kNoBoundaryAfter:  // And a consonant after it.
                b.bspop_boa();
                if (!plain_consonant(b) || !passes(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(kFactor, 2000);
                b.move_i(kLimit, 10);
                step = kSetdur;
                break;
            case kBySize:  // Otherwise the size of the syllable: with one or
                           // two phones nothing changes.
                b.starttest(kNotTwo);
                if (!from_syllable_start(b) || !passes(b) || !at_syllable_end(b)) {
                    step = b.backtrack();
                    break;
                }
                step = kDone;
                break;
            case kNotTwo:
                b.starttest(kNotThree);
                if (!from_syllable_start(b) || !passes(b) || !passes(b) || !at_syllable_end(b)) {
                    step = b.backtrack();
                    break;
                }
                step = kDone;
                break;
            case kNotThree:
                b.starttest(kNotFour);
                if (!from_syllable_start(b) || !passes(b) || !passes(b) || !passes(b) || !at_syllable_end(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(kFactor, 9500);
                b.move_i(kLimit, 20);
                step = kSetdur;
                break;
            case kNotFour:
                b.starttest(kFiveOrMore);
                if (!from_syllable_start(b) || !passes(b) || !passes(b) || !passes(b) || !passes(b) || !at_syllable_end(b)) {
                    step = b.backtrack();
                    break;
                }
                b.move_f(kFactor, 9000);
                b.move_i(kLimit, 20);
                step = kSetdur;
                break;
            case kFiveOrMore:  // Five phones or more.
                b.move_f(kFactor, 8500);
                b.move_i(kLimit, 20);
                step = kSetdur;
                break;
            case kSetdur:  // As written the factor acts on nuc_dur, which the
                           // nucleus rules set afresh after the consonants.
                b.call<"setdur">(kFactor, kLimit);
                step = kDone;
                break;
            case kDone:
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("por_cons_durs", kConsDursFrame), &por_cons_durs_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("cons_syll_phone_adjust", kAdjustFrame), &cons_syll_phone_adjust_steps>)

}  // namespace lorvana
