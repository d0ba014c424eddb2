#include "rules/program/global_registry.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(global::F1_start.nth, 448);
    EXPECT_EQ(global::inton_pos_2.nth, 25);
    EXPECT_EQ(global::phrase_mark_36.nth, 36);
    EXPECT_EQ(global::syll_offset_13.kind, GlobalKind::Fixed);
    EXPECT_EQ(global::syll_offset_13.nth, 13);
    EXPECT_EQ(global::ruvel_start.offset, kGlobalPlaces[1].offset);
}

}  // namespace
}  // namespace lorvana
