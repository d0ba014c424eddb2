#include "rules/program/global_registry.h"

#include <gtest/gtest.h>

#include "rules/program/global_family_names.h"
#include "rules/program/rule_body.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace lorvana {
namespace {

const char* kind_word(GlobalKind kind) {
    switch (kind) {
        case GlobalKind::Short: return "short";
        case GlobalKind::Pointer: return "pointer";
        case GlobalKind::Fixed: return "fixed";
        case GlobalKind::Token: return "token";
        case GlobalKind::Int: return "int";
    }
    return "?";
}

TEST(GlobalRegistry, EveryGlobalAgreesWithTheLayout) {
    std::map<GlobalKind, std::uint16_t> counts;
    for (std::size_t d = 0; d < kGlobalCount; ++d) {
        SCOPED_TRACE(d);
        const GlobalEntry& e = kGlobalRegistry[d];
        EXPECT_EQ(e.declaration, d);
        EXPECT_EQ(static_cast<std::uint8_t>(e.kind), kGlobalLayout[d]);
        EXPECT_EQ(e.nth, counts[e.kind]++);
        EXPECT_EQ(e.offset, kGlobalPlaces[d].offset);
        EXPECT_EQ(global_of_kind(e.kind, e.nth), &e);
    }
    EXPECT_EQ(counts[GlobalKind::Short], 593);
    EXPECT_EQ(counts[GlobalKind::Pointer], 98);
    EXPECT_EQ(counts[GlobalKind::Fixed], 57);
    EXPECT_EQ(counts[GlobalKind::Token], 20);
    EXPECT_EQ(counts[GlobalKind::Int], 3);
    EXPECT_EQ(global_of_kind(GlobalKind::Int, 3), nullptr);
}

TEST(GlobalRegistry, NamesAreUniqueAndEachFamilysNameMeansOneGlobal) {
    std::set<std::string_view> canonical;
    std::map<std::pair<std::string, std::string>, int> called;  // (family, name) -> globals
    for (const GlobalEntry& e : kGlobalRegistry) {
        SCOPED_TRACE(std::string(e.name));
        EXPECT_TRUE(canonical.insert(e.name).second);
        EXPECT_EQ(global_named(e.name), &e);
        if (e.name.starts_with("g_")) {
            // A global nobody names yet: its placeholder says its kind and place.
            EXPECT_EQ(e.name, "g_" + std::string(kind_word(e.kind)) + "_" + std::to_string(e.nth));
            EXPECT_TRUE(e.aliases.empty());
        }
        std::string_view rest = e.aliases;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            const std::string_view alias = rest.substr(0, space);
            const std::size_t colon = alias.find(':');
            ASSERT_NE(colon, std::string_view::npos) << alias;
            const std::string family(alias.substr(0, colon));
            const std::string name(alias.substr(colon + 1));
            ++called[{family, name}];
            EXPECT_EQ(global_called(family, name), &e) << alias;
            rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
        }
    }
    for (const auto& [key, count] : called) EXPECT_EQ(count, 1) << key.first << ":" << key.second;
    // Where the driver names a global, the canonical name is one of its.
    for (const GlobalEntry& e : kGlobalRegistry) {
        if (e.aliases.find("driver:") == std::string_view::npos) continue;
        EXPECT_EQ(global_called("driver", e.name), &e) << e.name;
    }
    EXPECT_EQ(global_named("no_such_global"), nullptr);
    EXPECT_EQ(global_called("durations", "F1_start"), nullptr);
}

