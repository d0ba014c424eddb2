// The registration procedures of rule modules f61_02 (language and voices)
// and f61_22 (the Portuguese phonemes): the language, its voices and its
// phonemes described to a host. Nothing in this system runs them, and the
// runtime's registration calls register nothing; the engine takes its voices
// and phonemes from its configuration text, which carries the same values.
#include <cstdint>

#include "rules/procedures/driver/driver_constants.h"
#include "rules/program/global_registry.h"
#include "rules/program/rule_body.h"

namespace lorvana {
namespace {

// The number of the Portuguese language, and its one dialect.
constexpr std::int16_t kPortuguese = 7;
constexpr std::int16_t kDialect = 0;

constexpr std::uint8_t kLanguageNameLength = 16;
constexpr std::uint8_t kSapiTagLength = 5;

// The voice parameter blocks: eighty consecutive shorts, eight per block,
// stored as gender, pitch baseline, speed, volume, head size, pitch
// fluctuation, roughness, breathiness.
constexpr std::uint16_t kFirstVoiceParameter = global::voice_params_0_gender.declaration;
static_assert(kGlobalRegistry[kFirstVoiceParameter + 79].name == "voice_params_9_breathiness");

// A block's eight cells in the order a registration passes them (that of a
// configuration voice row): gender, head size, pitch baseline, pitch
// fluctuation, roughness, breathiness, speed, volume.
struct VoiceCells {
    Var p[8];
};
constexpr std::uint8_t kRegistrationOrder[8] = {0, 4, 1, 5, 6, 7, 2, 3};
constexpr VoiceCells voice_cells(std::uint16_t block) {
    VoiceCells v{{global::voice_params_0_gender, global::voice_params_0_gender, global::voice_params_0_gender,
                  global::voice_params_0_gender, global::voice_params_0_gender, global::voice_params_0_gender,
                  global::voice_params_0_gender, global::voice_params_0_gender}};
    for (std::uint16_t k = 0; k < 8; ++k) {
        v.p[k] = Var(kGlobalRegistry[kFirstVoiceParameter + 8 * block + kRegistrationOrder[k]]);
    }
    return v;
}

// ---- RuvelProc_registerLanguages ----------------------------------------
// RuvelProc_registerLanguages: language, dialect, two further numbers and
// five flags.
constexpr auto kRegisterLanguagesFrame = uniform_frame<9>(kShort);
constexpr Local kLanguage = kRegisterLanguagesFrame[0];
constexpr Local kDialectCell = kRegisterLanguagesFrame[1];
constexpr Local kFurtherA = kRegisterLanguagesFrame[2];  // 6
constexpr Local kFurtherB = kRegisterLanguagesFrame[3];  // 1
constexpr Local kFlag[5] = {kRegisterLanguagesFrame[4], kRegisterLanguagesFrame[5], kRegisterLanguagesFrame[6],
                            kRegisterLanguagesFrame[7], kRegisterLanguagesFrame[8]};

// ---- setup_lang_reg --------------------------------------------------------
// setup_lang_reg: the language and its dialect (out).
constexpr auto kSetupLangRegFrame = frame(kShort, kShort);
constexpr Local kSetupLanguage = kSetupLangRegFrame[0];  // parameter 1 (out)
constexpr Local kSetupDialect = kSetupLangRegFrame[1];   // parameter 2 (out)

// ---- register_SAPI_voices ------------------------------------------------
struct SapiVoice {
    std::int16_t first;
    std::uint16_t block;
    std::int16_t second;
    std::int16_t third;
};
constexpr SapiVoice kSapiVoices[7] = {
    {1, 0, 30, 1}, {2, 1, 30, 1}, {3, 9, 30, 1}, {1, 2, 30, 1}, {1, 3, 6, 1}, {1, 4, 70, 1}, {1, 5, 70, 1},
};
// register_SAPI_voices: its three numbers.
constexpr auto kSapiVoicesFrame = frame(kShort, kShort, kShort);
constexpr Local kSapiFirst = kSapiVoicesFrame[0];
constexpr Local kSapiSecond = kSapiVoicesFrame[1];
constexpr Local kSapiThird = kSapiVoicesFrame[2];

// ---- register_voices ------------------------------------------------------
struct HostVoice {
    std::int16_t number;
    std::uint8_t name_length;
    std::uint16_t block;
};
// In registration order; the names are constants constant::driver::first_voice_name + k.
constexpr HostVoice kHostVoices[8] = {
    {1, 4, 0}, {2, 7, 2}, {3, 5, 3}, {7, 3, 5}, {8, 3, 4}, {4, 5, 6}, {5, 7, 7}, {6, 6, 8},
};
// register_voices: four parameters and the voice number.
constexpr auto kRegisterVoicesFrame = frame(kShort, kShort, kShort, kShort, kShort);
constexpr Local kVoiceLanguage = kRegisterVoicesFrame[0];  // parameter 1
constexpr Local kVoiceDialect = kRegisterVoicesFrame[1];   // parameter 2
constexpr Local kVoiceThird = kRegisterVoicesFrame[2];     // parameter 3, not used
constexpr Local kVoiceFourth = kRegisterVoicesFrame[3];    // parameter 4, not used
constexpr Local kVoiceNumber = kRegisterVoicesFrame[4];

// ---- register_por_phones --------------------------------------------------
// A phoneme: its name's two character codes (0 for a one-character name),
// then the eight values its configuration row carries too; numbers 3 to 7
// of the fifteen are 0.
struct PhonemeRow {
    std::int16_t name[2];
    std::int16_t values[8];
};
constexpr PhonemeRow kPhonemes[36] = {
    {{69, 0}, {50, 100, 128, 75, 130, 175, 0, 125}},     // E
    {{78, 0}, {50, 100, 128, 75, 130, 130, 0, 0}},       // N
    {{82, 0}, {50, 100, 128, 75, 130, 130, 0, 0}},       // R
    {{83, 0}, {75, 125, 128, 100, 130, 130, 0, 200}},    // S
    {{87, 0}, {25, 0, 130, 90, 60, 60, 0, 255}},         // W
    {{89, 0}, {25, 150, 128, 50, 130, 130, 0, 255}},     // Y
    {{90, 0}, {75, 125, 128, 100, 130, 130, 0, 200}},    // Z
    {{97, 0}, {100, 125, 128, 200, 150, 130, 150, 150}}, // a
    {{98, 0}, {0, 100, 128, 0, 0, 0, 0, 200}},           // b
    {{99, 0}, {25, 0, 130, 150, 60, 60, 0, 255}},        // c
    {{100, 0}, {75, 150, 128, 50, 130, 130, 255, 0}},    // d
    {{101, 0}, {50, 100, 128, 75, 130, 175, 0, 255}},    // e
    {{102, 0}, {10, 100, 128, 25, 130, 0, 0, 200}},      // f
    {{103, 0}, {50, 100, 128, 75, 130, 130, 0, 0}},      // g
    {{105, 0}, {25, 150, 128, 50, 130, 130, 0, 255}},    // i
    {{107, 0}, {50, 100, 128, 75, 130, 130, 0, 0}},      // k
    {{108, 0}, {75, 150, 128, 50, 130, 130, 255, 0}},    // l
    {{109, 0}, {0, 100, 128, 0, 0, 0, 0, 200}},          // m
    {{110, 0}, {75, 150, 128, 50, 130, 130, 255, 0}},    // n
    {{111, 0}, {25, 0, 130, 130, 60, 60, 0, 255}},       // o
    {{112, 0}, {0, 100, 128, 0, 0, 0, 0, 200}},          // p
    {{114, 0}, {75, 150, 128, 50, 130, 130, 255, 0}},    // r
    {{115, 0}, {50, 100, 128, 75, 130, 130, 150, 0}},    // s
    {{116, 0}, {75, 150, 128, 50, 130, 130, 255, 0}},    // t
    {{117, 0}, {25, 0, 130, 90, 60, 60, 0, 255}},        // u
    {{118, 0}, {10, 100, 128, 25, 130, 0, 0, 200}},      // v
    {{119, 0}, {25, 0, 130, 90, 60, 60, 0, 255}},        // w
    {{121, 0}, {25, 150, 128, 50, 130, 130, 0, 255}},    // y
    {{122, 0}, {50, 100, 128, 75, 130, 130, 150, 0}},    // z
    {{164, 0}, {0, 170, 128, 0, 0, 0, 0, 0}},            // the sentence mark
    {{108, 121}, {25, 150, 128, 50, 130, 130, 0, 255}},  // ly
    {{97, 126}, {100, 125, 128, 200, 150, 130, 150, 150}},  // a~
    {{101, 126}, {50, 100, 128, 75, 130, 175, 0, 255}},  // e~
    {{105, 126}, {25, 150, 128, 50, 130, 130, 0, 255}},  // i~
    {{111, 126}, {25, 0, 130, 130, 60, 60, 0, 255}},     // o~
    {{117, 126}, {25, 0, 130, 90, 60, 60, 0, 255}},      // u~
};
constexpr Label kPhonemeCount = 36;
// register_por_phones: two parameters and a row's fifteen numbers.
constexpr auto kPhonesFrame = uniform_frame<17>(kShort);
constexpr Local kPhoneLanguage = kPhonesFrame[0];  // parameter 1
constexpr Local kPhoneDialect = kPhonesFrame[1];   // parameter 2
constexpr Local kRowNumber[15] = {
    kPhonesFrame[2],  kPhonesFrame[3],  kPhonesFrame[4],  kPhonesFrame[5],  kPhonesFrame[6],
    kPhonesFrame[7],  kPhonesFrame[8],  kPhonesFrame[9],  kPhonesFrame[10], kPhonesFrame[11],
    kPhonesFrame[12], kPhonesFrame[13], kPhonesFrame[14], kPhonesFrame[15], kPhonesFrame[16],
};

std::int32_t RuvelProc_registerLanguages_steps(RuleBody& b) {
    b.numeric_local(kLanguage);
    b.numeric_local(kDialectCell);
    b.numeric_local(kFurtherA);
    b.numeric_local(kFurtherB);
    for (const Local& f : kFlag) b.numeric_local(f);
    b.no_fence();
    for (Label step = 1;;) {
        switch (step) {
            case 1:  // The voice blocks, then the SAPI voices; the language
                     // and its dialect.
                b.call<"set_voice_param_constants">();
                b.call<"register_SAPI_voices">();
                b.move_i(kFurtherA, 6);
                b.move_i(kFurtherB, 1);
                b.call<"setup_lang_reg">(kLanguage, kDialectCell);
                step = 2;
                break;
            case 2:  // The language, over the name just inserted; whatever
                     // the host answers, the voices follow.
                b.starttest(4);
                for (const Local& f : kFlag) b.move_i(f, 1);
                step = b.registerLanguage(kLanguage, kDialectCell, kFurtherA, kFurtherB, global::ruvel_start,
                                          global::ruvel_end, kFlag[0], kFlag[1], kFlag[2], kFlag[3],
                                          kFlag[4]) != 0
                           ? b.backtrack()
                           : 4;
                break;
            case 4:  // The voices, over an empty structure; then the
                     // phonemes, numbered from 0; the structure is left empty.
                b.initruvel(kStreamTotal, constant::driver::all_streams);
                b.call<"register_voices">(kLanguage, kDialectCell, kFurtherA, kFurtherB);
                b.move_i(global::phoneme_number, 0);
                b.call<"register_por_phones">(kLanguage, kDialectCell);
                b.initruvel(kStreamTotal, constant::driver::all_streams);
                return b.succeed();
            default:
                return b.fail_at(step);
        }
    }
}

std::int32_t setup_lang_reg_steps(RuleBody& b) {
    b.bind(kSetupLanguage, 1);
    b.bind(kSetupDialect, 2);
    b.no_fence();
    // The language's name spans the structure; only then are the language
    // and its dialect known to the caller.
    b.lpta_rpta_loadp(global::ruvel_start, global::ruvel_end);
    if (b.insert_2pt_s(Stream::inp, kLanguageNameLength, constant::driver::language_name, 0) != 0) return b.fail();
    b.move_i(kSetupLanguage, kPortuguese);
    b.move_i(kSetupDialect, kDialect);
    b.write_back(kSetupLanguage, 1);
    b.write_back(kSetupDialect, 2);
    return b.succeed();
}

std::int32_t register_SAPI_voices_steps(RuleBody& b) {
    b.numeric_local(kSapiFirst);
    b.numeric_local(kSapiSecond);
    b.numeric_local(kSapiThird);
    b.no_fence();
    // The language tag spans the structure.
    b.lpta_rpta_loadp(global::ruvel_start, global::ruvel_end);
    if (b.insert_2pt_s(Stream::inp, kSapiTagLength, constant::driver::sapi_language_tag, 0) != 0) return b.fail();
    // Registration k is a test of label k, which resumes at the next
    // registration: whatever the host answers, the next one follows.
    for (Label step = 0;;) {
        if (step < 0 || step > 7) return b.fail_at(step);
        if (step == 7) {  // The structure is left empty.
            b.initruvel(kStreamTotal, constant::driver::all_streams);
            return b.succeed();
        }
        const SapiVoice& v = kSapiVoices[step];
        const VoiceCells p = voice_cells(v.block);
        const Label label = static_cast<Label>(step + 1);
        b.starttest(label);
        b.move_i(kSapiFirst, v.first);
        b.move_i(kSapiSecond, v.second);
        b.move_i(kSapiThird, v.third);
        step = b.registerSAPIVoice(kSapiFirst, global::ruvel_start, global::ruvel_end, p.p[0], p.p[1], p.p[2],
                                   p.p[3], p.p[4], p.p[5], p.p[6], p.p[7], kSapiSecond, kSapiThird) != 0
                   ? b.backtrack()
                   : label;
    }
}

std::int32_t register_voices_steps(RuleBody& b) {
    b.bind(kVoiceLanguage, 1);
    b.bind(kVoiceDialect, 2);
    b.bind(kVoiceThird, 3);
    b.bind(kVoiceFourth, 4);
    b.numeric_local(kVoiceNumber);
    b.no_fence();
    // Voice k is a test of label k, which resumes at the next voice.
    for (Label step = 0;;) {
        if (step < 0 || step > 8) return b.fail_at(step);
        if (step == 8) return b.succeed();
        // The voice's name joins the structure (the names before it stay),
        // then the voice is registered over it; whatever the host answers,
        // the next voice follows. A name that cannot be inserted ends the
        // registrations.
        const HostVoice& v = kHostVoices[step];
        const VoiceCells p = voice_cells(v.block);
        b.lpta_rpta_loadp(global::ruvel_start, global::ruvel_end);
        const Constant name{static_cast<std::uint16_t>(constant::driver::first_voice_name.index + step)};
        if (b.insert_2pt_s(Stream::inp, v.name_length, name, 0) != 0) return b.fail();
        const Label label = static_cast<Label>(step + 1);
        b.starttest(label);
        b.move_i(kVoiceNumber, v.number);
        step = b.registerVoice(kVoiceLanguage, kVoiceDialect, kVoiceNumber, global::ruvel_start, global::ruvel_end,
                               p.p[0], p.p[1], p.p[2], p.p[3], p.p[4], p.p[5], p.p[6], p.p[7]) != 0
                   ? b.backtrack()
                   : label;
    }
}

std::int32_t register_por_phones_steps(RuleBody& b) {
    b.bind(kPhoneLanguage, 1);
    b.bind(kPhoneDialect, 2);
    for (const Local& n : kRowNumber) b.numeric_local(n);
    b.no_fence();
    // Row k is tried under label k + 1; a failed registration resumes there
    // too. Either way the phoneme number grows and the next row follows.
    for (Label step = 0;;) {
        if (step < 0 || step > kPhonemeCount) return b.fail_at(step);
        if (step > 0) {
            b.assign(global::phoneme_number, b.read(global::phoneme_number) + 1);
            if (step == kPhonemeCount) return b.succeed();
        }
        const PhonemeRow& row = kPhonemes[step];
        const Label label = static_cast<Label>(step + 1);
        b.starttest(label);
        b.move_i(kRowNumber[0], row.name[0]);
        b.move_i(kRowNumber[1], row.name[1]);
        for (int k = 2; k < 7; ++k) b.move_i(kRowNumber[k], 0);
        for (int k = 0; k < 8; ++k) b.move_i(kRowNumber[7 + k], row.values[k]);
        step = b.registerPhoneme(kPhoneLanguage, kPhoneDialect, global::phoneme_number, kRowNumber[0],
                                 kRowNumber[1], kRowNumber[2], kRowNumber[3], kRowNumber[4], kRowNumber[5],
                                 kRowNumber[6], kRowNumber[7], kRowNumber[8], kRowNumber[9], kRowNumber[10],
                                 kRowNumber[11], kRowNumber[12], kRowNumber[13], kRowNumber[14]) != 0
                   ? b.backtrack()
                   : label;
    }
}

}  // namespace

LORVANA_RULE_BODY(BodyOf<body_shape("RuvelProc_registerLanguages", kRegisterLanguagesFrame), &RuvelProc_registerLanguages_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("register_SAPI_voices", kSapiVoicesFrame), &register_SAPI_voices_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("setup_lang_reg", kSetupLangRegFrame), &setup_lang_reg_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("register_voices", kRegisterVoicesFrame), &register_voices_steps>)
LORVANA_RULE_BODY(BodyOf<body_shape("register_por_phones", kPhonesFrame), &register_por_phones_steps>)

}  // namespace lorvana
