// Preset voices and the voice-change pause (rule module f61_12): a preset
// annotation replaces all eight voice parameters at once through the
// procedures that apply one value each, and a short pause phone marks the
// place where the voice changes audibly.
#include <array>
#include <cstdint>
#include <string_view>

#include "rules/procedures/shared/place_tests.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

using place_tests::same_value;

// The eight values of a voice in the order get_formant_voice_vals answers
// them: vocal tract (0 male, 1 female), head size, pitch baseline, pitch
// fluctuation, breathiness, roughness, volume, speed; each 0 to 100, the
// speed 0 to 250.
constexpr std::size_t kVoiceValues = 8;

// Presets 1 to 8 live in the voice parameter blocks that
// set_voice_param_constants fills. A block holds its eight shorts as
// gender, pitch baseline, speed, volume, head size, pitch fluctuation,
// roughness, breathiness: the cell of each answered value, by its offset
// in the block.
constexpr std::array<std::uint16_t, kVoiceValues> kBlockOffset = {0, 4, 1, 5, 7, 6, 3, 2};
constexpr std::array<std::string_view, kVoiceValues> kBlockCellName = {
    "gender", "head_size", "pitch_baseline", "pitch_fluct", "breathiness", "roughness", "volume", "speed"};

// The first cell of the block of each preset, 1 to 8.
constexpr std::array<const GlobalEntry*, 8> kPresetBlock = {
    &global::text::voice_preset_1, &global::text::voice_preset_2, &global::text::voice_preset_3,
    &global::text::voice_preset_4, &global::text::voice_preset_5, &global::text::voice_preset_6,
    &global::text::voice_preset_7, &global::text::voice_preset_8,
};

// Every block's cells are the shorts the offsets name.
consteval bool preset_blocks_laid_out() {
    for (const GlobalEntry* first : kPresetBlock) {
        for (std::size_t k = 0; k < kVoiceValues; ++k) {
            const GlobalEntry& c = kGlobalRegistry[first->declaration + kBlockOffset[k]];
            if (c.kind != GlobalKind::Short || !c.name.ends_with(kBlockCellName[k])) return false;
        }
    }
    return true;
}
static_assert(preset_blocks_laid_out());

// Preset 9, which no block holds, in the answered order.
constexpr std::array<std::int16_t, kVoiceValues> kPresetNine = {0, 50, 69, 34, 0, 0, 92, 50};
constexpr std::int16_t kLastBlockPreset = 8;
constexpr std::int16_t kBuiltInPreset = 9;

// get_formant_voice_vals: the preset number, then the eight values (out).
constexpr auto kVoiceValsFrame = uniform_frame<1 + kVoiceValues>(kShort);

std::int32_t get_formant_voice_vals_steps(RuleBody& b) {
    constexpr Local kPreset = kVoiceValsFrame[0];  // parameter 1
    b.bind(kPreset, 1);
    for (std::uint32_t k = 1; k <= kVoiceValues; ++k) b.bind(kVoiceValsFrame[k], k + 1);
    b.no_fence();
    // No such preset: nothing is answered.
    if (b.test_var_ge(kPreset, 1) != 0 || b.test_var_le(kPreset, kBuiltInPreset) != 0) return b.fail();
    if (b.test_var_eq(kPreset, kBuiltInPreset) == 0) {
        for (std::size_t k = 0; k < kVoiceValues; ++k) b.move_i(kVoiceValsFrame[k + 1], kPresetNine[k]);
    } else {
        static_assert(kPresetBlock.size() == kLastBlockPreset);
        const GlobalEntry& first = *kPresetBlock[static_cast<std::size_t>(b.read(kPreset) - 1)];
        for (std::size_t k = 0; k < kVoiceValues; ++k) {
            b.copyvar(kVoiceValsFrame[k + 1], kGlobalRegistry[first.declaration + kBlockOffset[k]]);
        }
    }
    for (std::uint32_t k = 1; k <= kVoiceValues; ++k) b.write_back(kVoiceValsFrame[k], k + 1);
    return b.succeed();
}

// assign_prestored_voice_vals: start, end (in and out), the preset
// number, and the preset's eight values.
constexpr auto kAssignFrame = frame(kPointer, kPointer, kShort, kShort, kShort, kShort, kShort, kShort, kShort,
                                    kShort, kShort);