// One global as the rule families count it: by declaration number, by n-th
// of its kind, by name.
TEST(GlobalRegistry, CrossFamilyIdentitiesHold) {
    // The language codes 1 to 6, 10, 7, 8, 9: short globals 474 to 483 are
    // declarations 628 to 637.
    const int codes[] = {1, 2, 3, 4, 5, 6, 10, 7, 8, 9};
    for (std::uint16_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const GlobalEntry* e = global_of_kind(GlobalKind::Short, 474 + i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->declaration, 628 + i);
        const std::string name = codes[i] == 7 ? "lang_portuguese" : "lang_code_" + std::to_string(codes[i]);
        EXPECT_EQ(e->name, name);
    }
    EXPECT_EQ(global::lang_portuguese.declaration, 635);
    EXPECT_EQ(global_called("morphology", "portuguese_language"), &kGlobalRegistry[635]);

    struct Identity {
        const char* family;
        const char* name;
        std::uint16_t declaration;
    };
    const Identity identities[] = {
        // The language in force, four names for one cell.
        {"driver", "current_language", 627}, {"morphology", "language", 627},
        {"durations", "cur_lang", 627},      {"acoustics", "cur_language", 627},
        // One name, two cells: the families' syll_stress differ.
        {"durations", "syll_stress", 52},    {"acoustics", "syll_stress", 54},
        // Pointer globals 1 and 2 bound the whole structure.
        {"driver", "ruvel_start", 1},        {"driver", "ruvel_end", 2},
        // Pointer global 19, the current word's start.
        {"acoustics", "cur_word", 20},       {"durations", "word_start", 20},
        {"durations", "nuc_dur", 511},       {"acoustics", "F1_start", 586},
        // The word and syllable walk of the driver, as the speech families read it.
        {"driver", "word_cursor", 20},       {"intonation", "word_start", 20},
        {"driver", "current_word", 21},      {"durations", "word_end", 21},
        {"driver", "word_stress_pos", 54},   {"durations", "stress_position", 54},
        {"driver", "inton_pos_0", 57},       {"intonation", "position_before", 57},
        // One name, two cells: the driver's phrase_start is not the
        // intonation phrase's; that one is the driver's phrase_left.
        {"driver", "phrase_left", 103},      {"intonation", "phrase_start", 103},
        // The klatt units of the current, previous and next word.
        {"driver", "klatt_prev", 609},       {"intonation", "klatt_vals", 609},
        {"driver", "klatt_prev2", 610},      {"driver", "klatt_cur", 611},
        // Constants: tone codes, the no-tone code, the stream-array numbers.
        {"driver", "nucl_kind_2", 388},      {"intonation", "tone_high", 388},
        {"driver", "tone_type_0", 218},      {"intonation", "nuclear_tone_none", 218},
        {"driver", "track_F0", 130},         {"intonation", "f0_track_code", 130},
        // The Portuguese phrase-break limits under both families' names.
        {"driver", "unpuncted_phrase_min", 365}, {"morphology", "max_unpuncted_break_priority", 365},
        {"driver", "min_token_b", 368},      {"morphology", "prio2_min_tokens_right", 368},
        // The special phrase kinds, and the last phrase's number.
        {"driver", "curr_phr_2", 360},       {"phrasing", "tag_ctx", 360},
        {"phrasing", "last_phrase_number", 353},
        // What the text rules set is what the number and dictionary rules
        // read: the reading mode, the number's kind, the hyphen's switch,
        // the previous number, the word being prepared.
        {"text", "spell_mode", 266},         {"morphology", "single_char_mode", 266},
        {"text", "number_kind", 396},        {"morphology", "number_kind", 396},
        {"text", "hyphen_between_nums_flag", 404}, {"morphology", "hyphen_alt_reading", 404},
        {"text", "prev_digit_count_flag", 400}, {"morphology", "prev_number_is_one", 400},
        {"text", "new_word", 447},           {"morphology", "word_token", 447},
        {"driver", "num_form_6", 238},       {"morphology", "dash_kind", 238},
        // Fixed global 9: the driver's offset_val_9, the acoustics' time.
        {"driver", "offset_val_9", 173},     {"acoustics", "prev_phone_end_time", 173},
    };
    for (const Identity& id : identities) {
        SCOPED_TRACE(std::string(id.family) + ":" + id.name);
        const GlobalEntry* e = global_called(id.family, id.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->declaration, id.declaration);
    }
    EXPECT_EQ(global::nuc_dur.kind, GlobalKind::Fixed);
    EXPECT_EQ(global::word_stress_copy.declaration, 30);
    EXPECT_EQ(global::F1_start.nth, 448);
    EXPECT_EQ(global::inton_pos_2.nth, 25);
    EXPECT_EQ(global::phrase_mark_36.nth, 36);
    EXPECT_EQ(global::syll_offset_13.kind, GlobalKind::Fixed);
    EXPECT_EQ(global::syll_offset_13.nth, 13);
    EXPECT_EQ(global::ruvel_start.offset, kGlobalPlaces[1].offset);
}


