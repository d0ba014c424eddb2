// Rule module f61_10, the acoustic driver: the last stage of the rules for
// each syllable. Every phone of the syllable gets its times and its
// acoustic values, the syllable gets the values that hold all through it,
// and each finished phone's time range goes to the synthesizer at once, so
// that speech leaves the engine phone by phone. Pauses between words are
// written here too: silence or the pause phone's own values, then the
// hand-over of the pause.
//
// Phones and pauses share one time axis (fixed-point ms from the sentence
// start): `last_end_ptr` is where it stands, and whatever lies between it
// and the next phone that gets values (Ms units nobody valued) is added to
// that phone's start, so no millisecond is lost between two hand-overs.
#include <cstdint>

#include "rules/procedures/acoustics/acoustic_fence.h"
#include "rules/procedures/shared/fixed_point.h"
#include "rules/procedures/shared/place_tests.h"
#include "rules/procedures/shared/scan_steps.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using acoustics::acoustic_fence;
using fixed_point::kFixedOne;
using fixed_point::to_cell;
using place_tests::same_place;
using place_tests::same_value;
using scan_steps::keep_scan_place;
using scan_steps::string_after;

constexpr std::uint8_t kBreathi = field_of(Stream::klatt, "breathi");
constexpr std::uint8_t kSampleRate = field_of(Stream::klatt, "sr");
constexpr std::int32_t kFullyBreathy = 100;
constexpr std::int16_t kSyllableFrequency = 250;  // FTP and FTZ over a syllable

// generate_acoustic_vals: the bound of the phone walk, the character-count
// place the host is told about, and where the range handed over begins.
constexpr auto kGenerateFrame = frame(kPointer, kPointer, kPointer);
// set_phone_offset_vals: one Ms duration (whole ms).
constexpr auto kOffsetFrame = frame(kInt);
// insert_syll_level_vals: the value written.
constexpr auto kSyllLevelFrame = frame(kShort);
// handle_pause: where the pause search starts (parameter), the place one
// step right of it, the next word boundary, the bound of the walk, one Ms
// duration, the tail of the hand-over.
constexpr auto kPauseFrame = frame(kPointer, kPointer, kPointer, kPointer, kInt, kFixed);
// define_all_params_for_silence: two places (unused), the span, the value.
constexpr auto kSilenceFrame = frame(kPointer, kPointer, kFixed, kFixed, kShort);

// The values of a silent pause, one per track, in track order.
struct SilenceValue {
    const GlobalEntry& track;
    std::int16_t value;
};
constexpr SilenceValue kSilence[] = {
    {global::acoustics::track_F0, 1000},  {global::acoustics::track_F1, 500},  {global::acoustics::track_F2, 1000}, {global::acoustics::track_F3, 1500}, {global::acoustics::track_F4, 4000},
    {global::acoustics::track_F5, 4500},  {global::acoustics::track_B1, 100},  {global::acoustics::track_B2, 100},  {global::acoustics::track_B3, 100},  {global::acoustics::track_B4, 100},
    {global::acoustics::track_B5, 100},   {global::acoustics::track_FNP, 270}, {global::acoustics::track_FNZ, 270}, {global::acoustics::track_FTP, 500}, {global::acoustics::track_FTZ, 500},
    {global::acoustics::track_TL, 0},     {global::acoustics::track_OQ, 50},   {global::acoustics::track_FL, 0},    {global::acoustics::track_DI, 0},    {global::acoustics::track_AV, 0},
    {global::acoustics::track_AH, 0},     {global::acoustics::track_AF, 0},    {global::acoustics::track_A1F, 0},   {global::acoustics::track_A2F, 0},   {global::acoustics::track_A3F, 0},
    {global::acoustics::track_A4F, 0},    {global::acoustics::track_A5F, 0},   {global::acoustics::track_AB, 0},
};
static_assert(sizeof(kSilence) / sizeof(kSilence[0]) == 28, "one silence value per track");

// to := base + the whole milliseconds in `ms`, in fixed point.
void add_ms(RuleBody& b, Var to, Var base, Local ms) {
    b.move_f(to, to_cell(std::int64_t{b.read_fixed(base)} + std::int64_t{b.read(ms)} * kFixedOne));
}