std::int32_t assign_prestored_voice_vals_steps(RuleBody& b) {
    constexpr Local kStart = kAssignFrame[0];   // parameter 1
    constexpr Local kEnd = kAssignFrame[1];     // parameter 2 (in and out)
    constexpr Local kPreset = kAssignFrame[2];  // parameter 3
    constexpr Local kVocalTract = kAssignFrame[3];
    constexpr Local kHeadSize = kAssignFrame[4];
    constexpr Local kPitchBaseline = kAssignFrame[5];
    constexpr Local kPitchFluct = kAssignFrame[6];
    constexpr Local kBreathiness = kAssignFrame[7];
    constexpr Local kRoughness = kAssignFrame[8];
    constexpr Local kVolume = kAssignFrame[9];
    constexpr Local kSpeed = kAssignFrame[10];
    constexpr Label kApply = 2;
    constexpr Label kNoSuchPreset = 3;
    constexpr Label kDone = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.bind(kPreset, 3);
    for (std::size_t k = 3; k < 3 + kVoiceValues; ++k) b.numeric_local(kAssignFrame[k]);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The preset's values; a number that names no preset
                     // resumes at step 3.
                b.starttest(kNoSuchPreset);
                step = b.call<"get_formant_voice_vals">(kPreset, kVocalTract, kHeadSize, kPitchBaseline, kPitchFluct,
                                                        kBreathiness, kRoughness, kVolume, kSpeed) != 0
                           ? b.backtrack()
                           : kApply;
                break;
            case kApply:  // Each value put into effect and told to the client,
                          // the volume before the speed; then the pause where
                          // the voice changes, if it does.
                b.call<"apply_vocal_tract_val">(kVocalTract);
                b.call<"apply_head_size_val">(kHeadSize);
                b.call<"apply_pitch_baseline_val">(kPitchBaseline);
                b.call<"apply_pitch_fluct_val">(kPitchFluct);
                b.call<"apply_roughness_val">(kRoughness);
                b.call<"apply_breathiness_val">(kBreathiness);
                b.call<"apply_volume_val">(kVolume);
                b.call<"apply_speed_val">(kSpeed);
                b.call<"insert_voice_change_pause">(kStart, kEnd);
                step = kDone;
                break;
            case kNoSuchPreset:  // No such preset: the annotation is read out,
                                 // and still counts as handled.
                b.call<"handle_invalid_anno">(kStart, kEnd);
                step = kDone;
                break;
            case kDone:
                b.write_back(kEnd, 2);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

// insert_voice_change_pause: start, end, the pause phone, and the klatt
// unit before the annotation.
constexpr auto kPauseFrame = frame(kPointer, kPointer, token_of(Stream::phone), token_of(Stream::klatt));

constexpr std::uint8_t kPhoneName = field_of(Stream::phone, "name");
constexpr std::uint8_t kManner = field_of(Stream::phone, "manner_of_artic");
constexpr std::uint8_t kPausePhone = value_of(Stream::phone, "name", "#");
constexpr std::uint8_t kVoiceChange = value_of(Stream::phone, "manner_of_artic", "VC");
// The voice settings whose change is heard, in the order compared.
constexpr std::array<std::uint8_t, 4> kAudibleFields = {
    field_of(Stream::klatt, "hed_size"), field_of(Stream::klatt, "vocal_tract"), field_of(Stream::klatt, "Midline"),
    field_of(Stream::klatt, "Rangeval")};

std::int32_t insert_voice_change_pause_steps(RuleBody& b) {
    constexpr Local kStart = kPauseFrame[0];  // parameter 1
    constexpr Local kEnd = kPauseFrame[1];    // parameter 2
    constexpr Local kPause = kPauseFrame[2];  // the pause phone
    constexpr Local kPrev = kPauseFrame[3];   // the voice of the words before
    constexpr Label kPreviousVoice = 3;
    constexpr Label kCompare = 4;
    b.bind(kStart, 1);
    b.bind(kEnd, 2);
    b.token_local(kPause);
    b.token_local(kPrev);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // Nothing is spoken before the input's start: no pause there.
                b.lpta_loadp(kStart);
                b.lpta_ctxtl(Stream::word);
                b.rpta_loadp(global::text::input_start);
                if (b.compare_ptas() == 0 && b.testeq() == 0) return b.fail();
                step = 2;
                break;
            case 2:  // No second pause: a pause phone right before the annotation,
                     // with no word boundary since it, keeps another out. Without a
                     // phone stream there, go on at step 3.
                b.starttest(kPreviousVoice);
                b.lpta_loadp(kStart);
                if (b.lpta_tstctxtl(Stream::phone) != 0 || b.setscan_l(Stream::phone) != 0 ||
                    b.test_synch(kPreviousVoice, 1, constant::annotations::voice_pause_fence) == 0) {
                    step = b.backtrack();
                    break;
                }
                if (b.test_string_s(Stream::phone, 1, constant::annotations::voice_pause_phone) == 0) return b.fail();
                step = b.backtrack();
                break;
            case kPreviousVoice:  // The voice of the words before: the klatt unit
                                  // left of the annotation, or none (all fields 0).
                b.starttest(kCompare);
                b.lpta_loadp(kStart);
                step = b.lpta_tstctxtl(Stream::klatt) != 0 || b.setscan_l(Stream::klatt) != 0 || b.savetok(kPrev) != 0
                           ? b.backtrack()
                           : kCompare;
                break;
            case kCompare: {  // A change that is not heard makes no pause.
                bool unchanged = true;
                for (std::uint8_t k : kAudibleFields) {
                    unchanged = unchanged && same_value(b, field(global::text::voice_template, k), field(kPrev, k));
                }
                if (unchanged) return b.fail();
                step = 5;
                break;
            }
            case 5:  // The pause phone spans the annotation.
                b.move_i(field(kPause, kPhoneName), kPausePhone);
                b.move_i(field(kPause, kManner), kVoiceChange);
                b.lpta_loadp(kStart);
                b.rpta_loadp(kEnd);
                if (b.insert_2ptv(Stream::phone, kPause, 0) != 0) return b.fail();
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("get_formant_voice_vals", kVoiceValsFrame), &get_formant_voice_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("assign_prestored_voice_vals", kAssignFrame), &assign_prestored_voice_vals_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("insert_voice_change_pause", kPauseFrame), &insert_voice_change_pause_steps>)

}  // namespace lorvana
