/*
 * Holds the stream descriptors to literal tables, so that a changed size, offset, default or value
 * list fails here under the name of the stream or field. The defaults are checked from two sides,
 * as raw bytes and as the values read_field_value decodes from them, and the setters are checked
 * by the bytes they touch. The tests read what program_streams() returns and write only to local
 * buffers, so they can run in any order. The byte images are those of a little-endian host.
 */
#include "rules/program/stream_schema.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rules/program/field_accessors.h"
#include "rules/runtime/structure/unit_record.h"

namespace lorvana {
namespace {

// Blanks are skipped one at a time and everything else is taken as a pair of hex digits, so "60
// 02" gives 0x60, 0x02. Each byte needs both its digits: p moves on by two, and a lone last digit
// would carry it past the terminator.
std::vector<std::uint8_t> hex_bytes(const char* text) {
    std::vector<std::uint8_t> bytes;
    for (const char* p = text; *p != '\0';) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

TEST(StreamSchema, DescribesTheNineStreams) {
    struct Row {
        const char* name;
        std::uint32_t fields;
        std::uint32_t unit_size;
        bool feature_table;
        std::uint32_t text_flag;
        char quote;
        std::uint8_t time_flag;
    };
    // The rows stand in stream order, since one index s picks both the row and the descriptor.
    const Row rows[kStreamCount] = {
        {"char_count", 1, 2, false, 0, '\'', 0}, {"inp", 6, 6, true, 1, '|', 0},
        {"word", 11, 16, false, 0, '\'', 0},     {"morph", 1, 1, false, 0, '\'', 0},
        {"phone", 12, 14, true, 1, '\'', 0},     {"inton_phr", 7, 10, false, 0, '\'', 0},
        {"klatt", 15, 48, false, 0, '\'', 0},    {"syllable", 1, 2, false, 0, '\'', 0},
        {"Ms", 1, 2, false, 0, '\'', 1},
    };
    const StreamDescriptor* streams = program_streams();
    for (int s = 0; s < kStreamCount; ++s) {
        SCOPED_TRACE(rows[s].name);
        const StreamDescriptor& d = streams[s];
        EXPECT_STREQ(d.name, rows[s].name);
        EXPECT_EQ(d.field_count, rows[s].fields);
        EXPECT_EQ(d.unit_size, rows[s].unit_size);
        // Only the presence of a table is compared here, not its contents.
        EXPECT_EQ(d.feature_table != nullptr, rows[s].feature_table);
        EXPECT_EQ(d.text_flag, rows[s].text_flag);
        EXPECT_EQ(d.open_quote, rows[s].quote);
        EXPECT_EQ(d.close_quote, rows[s].quote);
        EXPECT_EQ(d.time_flag, rows[s].time_flag);
        EXPECT_EQ(d.initial_unit_flag, 0u);
        EXPECT_EQ(d.stream_word, 1u);
        for (std::uint32_t k = 0; k < d.field_count; ++k) {
            const FieldDescriptor& f = d.fields[k];
            // The name is field 0 and the only key field of a stream.
            EXPECT_EQ(f.key_flag, k == 0 ? 1u : 0u) << f.name;
            EXPECT_STREQ(f.format, f.type == kTypeFixed ? "%g" : "%d") << f.name;
            // A list of names and a count above 0 go together: neither may stand without the
            // other.
            EXPECT_EQ(f.value_names != nullptr, f.value_count > 0) << f.name;
        }
        EXPECT_STREQ(d.fields[0].name, "name");
    }
}

TEST(StreamSchema, DefaultUnitsEqualTheirByteImages) {
    const char* images[kStreamCount] = {
        "00 00",
        "00 00 00 00 00 01",
        "00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00",
        "20",
        "00 01 01 00 00 00 00 00 00 00 00 00 00 00",
        "00 00 80 00 00 00 60 02 00 00",
        ("00 00 64 00 64 00 11 2B 00 00 32 00 00 00 00 00 E8 4E 00 00 00 00 00 00 "
         "2C 73 B5 00 00 00 00 00 1E 00 F1 D8 F1 D8 F1 D8 F1 D8 00 00 00 00 00 00"),
        "78 00",
        "00 00",
    };
    const StreamDescriptor* streams = program_streams();
    for (int s = 0; s < kStreamCount; ++s) {
        SCOPED_TRACE(streams[s].name);
        const std::vector<std::uint8_t> image = hex_bytes(images[s]);
        // The sizes must agree before memcmp, which would otherwise read past the shorter of the
        // two.
        ASSERT_EQ(image.size(), streams[s].unit_size);
        EXPECT_EQ(std::memcmp(streams[s].default_unit, image.data(), image.size()), 0);
    }
}

TEST(StreamSchema, DefaultsReadBackAsTheirFieldValues) {
    const StreamDescriptor* streams = program_streams();
    struct Case {
        int stream;
        int field;
        std::int64_t value;
    };
    // Each value can be traced to the images above: bk_index is the pair 60 02, or 0x0260 = 608,
    // and sr is 11 2B, or 0x2B11 = 11025. Fixed-point fields count ten-thousandths, so PSgain 2.02
    // is 20200, stored as E8 4E 00 00. ADeclnScale is an F1 D8 pair, which gives -9999 only when
    // the 16-bit value is read as signed.
    const Case cases[] = {
        {kStreamInp, 2, 1},                // afterslash "~yes"
        {kStreamWord, 7, 1},               // d_step "down"
        {kStreamMorph, 0, 32},             // outside the list
        {kStreamIntonPhr, 1, 128},         // outside the list
        {kStreamIntonPhr, 5, 608},         // bk_index
        {kStreamKlatt, 3, 11025},          // sr
        {kStreamKlatt, 8, 20200},          // PSgain 2.02
        {kStreamKlatt, 9, 11891500},       // Midline 1189.15
        {kStreamKlatt, 14, -9999},         // ADeclnScale
        {kStreamSyllable, 0, 120},
    };
    for (const Case& c : cases) {
        const StreamDescriptor& d = streams[c.stream];
        SCOPED_TRACE(std::string(d.name) + "." + d.fields[c.field].name);
        EXPECT_EQ(read_field_value(d, c.field, d.default_unit), c.value);
    }
}

TEST(StreamSchema, ValueListsHaveTheirCountsAndEnds) {
    struct Case {
        int stream;
        int field;
        std::uint16_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {kStreamInp, 0, 207, "GAP", "\xB6"},
        {kStreamInp, 3, 6, "undefined", "eow_dlmtr"},
        {kStreamInp, 4, 5, "undefined", "acute_acc"},
        {kStreamWord, 1, 13, "undef", "bare"},
        {kStreamWord, 3, 39, "noSC", "ord"},
        {kStreamWord, 6, 8, "h", "undefined"},
        {kStreamMorph, 0, 4, "GAP", "suf"},
        {kStreamPhone, 0, 41, "GAP", "#"},
        {kStreamPhone, 4, 9, "undefined", "VC"},
        {kStreamPhone, 10, 5, "undefined", "epen"},
        {kStreamIntonPhr, 1, 10, ".", "wh?"},
        {kStreamIntonPhr, 2, 8, "H", "noneZero"},
        {kStreamIntonPhr, 4, 2, "lb", "hb"},
    };
    const StreamDescriptor* streams = program_streams();
    for (const Case& c : cases) {
        const FieldDescriptor& f = streams[c.stream].fields[c.field];
        SCOPED_TRACE(f.name);
        // This has to stop the test on a mismatch, because the count is the index bound for the
        // last name below. Names between the first and the last are not compared, so two of them
        // changing places would pass here.
        ASSERT_EQ(f.value_count, c.count);
        EXPECT_STREQ(f.value_names[0], c.first);
        EXPECT_STREQ(f.value_names[c.count - 1], c.last);
    }
}

TEST(StreamSchema, InpCharacterSetFollowsTheCodePageOrder) {
    const FieldDescriptor& name = program_streams()[kStreamInp].fields[0];
    struct Sample {
        int value;
        const char* text;
    };
    const Sample samples[] = {{1, "a"}, {6, "A"}, {53, "0"}, {72, " "}, {73, "'"}, {92, "|"},
                              {107, "\xE1"}, {127, "\xE3"}, {135, "\xFC"}, {206, "\xB6"}};
    for (const Sample& s : samples) EXPECT_STREQ(name.value_names[s.value], s.text) << s.value;
    // The loop starts at 1 because value 0 is "GAP". Every other name is a single byte, accented
    // letters included; the same letters in UTF-8 would take two bytes and fail.
    for (int v = 1; v < name.value_count; ++v) EXPECT_EQ(std::strlen(name.value_names[v]), 1u) << v;

    // The backquote stands twice; a search by name finds the first.
    EXPECT_STREQ(name.value_names[76], "`");
    EXPECT_STREQ(name.value_names[84], "`");
    int found = -1;
    for (int v = 0; v < name.value_count && found < 0; ++v) {
        if (std::strcmp(name.value_names[v], "`") == 0) found = v;
    }
    EXPECT_EQ(found, 76);
}

// For each field, the getter gives the offset, the setter writes there, and the whole record is
// then compared byte by byte. Nothing but the field's own bytes may have changed.
TEST(StreamSchema, AccessorsAddressTheirFieldsAndCopyExactlyTheirWidth) {
    const StreamDescriptor* streams = program_streams();
    // Four different bytes, none equal to the 0xAA filler, so a byte missing, misplaced or written
    // too many can be told apart.
    const std::uint32_t value = 0x44332211;
    for (int s = 0; s < kStreamCount; ++s) {
        const StreamDescriptor& d = streams[s];
        for (std::uint32_t k = 0; k < d.field_count; ++k) {
            SCOPED_TRACE(std::string(d.name) + "." + d.fields[k].name);
            // Larger than the longest unit, the 48 bytes of klatt, so a write just past a unit
            // still lands in the array and is noticed.
            std::uint8_t record[64];
            std::memset(record, 0xAA, sizeof record);
            const auto position = static_cast<std::uint8_t*>(d.getters[k](record)) - record;
            d.setters[k](record, &value);
            // Fixed-point fields take 4 bytes, 16-bit ones 2, and the remaining types 1.
            const std::size_t width = d.fields[k].type == kTypeFixed ? 4 : d.fields[k].type == kTypeInt16 ? 2 : 1;
            ASSERT_LE(position + width, d.unit_size);
            for (std::size_t b = 0; b < sizeof record; ++b) {
                const bool inside = b >= static_cast<std::size_t>(position) && b < position + width;
                // The value is stored low byte first: a 16-bit field at offset 4 must leave 0x11
                // in byte 4 and 0x22 in byte 5, with 0xAA everywhere else.
                const std::uint8_t want = inside ? static_cast<std::uint8_t>(value >> (8 * (b - position))) : 0xAA;
                ASSERT_EQ(record[b], want) << "byte " << b;
            }
        }
    }
}

TEST(StreamSchema, NamedAccessorsAreTheDescriptorsAccessors) {
    const StreamDescriptor* streams = program_streams();
    EXPECT_EQ(get_inp_name, streams[kStreamInp].getters[0]);
    EXPECT_EQ(set_inp_accent, streams[kStreamInp].setters[5]);
    EXPECT_EQ(get_klatt_PSgain, streams[kStreamKlatt].getters[8]);
    EXPECT_EQ(set_Ms_name, streams[kStreamMs].setters[0]);

    // Sized for klatt, the longest unit, so one buffer serves the accessors of the shorter streams
    // too.
    std::uint8_t unit[48] = {};
    // Field order is not byte order: the name is field 0 of inp but lies at byte 4, behind the
    // four feature bytes.
    EXPECT_EQ(get_inp_name(unit), unit + 4);
    EXPECT_EQ(get_phone_duration(unit), unit + 12);
    EXPECT_EQ(get_word_reproc(unit), unit + 14);
    EXPECT_EQ(get_inton_phr_bk_index(unit), unit + 6);

    // A fixed-point field leaves the four reserved bytes after it alone.
    std::memset(unit, 0x5A, sizeof unit);
    const std::int32_t gain = 20200;
    set_klatt_PSgain(unit, &gain);
    std::int32_t back;
    // Copied out instead of read through a cast pointer, since a byte array promises no alignment
    // for a 32-bit value.
    std::memcpy(&back, get_klatt_PSgain(unit), sizeof back);
    EXPECT_EQ(back, gain);
    // The gain fills bytes 16 to 19, so the filler must survive in 20 to 23 and, checked next, in
    // byte 15 just before it.
    for (int b = 20; b < 24; ++b) EXPECT_EQ(unit[b], 0x5A) << b;
    EXPECT_EQ(unit[15], 0x5A);
}

TEST(StreamSchema, ValuesOutsideTheirListPrintAsNumbers) {
    const StreamDescriptor* streams = program_streams();
    char buffer[16];
    const FieldDescriptor& type = streams[kStreamIntonPhr].fields[1];
    EXPECT_STREQ(field_value_text(type, 128, buffer, sizeof buffer), "128");
    EXPECT_EQ(field_value_name(type, 128), nullptr);
    // The list has 10 names, so 9 is the last value with a name, while 10 and -1 lie just outside
    // at either end.
    EXPECT_STREQ(field_value_text(type, 9, buffer, sizeof buffer), "wh?");
    EXPECT_EQ(field_value_name(type, 10), nullptr);  // one past the last name
    EXPECT_EQ(field_value_name(type, -1), nullptr);

    const FieldDescriptor& morph = streams[kStreamMorph].fields[0];
    // The default of morph is 32 in a list of 4 names, so a fresh unit prints as a number until it
    // is given a name.
    EXPECT_STREQ(field_value_text(morph, read_field_value(streams[kStreamMorph], 0,
                                                          streams[kStreamMorph].default_unit),
                                  buffer, sizeof buffer),
                 "32");

    // A numeric field has no names: its values are always numbers.
    const FieldDescriptor& duration = streams[kStreamPhone].fields[11];
    EXPECT_STREQ(field_value_text(duration, -40, buffer, sizeof buffer), "-40");
    // A short buffer is cut, never overrun.
    char tiny[3];
    // Three bytes hold two digits and the terminator, so 12345 is cut to "12".
    EXPECT_STREQ(field_value_text(duration, 12345, tiny, sizeof tiny), "12");
}

}  // namespace
}  // namespace lorvana
