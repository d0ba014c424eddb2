/*
 * Checks the built-in language record from lookup to contents: which codes find it, the counts,
 * sizes and table addresses it holds, its dictionary stores, and its configuration text split back
 * into lines. The tests share one record, reached through find_language or builtin_language. Most
 * expected numbers are written out as literals, so a change to the language data has to be matched
 * here.
 */
#include "rules/program/builtin_language.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rules/program/engine_config_text.h"
#include "rules/program/global_layout.h"
#include "rules/program/language_stores.h"
#include "rules/program/stream_schema.h"

namespace lorvana {
namespace {

TEST(BuiltinLanguage, ListHoldsOneRecordFoundOnlyByItsCode) {
    // The list is an array of pointers closed by a null one, so the first entry must be present
    // before the second can be read as the end.
    const LanguageRecord* const* list = language_list();
    ASSERT_NE(list[0], nullptr);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(list[0], &builtin_language());

    EXPECT_EQ(find_language(0x70000), list[0]);
    EXPECT_EQ(language_available(0x70000), 1);
    EXPECT_EQ(default_language_code(), 0x70000u);
    // Near misses: a changed low byte, a changed second byte, the neighbouring upper halves, and
    // the upper half moved down to 7. A lookup that compared only the upper half would wrongly
    // accept 0x70001 and 0x70100.
    for (std::uint32_t code : {0u, 0x70001u, 0x70100u, 0x60000u, 0x80000u, 0x7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(find_language(code), nullptr);
        EXPECT_EQ(language_available(code), 0);
    }
}

TEST(BuiltinLanguage, RecordDescribesTheLanguage) {
    const LanguageRecord& r = *find_language(kPtbrVersionCode);
    EXPECT_STREQ(r.language_code, "ptbr");
    EXPECT_STREQ(r.language_name, "Brazilian Portuguese");
    EXPECT_STREQ(r.engine_name, "Static Engine PTB");
    EXPECT_EQ(r.context_size, 4232u);
    EXPECT_EQ(r.constant_count, 1503u);
    EXPECT_EQ(r.procedure_count, 785u);
    EXPECT_EQ(r.reserved3, 0u);
    EXPECT_EQ(r.frame_size, 504u);
    EXPECT_EQ(r.global_count, 771u);
    EXPECT_EQ(r.character_count, 0u);
    EXPECT_EQ(r.changed_only_flag, 1u);
    // From here on the pointers themselves are compared: the record must refer to the shared
    // tables, not to copies with equal contents.
    EXPECT_EQ(r.streams, program_streams());
    EXPECT_EQ(r.stream_setup, &init_stream_feature_columns);
    EXPECT_EQ(r.global_layout, kGlobalLayout.data());
    EXPECT_EQ(r.token_variables, kTokenVariables);
    EXPECT_EQ(r.config_text, kEngineConfigText);
    EXPECT_EQ(r.config_length, kEngineConfigTextSize);
    ASSERT_NE(r.body_cache, nullptr);
    ASSERT_NE(r.constant_values, nullptr);
}

// Repeating the initialisation must not accumulate anything: an entry appended or a count raised
// in the record would show as a changed byte. memcmp sees pointers as addresses, so a change in
// the tables behind them goes unnoticed.
TEST(BuiltinLanguage, InitialisingTwiceGivesTheSameRecord) {
    init_language_record();
    LanguageRecord first;
    // A copy is needed here, because a reference to the record would end up being compared with
    // itself.
    std::memcpy(&first, &builtin_language(), sizeof first);
    init_language_record();
    EXPECT_EQ(std::memcmp(&first, &builtin_language(), sizeof first), 0);
}

TEST(BuiltinLanguage, StoresHaveTheirFormatsAndSizes) {
    const LanguageRecord& r = *find_language(kPtbrVersionCode);
    EXPECT_EQ(r.first_stores[0].data, nullptr);  // empty list
    // A store list ends at an entry with null data, so this entry must be present before its size
    // means anything.
    ASSERT_NE(r.second_stores[0].data, nullptr);
    EXPECT_EQ(r.second_stores[0].size, 5390u);
    EXPECT_EQ(r.second_stores[1].data, nullptr);
    EXPECT_EQ(r.constants, kConstants);

    EXPECT_EQ(sizeof kSetDictionaryStore, 20016u);
    EXPECT_EQ(kSetDictionaryRefs.size(), 92u);
    EXPECT_EQ(sizeof kActionDictionaryStore, 6288u);
    EXPECT_EQ(kActionDictionaryRefs.size(), 7u);
    for (const auto& row : kSetDictionaryRows) EXPECT_EQ(row[kDictionaryRowStream], 1);
    for (const auto& row : kActionDictionaryRows) {
        const std::uint8_t tail[8] = {0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
        EXPECT_EQ(std::memcmp(row.data() + 32, tail, 8), 0);
    }

    // Nothing in the character map or the lexicon.
    EXPECT_EQ(r.character_map[0].code_point, 0u);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(r.lexicon->counts[row], 0);
}

// The text is a run of NUL-terminated lines, with bare line feeds before one of them and 0xFF as
// the end mark. The loop splits it by those rules, and the later checks cover the line feeds and
// the end mark, which the list of lines does not show.
TEST(BuiltinLanguage, ConfigurationTextReadsBackLineByLine) {
    const std::vector<std::string> want = {
        "[LanguageIndependent]",
        "Desc_Filter0=Orlen SSML Filter",
        "Path_Filter0=zpissml.dll",
        "Path_Cat31=zpictts.dll",
        "LogPath=\release",
        "LogLevel=4",
        "[7.0]",
        "Path=zpiptbr.syn",
        "Version=6.1",
        "Voice1=0 50 65 30 0 0 50 92",
        "Voice2=1 50 81 30 0 50 50 100",
        "Voice3=1 22 93 35 0 0 50 90",
        "Voice4=0 86 56 47 0 0 50 93",
        "Voice5=0 50 69 34 0 0 70 92",
        "Voice6=1 56 89 35 0 40 70 95",
        "Voice7=1 45 68 30 3 40 50 90",
        "Voice8=0 30 61 44 18 20 50 90",
        "Phoneme0=69 0 0 0 0 0 0 50 100 128 75 130 175 0 125",
        "Phoneme1=78 0 0 0 0 0 0 50 100 128 75 130 130 0 0",
        "Phoneme2=82 0 0 0 0 0 0 50 100 128 75 130 130 0 0",
        "Phoneme3=83 0 0 0 0 0 0 75 125 128 100 130 130 0 200",
        "Phoneme4=87 0 0 0 0 0 0 25 0 130 90 60 60 0 255",
        "Phoneme5=89 0 0 0 0 0 0 25 150 128 50 130 130 0 255",
        "Phoneme6=90 0 0 0 0 0 0 75 125 128 100 130 130 0 200",
        "Phoneme7=97 0 0 0 0 0 0 100 125 128 200 150 130 150 150",
        "Phoneme8=98 0 0 0 0 0 0 0 100 128 0 0 0 0 200",
        "Phoneme9=99 0 0 0 0 0 0 25 0 130 150 60 60 0 255",
        "Phoneme10=100 0 0 0 0 0 0 75 150 128 50 130 130 255 0",
        "Phoneme11=101 0 0 0 0 0 0 50 100 128 75 130 175 0 255",
        "Phoneme12=102 0 0 0 0 0 0 10 100 128 25 130 0 0 200",
        "Phoneme13=103 0 0 0 0 0 0 50 100 128 75 130 130 0 0",
        "Phoneme14=105 0 0 0 0 0 0 25 150 128 50 130 130 0 255",
        "Phoneme15=107 0 0 0 0 0 0 50 100 128 75 130 130 0 0",
        "Phoneme16=108 0 0 0 0 0 0 75 150 128 50 130 130 255 0",
        "Phoneme17=109 0 0 0 0 0 0 0 100 128 0 0 0 0 200",
        "Phoneme18=110 0 0 0 0 0 0 75 150 128 50 130 130 255 0",
        "Phoneme19=111 0 0 0 0 0 0 25 0 130 130 60 60 0 255",
        "Phoneme20=112 0 0 0 0 0 0 0 100 128 0 0 0 0 200",
        "Phoneme21=114 0 0 0 0 0 0 75 150 128 50 130 130 255 0",
        "Phoneme22=115 0 0 0 0 0 0 50 100 128 75 130 130 150 0",
        "Phoneme23=116 0 0 0 0 0 0 75 150 128 50 130 130 255 0",
        "Phoneme24=117 0 0 0 0 0 0 25 0 130 90 60 60 0 255",
        "Phoneme25=118 0 0 0 0 0 0 10 100 128 25 130 0 0 200",
        "Phoneme26=119 0 0 0 0 0 0 25 0 130 90 60 60 0 255",
        "Phoneme27=121 0 0 0 0 0 0 25 150 128 50 130 130 0 255",
        "Phoneme28=122 0 0 0 0 0 0 50 100 128 75 130 130 150 0",
        "Phoneme29=164 0 0 0 0 0 0 0 170 128 0 0 0 0 0",
        "Phoneme30=108 121 0 0 0 0 0 25 150 128 50 130 130 0 255",
        "Phoneme31=97 126 0 0 0 0 0 100 125 128 200 150 130 150 150",
        "Phoneme32=101 126 0 0 0 0 0 50 100 128 75 130 175 0 255",
        "Phoneme33=105 126 0 0 0 0 0 25 150 128 50 130 130 0 255",
        "Phoneme34=111 126 0 0 0 0 0 25 0 130 130 60 60 0 255",
        "Phoneme35=117 126 0 0 0 0 0 25 0 130 90 60 60 0 255",
    };
    const LanguageRecord& r = *find_language(kPtbrVersionCode);
    const char* text = r.config_text;
    const std::size_t size = r.config_length;
    std::vector<std::string> lines;
    std::size_t at = 0;
    std::size_t line_feeds = 0;
    // The cast matters where char is signed: there the byte 0xFF reads as -1, would never equal
    // 0xFF, and the loop would run past the end mark.
    while (at < size && static_cast<unsigned char>(text[at]) != 0xFF) {
        // Line feeds have no NUL of their own. Without this step strlen would take them together
        // with the line behind them, giving four line feeds and [7.0] as one line.
        if (text[at] == '\n') {
            ++line_feeds;
            ++at;
            continue;
        }
        const std::size_t end = std::strlen(text + at);
        // The line's NUL has to lie inside the counted length; otherwise the step past it would
        // leave the text.
        ASSERT_LT(at + end, size);
        lines.emplace_back(text + at, end);
        at += end + 1;
    }
    EXPECT_EQ(lines, want);
    EXPECT_EQ(line_feeds, 4u);
    // The four line feeds stand right before the second section's header.
    const char* header = static_cast<const char*>(std::memchr(text, '[', size));
    // Starting one past the first bracket finds the second section, and the length passed shrinks
    // by the same distance, so the search stays inside size.
    header = static_cast<const char*>(std::memchr(header + 1, '[', size - (header + 1 - text)));
    EXPECT_EQ(std::string(header - 4, 4), "\n\n\n\n");
    EXPECT_STREQ(header, "[7.0]");
    // The text ends with 0xFF and a NUL, its only 0xFF.
    ASSERT_EQ(at, size - 1);
    EXPECT_EQ(text[size], '\0');
    // The search leaves out the last counted byte, which is the end mark itself.
    EXPECT_EQ(std::memchr(text, 0xFF, size - 1), nullptr);
    // The first section has 6 lines; the second has its header, 2 settings, 8 voices and 36
    // phonemes, which makes 47 more.
    EXPECT_EQ(lines.size(), 53u);
    // The length counts the lines, the line feeds and the 0xFF, not the NUL
    // after it.
    EXPECT_EQ(size, 2280u);
}

}  // namespace
}  // namespace lorvana
