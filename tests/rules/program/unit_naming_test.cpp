/*
 * Checks how make_unit_record builds a unit from a name value: the stream's default bytes, the
 * name, and, for inp and phone, a row of features chosen by that name. The rows are copied only
 * once init_stream_feature_columns has set the row widths, so the fixture calls it before each
 * test. One test takes descriptors from static_stream_descriptor instead, to see the result while
 * the widths are still 0. Records are compared either as field texts or as raw bytes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "rules/program/stream_schema.h"
#include "rules/runtime/structure/unit_record.h"

namespace lorvana {
namespace {

// Units made from name values, with the stream set-up run (as the engine's
// first start runs it).
class UnitNaming : public ::testing::Test {
protected:
    void SetUp() override { init_stream_feature_columns(); }

    // Gives the lowest value that bears the name, so of two equal names the later one can be
    // reached only by its number.
    static std::uint32_t value_named(int stream, const char* text) {
        const FieldDescriptor& name = program_streams()[stream].fields[0];
        for (std::uint32_t v = 0; v < name.value_count; ++v) {
            if (std::strcmp(name.value_names[v], text) == 0) return v;
        }
        // This marks the test failed without stopping it; the caller goes on with value 0, which
        // is "GAP" in both inp and phone.
        ADD_FAILURE() << "no value " << text;
        return 0;
    }

    // Field name -> value name (or number) of a record.
    static std::map<std::string, std::string> fields_of(const StreamDescriptor& d, const void* record) {
        std::map<std::string, std::string> out;
        char buffer[24];
        for (std::uint32_t k = 0; k < d.field_count; ++k) {
            // The text is copied into the map's string at once, so the next field may reuse the
            // buffer.
            out[d.fields[k].name] = field_value_text(d.fields[k], read_field_value(d, k, record), buffer, sizeof buffer);
        }
        return out;
    }
};

TEST_F(UnitNaming, InpUnitsTakeTheirCharactersFeatures) {
    struct Case {
        const char* character;
        const char* letcase;
        const char* character_type;
        const char* letter_type;
        const char* accent;
    };
    const Case cases[] = {
        {"\xE1", "lower", "letter", "vow", "acute"},         // á
        {"\xC2", "upper", "letter", "vow", "circ"},          // Â
        {"\xE3", "lower", "letter", "vow", "none"},          // ã
        {"\xFC", "lower", "letter", "con", "none"},          // ü counts as a consonant
        {"y", "lower", "letter", "glid", "none"},
        {"Y", "upper", "letter", "glid", "none"},
        {"'", "undefined", "letter", "undefined", "none"},   // a letter without case
        {"`", "undefined", "undefined", "undefined", "none"},
        {"GAP", "undefined", "undefined", "undefined", "none"},
        {"7", "undefined", "digit", "undefined", "none"},
        {"?", "undefined", "punct", "undefined", "none"},
        {" ", "undefined", "eow_dlmtr", "undefined", "none"},
        {"\xBD", "undefined", "fraction", "undefined", "none"},  // ½
    };
    const StreamDescriptor& inp = program_streams()[kStreamInp];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        const std::uint32_t v = value_named(kStreamInp, c.character);
        std::uint8_t record[6];
        // A feature byte left unwritten would stay 0xEE and print as "238" instead of a name, so
        // stale bytes cannot pass for a result.
        std::memset(record, 0xEE, sizeof record);
        make_unit_record(inp, record, v);
        const auto fields = fields_of(inp, record);
        EXPECT_EQ(fields.at("name"), c.character);
        EXPECT_EQ(fields.at("letcase"), c.letcase);
        EXPECT_EQ(fields.at("character_type"), c.character_type);
        EXPECT_EQ(fields.at("letter_type"), c.letter_type);
        EXPECT_EQ(fields.at("accent"), c.accent);
        // This field is byte 5, beyond the four bytes a feature row covers and the name at byte 4,
        // so it keeps the default of 1.
        EXPECT_EQ(fields.at("afterslash"), "~yes");  // from the default unit
    }
    // Both backquotes carry the same row.
    std::uint8_t first[6];
    std::uint8_t second[6];
    make_unit_record(inp, first, 76);
    make_unit_record(inp, second, 84);
    // Only the four feature bytes are compared, because the name in byte 4 is 76 in one record and
    // 84 in the other.
    EXPECT_EQ(std::memcmp(first, second, 4), 0);
}

TEST_F(UnitNaming, PhoneUnitsTakeTheirPhonesFeatures) {
    const StreamDescriptor& phone = program_streams()[kStreamPhone];
    std::uint8_t record[14];
    make_unit_record(phone, record, value_named(kStreamPhone, "Y"));
    const std::map<std::string, std::string> want = {
        {"name", "Y"},        {"class", "con"},          {"voicing", "voic"},
        {"sonority", "son"},  {"manner_of_artic", "glid"}, {"place_of_artic", "pal"},
        {"backness", "undefined"}, {"nasality", "nasalized"}, {"stress", "0"},
        {"transition", "undefined"}, {"diaph_ghost", "undefined"}, {"duration", "0"},
    };
    // Comparing whole maps also catches a field that is missing or one too many.
    EXPECT_EQ(fields_of(phone, record), want);

    make_unit_record(phone, record, value_named(kStreamPhone, "a~"));
    EXPECT_EQ(fields_of(phone, record).at("place_of_artic"), "low");
    EXPECT_EQ(fields_of(phone, record).at("nasality"), "nasalized");

    // "#" carries the same features as "GAP"; only the name differs.
    std::uint8_t gap[14];
    std::uint8_t pause[14];
    make_unit_record(phone, gap, 0);
    make_unit_record(phone, pause, value_named(kStreamPhone, "#"));
    // A phone unit is 7 feature bytes, the name in byte 7, then 6 bytes the row does not reach.
    // The two stretches are compared around the name, which is 40 for "#", the last of 41 values.
    EXPECT_EQ(std::memcmp(gap, pause, 7), 0);
    EXPECT_EQ(pause[7], 40);
    EXPECT_EQ(std::memcmp(gap + 8, pause + 8, 6), 0);
}

TEST_F(UnitNaming, NoFeatureRowBeforeTheStreamSetUp) {
    for (int s : {kStreamInp, kStreamPhone}) {
        // The fixture's set-up has already run, yet this descriptor must still show both widths as
        // 0.
        const StreamDescriptor pristine = static_stream_descriptor(s);
        SCOPED_TRACE(pristine.name);
        EXPECT_EQ(pristine.feature_row_width, 0u);
        EXPECT_EQ(pristine.feature_copy_length, 0u);
        const std::uint32_t v = s == kStreamInp ? value_named(s, "\xE1") : value_named(s, "Y");
        std::uint8_t record[14];
        make_unit_record(pristine, record, v);
        std::uint8_t want[14];
        // The expected record is built by hand as the default with only the name replaced. For inp
        // the default feature bytes are all 0, so a row copied for \xE1, a letter with an accent,
        // would show up as a difference.
        std::memcpy(want, pristine.default_unit, pristine.unit_size);
        *static_cast<std::uint8_t*>(pristine.getters[0](want)) = static_cast<std::uint8_t>(v);
        EXPECT_EQ(std::memcmp(record, want, pristine.unit_size), 0);
    }
}

TEST_F(UnitNaming, TheStreamSetUpSetsTheFeatureWidthsOnce) {
    const StreamDescriptor* streams = program_streams();
    // SetUp made the first call; this second one must leave the widths at 4 and 7, not add to
    // them.
    init_stream_feature_columns();
    EXPECT_EQ(streams[kStreamInp].feature_row_width, 4u);
    EXPECT_EQ(streams[kStreamInp].feature_copy_length, 4u);
    EXPECT_EQ(streams[kStreamPhone].feature_row_width, 7u);
    EXPECT_EQ(streams[kStreamPhone].feature_copy_length, 7u);
    for (int s = 0; s < kStreamCount; ++s) {
        if (s == kStreamInp || s == kStreamPhone) continue;
        EXPECT_EQ(streams[s].feature_row_width, 0u) << streams[s].name;
    }
}

TEST_F(UnitNaming, NamesOutsideTheFeatureTableTakeNoRow) {
    const StreamDescriptor& inp = program_streams()[kStreamInp];
    // The inp names run from 0 to 206, so 207 is the first value without a feature row and 255 the
    // largest that fits the one-byte name.
    for (std::uint32_t v : {207u, 255u}) {
        std::uint8_t record[6];
        make_unit_record(inp, record, v);
        // Four default feature bytes, the name as given, then the default 1 of the last byte: an
        // unlisted name is stored unchanged, not refused.
        const std::uint8_t want[6] = {0, 0, 0, 0, static_cast<std::uint8_t>(v), 1};
        EXPECT_EQ(std::memcmp(record, want, 6), 0) << v;
    }
}

TEST_F(UnitNaming, StreamsWithoutFeaturesTakeTheDefaultAndTheName) {
    const StreamDescriptor& klatt = program_streams()[kStreamKlatt];
    std::uint8_t record[48];
    // The klatt name is 16 bits wide, and its two different bytes show that both are stored, low
    // byte first. The other 46 of the 48 bytes stay at their defaults.
    make_unit_record(klatt, record, 0x1234);
    EXPECT_EQ(record[0], 0x34);
    EXPECT_EQ(record[1], 0x12);
    EXPECT_EQ(std::memcmp(record + 2, klatt.default_unit + 2, 46), 0);

    const StreamDescriptor& morph = program_streams()[kStreamMorph];
    std::uint8_t m = 0xEE;
    // A morph unit is one byte, all of it the name, so nothing of the default 32 remains.
    make_unit_record(morph, &m, 2);
    EXPECT_EQ(m, 2);
}

}  // namespace
}  // namespace lorvana