// A family's name is its global's entry itself, so it names the same cell
// wherever a body uses it; a family's name that is another global's
// canonical name still means its own global.
static_assert(&global::text::chars_read == &global::char_count_value);
static_assert(&global::driver::ruvel_start == &global::ruvel_start);
static_assert(&global::intonation::phrase_start == &global::phrase_left);
static_assert(global::intonation::phrase_start.offset != global::phrase_start.offset);
static_assert(&global::text::structure_start == &global::ruvel_start);
static_assert(&global::acoustics::syll_stress == &global::word_stress_pos);
static_assert(global::durations::word_start.offset == global::word_cursor.offset);
static_assert(Var(global::text::input_end).offset == Var(global::input_end).offset);

// The generated table lists every family's name once, each the global that
// the registry's lookup by family and name finds (the lookup answers the
// registry's row of it).
TEST(GlobalRegistry, EveryFamilysNameIsTheGlobalTheRegistryCallsSo) {
    std::set<std::pair<std::string_view, std::string_view>> listed;
    for (const GlobalFamilyName& f : kGlobalFamilyNames) {
        SCOPED_TRACE(std::string(f.family) + ":" + std::string(f.name));
        EXPECT_TRUE(listed.insert({f.family, f.name}).second);
        const GlobalEntry* called = global_called(f.family, f.name);
        ASSERT_NE(called, nullptr);
        EXPECT_EQ(called, &kGlobalRegistry[f.entry->declaration]);
        EXPECT_EQ(called->name, f.entry->name);
    }
    for (const GlobalEntry& e : kGlobalRegistry) {
        std::string_view rest = e.aliases;
        while (!rest.empty()) {
            const std::size_t space = rest.find(' ');
            const std::string_view alias = rest.substr(0, space);
            const std::size_t colon = alias.find(':');
            EXPECT_TRUE(listed.contains({alias.substr(0, colon), alias.substr(colon + 1)})) << alias;
            rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
        }
    }
}

