/*
 * Checks how values stored in stream records turn into texts, how texts turn back into values, and
 * how streams and fields are looked up by number. The fixture creates a structure context and
 * installs the program schema before each test. It also holds one record buffer, which a helper
 * refills through the schema's own setters before the text functions read it. Parsing runs the
 * other way: it answers 1 or 0 and hands out two pointers, a matched text and a value that a
 * field's setter can take directly. Expected texts and field numbers are tied to the installed
 * schema, so a change there shows up here.
 */
#include "rules/runtime/values/value_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/threads/thread_runtime.h"
#include "rules/program/stream_schema.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/stream_access.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/test_language.h"
#include "rules/runtime/core/typed_value.h"
#include "rules/runtime/structure/unit_record.h"

namespace lorvana {
namespace {

// The built-in language's schema, over a structure context.
class ValueTextTest : public testing::Test {
protected:
    void SetUp() override {
        sc.create();
        test::install_program_schema();
    }
    void TearDown() override { sc.destroy(); }

    // Finds the value whose name matches the text exactly; the index in value_names is the stored
    // value itself. A miss records a failure without stopping the test, which then carries on with
    // value 0.
    static std::uint32_t value_named(int s, int k, const char* text) {
        const FieldDescriptor& f = program_streams()[s].fields[k];
        for (std::uint32_t v = 0; v < f.value_count; ++v) {
            if (std::strcmp(f.value_names[v], text) == 0) return v;
        }
        ADD_FAILURE() << "no value " << text;
        return 0;
    }
    // A value record of stream s with `name` = name_value, then field k's
    // bytes (its width) set from `value`.
    void record_of(int s, std::uint32_t name_value, int k, std::int32_t value) {
        const StreamDescriptor& d = program_streams()[s];
        make_unit_record(d, record, name_value);
        // Field 0 is the name that make_unit_record has already stored, so a case for field 0
        // never uses its `value`.
        if (k > 0) d.setters[k](record, &value);
    }