// ms := the Ms duration between two places.
void ms_between(RuleBody& b, Var from, Var to, Local ms) {
    b.lpta_rpta_loadp(from, to);
    b.dur_expr(Stream::Ms, ms);
}

std::int32_t generate_acoustic_vals_steps(RuleBody& b) {
    constexpr Local kBound = kGenerateFrame[0];
    constexpr Local kTextPlace = kGenerateFrame[1];
    constexpr Local kRangeFrom = kGenerateFrame[2];
    constexpr Label kLoopStart = 4;
    constexpr Label kLoopTest = 5;
    constexpr Label kLoopHead = 6;
    constexpr Label kPhone = 7;
    constexpr Label kNextPhone = 8;
    constexpr Label kDone = 9;
    b.pointer_local(kBound);
    b.pointer_local(kTextPlace);
    b.pointer_local(kRangeFrom);
    acoustic_fence(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // A word with its own voice settings: the synthesizer's
                     // settings and the word's defaults from them.
                if (b.test_var_eq(global::acoustics::new_klatt_unit, 1) == 0) {
                    b.call<"set_klattparms">();
                    b.call<"set_word_default_acoustic_vals">();
                }
                step = 2;
                break;
            case 2:  // The sentence's first syllable: the host hears where
                     // the text of the first phone begins, and the pause
                     // that opens the sentence is spoken first.
                if (same_place(b, global::acoustics::cur_syll, global::acoustics::sent_start_ptr)) {
                    b.lpta_loadp(global::acoustics::struct_start_ptr);
                    b.lpta_mover(Stream::phone);
                    b.lpta_storep(kTextPlace);
                    // judgement: generate_acoustic_vals the pause that opens the sentence
                    // holds no text: the place is where the text of the first phone after
                    // it begins, so that the text between the sentences (a mark before the
                    // first word) is heard before the sentence, not after its first word.
                    if (string_after(b, Stream::phone, kTextPlace, constant::acoustics::pause_phone)) {
                        keep_scan_place(b, 3, kTextPlace);
                    }
                    b.lpta_loadp(kTextPlace);
                    b.lpta_ctxtl(Stream::char_count);
                    b.lpta_storep(kTextPlace);
                    b.call<"text_index">(kTextPlace);
                    b.call<"handle_pause">(global::acoustics::struct_start_ptr);
                }
                step = 3;
                break;
            case 3:  // The syllable starts in its onset; its own values.
                b.call<"init_syll_acoustic_vars">();
                b.call<"insert_syll_level_vals">();
                step = kLoopStart;
                break;
            case kLoopStart:  // The walk over the syllable's phones, up to the
                              // first phone of the next syllable.
                b.startloop(kDone);
                b.lpta_loadp(global::acoustics::cur_syll);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(global::acoustics::phone_start_ptr);
                b.lpta_loadp(global::acoustics::next_syll);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kBound);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(global::acoustics::phone_start_ptr, kBound) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // The phone and the place after it; with no phone
                             // there, on to the next place.
                b.starttest(kNextPhone);
                b.lpta_loadp(global::acoustics::phone_start_ptr);
                if (b.setscan_r(Stream::phone) != 0 || b.advance_tok() != 0) {
                    step = b.backtrack();
                    break;
                }
                b.savescptr(kNextPhone, global::acoustics::phone_end_ptr);
                step = kPhone;
                break;
            case kPhone:  // Its times and values, then its range goes to the
                          // synthesizer. A refused range is not tried again:
                          // the next one starts where it ended.
                b.call<"set_phone_offset_vals">();
                b.call<"assign_acoustic_vals">();
                // The range is reported from just after the phone before,
                // so the host places this phone alone.
                b.lpta_loadp(global::acoustics::phone_start_ptr);
                b.lpta_movel(Stream::phone);
                b.lpta_storep(kRangeFrom);
                b.call<"synthesizeRange">(global::acoustics::output_file_number, kRangeFrom, global::acoustics::phone_end_ptr,
                                          global::acoustics::prev_phone_end_time, global::acoustics::phone_end_time, global::acoustics::range_tail);
                step = kNextPhone;
                break;
            case kNextPhone:
                step = b.forto_adv_upto_r(kDone, kLoopStart, kLoopHead, Stream::phone, global::acoustics::phone_start_ptr, kBound) == 2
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

std::int32_t init_syll_acoustic_vars_steps(RuleBody& b) {
    acoustic_fence(b);
    b.copyvar(global::acoustics::syll_position, global::acoustics::syll_onset);
    return b.succeed();
}

std::int32_t insert_syll_level_vals_steps(RuleBody& b) {
    constexpr Local kValue = kSyllLevelFrame[0];
    b.numeric_local(kValue);
    acoustic_fence(b);
    // A fully breathy voice has no voicing over the syllable at all.
    b.npush_v(field(global::acoustics::cur_klatt, kBreathi));
    b.npush_i(kFullyBreathy);
    if (b.if_testeq() == 0) {
        b.move_i(kValue, 0);
        b.call<"addStreamArraySsVal">(global::acoustics::track_AV, kValue, global::acoustics::syll_start_time, global::acoustics::syll_end_time);
    }
    // Flutter and the tracheal pole and zero hold over the whole syllable.
    b.call<"addStreamArraySsVal">(global::acoustics::track_FL, global::acoustics::flutter_value, global::acoustics::syll_start_time, global::acoustics::syll_end_time);
    b.move_i(kValue, kSyllableFrequency);
    b.call<"addStreamArraySsVal">(global::acoustics::track_FTP, kValue, global::acoustics::syll_start_time, global::acoustics::syll_end_time);
    b.move_i(kValue, kSyllableFrequency);
    b.call<"addStreamArraySsVal">(global::acoustics::track_FTZ, kValue, global::acoustics::syll_start_time, global::acoustics::syll_end_time);
    return b.succeed();
}

std::int32_t set_phone_offset_vals_steps(RuleBody& b) {
    constexpr Local kMs = kOffsetFrame[0];
    b.numeric_local(kMs);
    acoustic_fence(b);
    // The last range ended at phone_end_time; what lies between it and this
    // phone without values starts the phone later.
    b.copyvar(global::acoustics::prev_phone_end_time, global::acoustics::phone_end_time);
    ms_between(b, global::acoustics::last_end_ptr, global::acoustics::phone_start_ptr, kMs);
    add_ms(b, global::acoustics::phone_start_time, global::acoustics::phone_end_time, kMs);
    ms_between(b, global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr, kMs);
    add_ms(b, global::acoustics::phone_end_time, global::acoustics::phone_start_time, kMs);
    // Up to the next phone: moving right on the phone stream stops just
    // before it, so the Ms units of the gap after this phone count here
    // and a pause that follows starts where they end.
    b.lpta_loadp(global::acoustics::phone_end_ptr);
    b.lpta_mover(Stream::phone);
    b.lpta_storep(global::acoustics::next_phone_end_ptr);
    ms_between(b, global::acoustics::phone_end_ptr, global::acoustics::next_phone_end_ptr, kMs);
    add_ms(b, global::acoustics::next_phone_end_time, global::acoustics::phone_end_time, kMs);
    return b.succeed();
}

std::int32_t assign_acoustic_vals_steps(RuleBody& b) {
    acoustic_fence(b);
    // The nucleus begins with the phone at nucleus_start.
    if (same_value(b, global::acoustics::syll_position, global::acoustics::syll_onset) && same_place(b, global::acoustics::phone_start_ptr, global::acoustics::nucleus_start)) {
        b.copyvar(global::acoustics::syll_position, global::acoustics::syll_nucleus);
    }
    b.call<"set_seg_default_acoustic_vals">();
    // Vowels and glides of the nucleus have their own targets; onset and
    // coda consonants alike have the consonants'.
    if (same_value(b, global::acoustics::syll_position, global::acoustics::syll_nucleus)) {
        b.call<"nucleus_vals">();
    } else {
        b.call<"con_vals">();
    }
    // The phone that ends at nucleus_end closes the nucleus.
    if (same_value(b, global::acoustics::syll_position, global::acoustics::syll_nucleus) && same_place(b, global::acoustics::phone_end_ptr, global::acoustics::nucleus_end)) {
        b.copyvar(global::acoustics::syll_position, global::acoustics::syll_coda);
    }
    b.copyvar(global::acoustics::last_end_ptr, global::acoustics::phone_end_ptr);
    return b.succeed();
}

std::int32_t handle_pause_steps(RuleBody& b) {
    constexpr Local kFrom = kPauseFrame[0];
    constexpr Local kP = kPauseFrame[1];
    constexpr Local kWordEnd = kPauseFrame[2];
    constexpr Local kBound = kPauseFrame[3];
    constexpr Local kMs = kPauseFrame[4];
    constexpr Local kTail = kPauseFrame[5];
    constexpr Label kTry = 2;
    constexpr Label kStep = 3;
    constexpr Label kLoopStart = 4;
    constexpr Label kLoopTest = 5;
    constexpr Label kLoopHead = 6;
    constexpr Label kRunMore = 7;
    constexpr Label kRunEnd = 8;
    constexpr Label kPause = 9;
    constexpr Label kNextPhone = 10;
    constexpr Label kDone = 11;
    constexpr Label kNoPause = 12;
    b.bind(kFrom, 1);
    b.pointer_local(kP);
    b.pointer_local(kWordEnd);
    b.pointer_local(kBound);
    b.numeric_local(kMs);
    b.numeric_local(kTail);
    acoustic_fence(b);
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // One step right of `from`; no pause anywhere after it,
                     // nothing to write.
                b.starttest(kNoPause);
                b.lpta_loadp(kFrom);
                if (b.setscan_r(Stream::phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                // judgement: handle_pause where a phone follows `from` with no
                // empty stretch between (a sentence's closing pause right
                // after its last word), the step cannot be taken; the search
                // starts at `from` itself instead of losing the pause, and
                // with it the end of the utterance.
                b.advanc();
                b.savescptr(kNoPause, kP);
                step = kTry;
                break;
            case kTry:  // A pause phone here? If not, one phone further on.
                b.bspush_ca_scan(kStep);
                step = b.test_string_s(Stream::phone, 1, constant::acoustics::pause_phone) != 0 ? b.backtrack()
                                                                                                : kLoopStart;
                break;
            case kStep:
                step = b.advance_tok() == 0 ? kTry : b.backtrack();
                break;
            case kLoopStart:  // The walk crosses every boundary up to the next
                              // word, whose first phone bounds it. The pause is
                              // in progress while it runs.
                acoustic_fence(b);
                b.lpta_loadp(kP);
                b.lpta_ctxtr(Stream::word);
                b.lpta_storep(kWordEnd);
                b.move_i(global::acoustics::pause_in_progress, 1);
                b.startloop(kDone);
                b.lpta_loadp(kP);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(global::acoustics::phone_start_ptr);
                b.lpta_loadp(kWordEnd);
                b.lpta_mover(Stream::phone);
                b.lpta_storep(kBound);
                step = kLoopTest;
                break;
            case kLoopTest:
                step = b.forall_to_test(global::acoustics::phone_start_ptr, kBound) != 0 ? b.backtrack() : kLoopHead;
                break;
            case kLoopHead:  // A pause phone here? If not, on to the next phone.
                b.starttest(kNextPhone);
                b.lpta_loadp(global::acoustics::phone_start_ptr);
                if (b.setscan_r(Stream::phone) != 0 ||
                    b.test_string_s(Stream::phone, 1, constant::acoustics::pause_phone) != 0) {
                    step = b.backtrack();
                    break;
                }
                step = kRunMore;
                break;
            case kRunMore:  // Pause phones in a row make one pause.
                b.bspush_ca_scan(kRunEnd);
                step = b.test_string_s(Stream::phone, 1, constant::acoustics::pause_phone) != 0 ? b.backtrack()
                                                                                                : kRunMore;
                break;
            case kRunEnd:  // The pause ends after the last of them.
                b.savescptr(kNextPhone, global::acoustics::phone_end_ptr);
                step = kPause;
                break;
            case kPause:  // Its times: it starts where the gap after the last
                          // phone ends, and the transition out of it runs to
                          // the next place right of it.
                b.call<"set_end_of_pause_trans">(global::acoustics::phone_end_ptr, global::acoustics::next_phone_end_ptr);
                b.copyvar(global::acoustics::prev_phone_end_time, global::acoustics::phone_end_time);
                b.copyvar(global::acoustics::phone_start_time, global::acoustics::next_phone_end_time);
                ms_between(b, global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr, kMs);
                add_ms(b, global::acoustics::phone_end_time, global::acoustics::next_phone_end_time, kMs);
                ms_between(b, global::acoustics::phone_end_ptr, global::acoustics::next_phone_end_ptr, kMs);
                add_ms(b, global::acoustics::next_phone_end_time, global::acoustics::phone_end_time, kMs);
                // Silence, with the settings of the voice in force, or the
                // pause phone's own values.
                if (b.test_var_eq(global::acoustics::silence_pause_mode, 1) == 0) {
                    b.call<"define_all_params_for_silence">(global::acoustics::phone_start_ptr, global::acoustics::phone_end_ptr, global::acoustics::phone_start_time,
                                                            global::acoustics::phone_end_time);
                    b.call<"set_klattparms">();
                } else {
                    b.call<"set_seg_default_acoustic_vals">();
                    b.call<"insert_acoustic_vals">();
                }
                // A pause that closes the sentence ends the utterance.
                b.lpta_rpta_loadp(global::acoustics::next_phone_end_ptr, global::acoustics::sent_end_ptr);
                if (b.compare_ptas() != 0 || b.testeq() == 0) {
                    b.move_f(kTail, 0);
                } else {
                    b.copyvar(kTail, global::acoustics::range_tail);
                }
                b.call<"synthesizeRange">(global::acoustics::output_file_number, global::acoustics::phone_start_ptr, global::acoustics::next_phone_end_ptr,
                                          global::acoustics::prev_phone_end_time, global::acoustics::phone_end_time, kTail);
                b.copyvar(global::acoustics::last_end_ptr, global::acoustics::phone_end_ptr);
                b.call<"text_index">(global::acoustics::next_phone_end_ptr);
                // At the next word the walk is over; else it goes on after
                // the transition, whose phone is not visited again.
                if (same_place(b, global::acoustics::next_phone_end_ptr, kWordEnd)) {
                    step = kDone;
                    break;
                }
                if (b.forall_cont_from(kDone, kLoopStart, 0, global::acoustics::phone_start_ptr, global::acoustics::next_phone_end_ptr) == 2) {
                    b.backtrack();  // takes the loop's pending label: the walk goes on here
                }
                step = kLoopTest;
                break;
            case kNextPhone:
                step = b.forto_adv_upto_r(kDone, kLoopStart, kLoopHead, Stream::phone, global::acoustics::phone_start_ptr, kBound) == 2
                           ? b.backtrack()
                           : kDone;
                break;
            case kDone:
                b.move_i(global::acoustics::pause_in_progress, 0);
                return b.succeed();
            default:  // kNoPause, or nothing left to try.
                return b.fail_at(step, kNoPause);
        }
    }
}

std::int32_t define_all_params_for_silence_steps(RuleBody& b) {
    constexpr Local kA = kSilenceFrame[0];
    constexpr Local kB = kSilenceFrame[1];
    constexpr Local kStart = kSilenceFrame[2];
    constexpr Local kEnd = kSilenceFrame[3];
    constexpr Local kValue = kSilenceFrame[4];
    b.bind(kA, 1);
    b.bind(kB, 2);
    b.bind(kStart, 3);
    b.bind(kEnd, 4);
    b.numeric_local(kValue);
    acoustic_fence(b);
    // The sample rate of the voice in force, for the settings that follow.
    b.copyvar(field(global::acoustics::cur_klatt, kSampleRate), field(global::acoustics::next_klatt, kSampleRate));
    // Every track gets its silence value over the span; a write that fails
    // does not keep the others from being made.
    for (const SilenceValue& s : kSilence) {
        b.move_i(kValue, s.value);
        b.call<"addStreamArraySsVal">(s.track, kValue, kStart, kEnd);
    }
    return b.succeed();
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("generate_acoustic_vals", kGenerateFrame), &generate_acoustic_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("init_syll_acoustic_vars", kNoLocals), &init_syll_acoustic_vars_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_syll_level_vals", kSyllLevelFrame), &insert_syll_level_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("set_phone_offset_vals", kOffsetFrame), &set_phone_offset_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_acoustic_vals", kNoLocals), &assign_acoustic_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("handle_pause", kPauseFrame), &handle_pause_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("define_all_params_for_silence", kSilenceFrame), &define_all_params_for_silence_steps>)

}  // namespace lorvana