// Cells that a name-only family names and a numbering family numbers: the
// constants and per-sentence values the driver sets are the ones the
// duration, intonation and acoustic rules read.
TEST(GlobalRegistry, DriverNamesMeetTheNumberedCells) {
    struct Identity {
        const char* family;
        const char* name;
        std::uint16_t declaration;
    };
    const Identity identities[] = {
        // The unit kinds, shortest units and pause lengths of the duration rules.
        {"driver", "dur_kind_0", 71},          {"durations", "seg_kind", 71},
        {"driver", "dur_kind_1", 70},          {"durations", "burst_kind", 70},
        {"driver", "dur_kind_3", 72},          {"durations", "trans_kind", 72},
        {"driver", "min_dur_kind_3", 444},     {"durations", "min_seg_dur", 444},
        {"driver", "min_dur_kind_1", 445},     {"durations", "min_trans_dur", 445},
        {"driver", "pause_dur_50", 442},       {"driver", "pause_dur_25", 443},
        // What the driver's post-nuclear hook compares with its zero constants.
        {"driver", "syll_inton_position", 53}, {"intonation", "syll_nucl_position", 53},
        {"driver", "nuclear_tone_type", 379},  {"intonation", "nuclear_tone_kind", 379},
        // Reset with each sentence or once at start, under the acoustic names.
        {"driver", "synth_range_val", 483},    {"acoustics", "range_tail", 483},
        {"driver", "acoustic_nuc", 210},       {"acoustics", "silence_pause_mode", 210},
        {"driver", "syll_level_val", 403},     {"acoustics", "flutter_value", 403},
        {"driver", "speech_switch", 262},      {"text", "speech_on", 262},
        {"acoustics", "speech_output_state", 262}, {"acoustics", "speech_output_on", 260},
        // The klatt units of the previous and the next word; the template for new words.
        {"driver", "klatt_prev2", 610},        {"intonation", "prev_klatt_vals", 610},
        {"driver", "klatt_cur", 611},          {"intonation", "next_klatt_vals", 611},
        {"driver", "klatt_template", 448},     {"acoustics", "next_klatt", 448},
        {"driver", "voice_token", 448},
        // The engine input's last character, read by the driver and by gettok.
        {"driver", "input_token", 124},        {"text", "input_char", 124},
        // The pending preset tone and the voice's declination settings.
        {"intonation", "preset_tone_time_percent", 86}, {"intonation", "preset_tone_range_percent", 87},
        {"intonation", "base_decl_level", 384}, {"intonation", "range_decl_scale", 387},
        // The consonant targets under the intonation family's names.
        {"intonation", "seg_ah", 541},         {"acoustics", "AH_target", 541},
        {"intonation", "seg_af", 542},         {"intonation", "fric_ab", 551},
        {"intonation", "burst_af", 568},       {"intonation", "burst_ab", 580},
        {"intonation", "seg_ah_done", 571},    {"acoustics", "AH_set", 571},
        {"intonation", "seg_fric_done", 572},  {"acoustics", "fric_off", 572},
        {"intonation", "partial_voicing_off", 534},
        // The phrasing family's punctuation and question codes.
        {"phrasing", "alt_quest", 32},         {"driver", "tone_type_27", 32},
        {"phrasing", "semicolon_punct", 229},  {"phrasing", "inner_exclam_punct", 232},
        {"phrasing", "exclam2_punct", 231},    {"phrasing", "phrase_prediction", 370},
        // Word phonology reads the text and morphology families' flags.
        {"phonology", "spr_word", 461},        {"phonology", "user_root_found", 409},
        {"phonology", "mid_vowel_e", 294},     {"morphology", "mid_vowel_e", 294},
    };
    for (const Identity& id : identities) {
        SCOPED_TRACE(std::string(id.family) + ":" + id.name);
        const GlobalEntry* e = global_called(id.family, id.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->declaration, id.declaration);
    }

    // The acoustic family counts within a kind.
    struct Counted {
        const char* name;
        GlobalKind kind;
        std::uint16_t nth;
    };
    const Counted counted[] = {
        {"cur_klatt", GlobalKind::Token, 14},       {"next_klatt", GlobalKind::Token, 11},
        {"range_tail", GlobalKind::Fixed, 22},      {"flutter_value", GlobalKind::Short, 292},
        {"silence_pause_mode", GlobalKind::Short, 110},
    };
    for (const Counted& c : counted) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(global_called("acoustics", c.name), global_of_kind(c.kind, c.nth));
    }
    // Its stress-level constants 0 to 4 are short globals 23 to 27, the
    // driver's syllable positions; its yes and no are short globals 90, 91.
    for (std::uint16_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const GlobalEntry* e = global_of_kind(GlobalKind::Short, 23 + i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->declaration, 57 + i);
        EXPECT_EQ(e->name, "inton_pos_" + std::to_string(i));
    }
    EXPECT_EQ(global_of_kind(GlobalKind::Short, 90)->declaration, global::yes_val.declaration);
    EXPECT_EQ(global_of_kind(GlobalKind::Short, 91)->declaration, global::no_val.declaration);
}

}  // namespace
}  // namespace lorvana