    test::StructureContext sc;
    // Records of several streams are built in this one buffer, so it has to hold the largest of
    // them.
    alignas(8) std::uint8_t record[64] = {};
};

TEST_F(ValueTextTest, PrintsEachTypeOfField) {
    struct Case {
        int stream;
        const char* name;   // value name of `name`, or null for a number
        std::int32_t name_number;
        int field;
        std::int32_t value;
        const char* text;
    };
    const Case cases[] = {
        {kStreamInp, " ", 0, 0, 0, "' '"},                       // a blank shows quoted
        {kStreamInp, "a", 0, 0, 0, "a"},
        {kStreamWord, nullptr, kUndefinedInt16, 0, 0, "GAP"},    // undefined key field
        {kStreamWord, nullptr, 12, 0, 0, "12"},
        {kStreamWord, nullptr, 0, 5, kUndefinedInt16, "-32767"}, // not a key field: a number
        {kStreamPhone, "GAP", 0, 1, 0, "---"},                   // class "undefined"
        {kStreamPhone, "GAP", 0, 2, 1, "~voic"},
        {kStreamPhone, "GAP", 0, 11, -40, "-40"},
        {kStreamKlatt, nullptr, 0, 8, 20200, "???"},             // fixed point has no text
        {kStreamMorph, nullptr, 32, 0, 0, "32"},                 // outside its list: the number
        {kStreamIntonPhr, nullptr, 5, 1, 128, "128"},
    };
    for (const Case& c : cases) {
        // A null name means the number is stored directly. The cast wraps a negative number such
        // as -32767 modulo 2^32, which keeps its low 16 bits intact.
        const std::uint32_t name = c.name != nullptr ? value_named(c.stream, 0, c.name)
                                                     : static_cast<std::uint32_t>(c.name_number);
        record_of(c.stream, name, c.field, c.value);
        EXPECT_STREQ(record_value_text(c.stream, record, c.field), c.text) << stream_name(c.stream) << " " << c.field;
    }
    // One past the last stream, and below it one past Phone's last field (11, the duration): both
    // give the fallback text.
    EXPECT_STREQ(record_value_text(kStreamCount, record, 0), "???");
    EXPECT_STREQ(record_value_text(kStreamPhone, record, 12), "???");
    EXPECT_STREQ(value_text(kStreamPhone, 0, 0), "???");
}

TEST_F(ValueTextTest, ParsesTextsIntoValues) {
    struct Case {
        int stream;
        int field;
        const char* text;
        int answer;
        const char* out_text;
        std::int64_t value;
    };
    // Looked up by name, so the case below does not depend on where "-" stands in the list.
    const std::int64_t dash = value_named(kStreamInp, 0, "-");
    const Case cases[] = {
        {kStreamPhone, 1, "--", 1, "---", 0},          // dashes name "undefined"
        {kStreamPhone, 1, "undef", 1, "---", 0},
        {kStreamPhone, 1, "v", 1, "vow", 2},
        {kStreamInp, 0, "-", 1, "-", dash},            // no "undefined": the name "-"
        {kStreamWord, 3, "de", 1, "def", 2},           // prefix of "def", "degree", "dem", "dever": the first
        {kStreamWord, 3, "xyz", 0, nullptr, 0},
        {kStreamWord, 3, "", 0, nullptr, 0},
        {kStreamWord, 0, "0x10", 1, "0x10", 16},       // base 0: hexadecimal
        {kStreamWord, 0, "010", 1, "010", 8},          // octal
        {kStreamWord, 0, "-25", 1, "-25", -25},
        {kStreamWord, 0, "12a", 0, nullptr, 0},        // trailing characters
        {kStreamWord, 0, "2147483648", 0, nullptr, 0}, // beyond 32 bits
        {kStreamWord, 0, "70000", 1, "70000", 70000},  // in 32 bits: the field keeps the low 16
        {kStreamKlatt, 8, "2", 0, nullptr, 0},         // fixed point is not parsed
        {kStreamCount, 0, "1", 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        const char* out = nullptr;
        const void* value = nullptr;
        // This has to stop the test on a wrong answer: the pointers could still be null, and the
        // code below reads through them.
        ASSERT_EQ(parse_field_value(sc.ctx, c.stream, c.field, c.text, &out, &value), c.answer) << c.text;
        if (c.answer == 0) continue;
        EXPECT_STREQ(out, c.out_text) << c.text;
        const FieldDescriptor& f = program_streams()[c.stream].fields[c.field];
        // The field's type decides how the value is read. An enumerated value is one byte, while
        // an Int16 field's value arrives in a 32-bit slot, which is why 70000 can be compared
        // whole.
        std::int64_t got = 0;
        if (f.type == kTypeByteEnum) got = *static_cast<const std::uint8_t*>(value);
        if (f.type == kTypeInt16) got = *static_cast<const std::int32_t*>(value);
        EXPECT_EQ(got, c.value) << c.text;
        EXPECT_EQ(value_text_valid(c.stream, c.field, c.text), 1);
    }
    // A -4 field takes the low 16 bits of the slot.
    const char* out = nullptr;
    const void* value = nullptr;
    ASSERT_EQ(parse_field_value(sc.ctx, kStreamWord, 0, "70000", &out, &value), 1);
    program_streams()[kStreamWord].setters[0](record, value);
    // 70000 - 65536 = 4464.
    EXPECT_STREQ(record_value_text(kStreamWord, record, 0), "4464");
    // "---" comes from the structure's own copy.
    ASSERT_EQ(parse_field_value(sc.ctx, kStreamPhone, 1, "-", &out, &value), 1);
    // Compares addresses, not characters: another "---" elsewhere in memory would also pass a text
    // comparison.
    EXPECT_EQ(static_cast<const void*>(out), region_address(ruvel_of(sc.ctx).undefined_text));
}

TEST_F(ValueTextTest, UniqueParseRefusesAmbiguousTexts) {
    const char* out = nullptr;
    const void* value = nullptr;
    // Four names start with "de", so the unique parse refuses the text for which parse_field_value
    // takes the first match. One more letter leaves only "dever".
    EXPECT_EQ(parse_field_value_unique(sc.ctx, kStreamWord, 3, "de", &out, &value), 0);
    EXPECT_EQ(parse_field_value_unique(sc.ctx, kStreamWord, 3, "dev", &out, &value), 1);
    EXPECT_STREQ(out, "dever");
    EXPECT_EQ(parse_field_value_unique(sc.ctx, kStreamPhone, 1, "---", &out, &value), 1);
    EXPECT_EQ(value_text_valid(kStreamPhone, 1, "zz"), 0);
}

TEST_F(ValueTextTest, IteratesOverValueNamesWithAPrefix) {
    std::string seen;
    // value_names_next receives only the context, so the stream, field and prefix carry over from
    // the value_names_first call that must come before it.
    for (const char* n = value_names_first(sc.ctx, kStreamWord, 3, "de"); n != nullptr; n = value_names_next(sc.ctx)) {
        seen += std::string(n) + ",";
    }
    // The names come in list order, which is also why the plain parse of "de" gives "def". The
    // comma after each name exposes an extra, missing or misplaced one.
    EXPECT_EQ(seen, "def,degree,dem,dever,");
    seen.clear();
    for (const char* n = value_names_first(sc.ctx, kStreamPhone, 1, "-"); n != nullptr; n = value_names_next(sc.ctx)) {
        seen += std::string(n) + ",";
    }
    // The walk gives the name as listed, whereas parsing the same "-" hands out "---".
    EXPECT_EQ(seen, "undefined,");
    EXPECT_EQ(value_names_first(sc.ctx, kStreamWord, 0, ""), nullptr);  // a number has no names
}

TEST_F(ValueTextTest, StreamAccessByNumber) {
    EXPECT_EQ(stream_count(sc.ctx), 9);
    EXPECT_STREQ(stream_name(kStreamMs), "Ms");
    // With 9 streams the valid numbers are 0 to 8; a number off either end gives null.
    EXPECT_EQ(stream_name(9), nullptr);
    EXPECT_EQ(stream_name(-1), nullptr);
    EXPECT_STREQ(field_name(kStreamPhone, 11), "duration");
    EXPECT_EQ(field_name(kStreamPhone, 12), nullptr);
    EXPECT_EQ(field_count(kStreamKlatt), 15);
    // An unknown stream counts no fields, so a loop over them runs zero times.
    EXPECT_EQ(field_count(42), 0);
    for (int s = 0; s < kStreamCount; ++s) {
        EXPECT_EQ(stream_text_flag(s), s == kStreamInp || s == kStreamPhone ? 1 : 0) << s;
        EXPECT_EQ(stream_time_flag(s), s == kStreamMs ? 1 : 0) << s;
    }
    EXPECT_EQ(field_is_enumerated(kStreamPhone, 1), 1);
    EXPECT_EQ(field_is_enumerated(kStreamPhone, 11), 0);
    EXPECT_EQ(char_may_start_value(kStreamWord, 0, '-'), 1);
    EXPECT_EQ(char_may_start_value(kStreamWord, 0, '7'), 1);
    // A hexadecimal number has to begin with 0x, so a letter cannot start a numeric value.
    EXPECT_EQ(char_may_start_value(kStreamWord, 0, 'a'), 0);
    EXPECT_EQ(char_may_start_value(kStreamPhone, 1, '-'), 1);   // "undefined"
    EXPECT_EQ(char_may_start_value(kStreamPhone, 2, '-'), 0);   // voic, ~voic
    EXPECT_EQ(char_may_start_value(kStreamPhone, 2, '~'), 1);
}

}  // namespace
}  // namespace lorvana
