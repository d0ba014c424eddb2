/*
 * Pins what annotation_parse and language_annotation_parse return for text that starts at a
 * backquote. Lengths count from the backquote itself. Numeric annotations carry their number in
 * value, while word annotations carry a reference to a region block there, which
 * release_annotation gives back. Unrecognised text yields code 0 or a null key.
 */
#include "engine/instance/annotation_parse.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/region/region.h"

namespace lorvana {
namespace {

TEST(AnnotationParseTest, CodesValuesAndLengths) {
    struct Case {
        const char* text;
        std::int32_t length, code, value, extra;
    };
    // In "`fa19 x" the backquote, two letters and two digits make length 5; without digits "`fa x"
    // gives value 0 and length 4, the blank included. Rejected rows still report a length.
    const Case cases[] = {
        {"`", 0, 0, 0, 0},          {"`3x", 2, 13, 0, 0},       {"`00", 3, 13, 0, 0},
        {"`5", 1, 0, 0, 0},         {"`fa19 x", 5, 19, 19, 1},  {"`fd-3", 5, 19, -3, 0},
        {"`fa x", 4, 19, 0, 1},     {"`fx", 2, 0, 0, 0},        {"`gfa7", 5, 20, 7, 1},
        {"`gfd", 4, 20, 0, 0},      {"`gx", 2, 0, 0, 0},        {"`v3", 3, 16, 3, 0},
        {"`v12 a", 4, 16, 12, 0},   {"`vs40", 5, 11, 40, 0},    {"`vb7", 4, 7, 7, 0},
        {"`vf100", 6, 8, 100, 0},   {"`vv55", 5, 12, 55, 0},    {"`vvx", 3, 0, 0, 0},
        {"`vx", 2, 0, 0, 0},        {"`ts1", 1, 0, 0, 0},       {"`fa", 3, 19, 0, 1},  // never past the end
    };
    for (const Case& c : cases) {
        const ParsedAnnotation a = annotation_parse(c.text);
        EXPECT_EQ(a.length, c.length) << c.text;
        EXPECT_EQ(a.code, c.code) << c.text;
        EXPECT_EQ(a.value, c.value) << c.text;
        EXPECT_EQ(a.extra, c.extra) << c.text;
    }
}

TEST(AnnotationParseTest, AVoiceWordIsARegionCopy) {
    struct Case {
        const char* text;
        std::int32_t code;
        const char* word;
    };
    // Length covers only the backquote and two letters; the word, which ends at a blank or tab, is
    // not counted.
    const Case cases[] = {{"`vsfast rest", 30, "fast"}, {"`vbhigh", 31, "high"}, {"`vfx-low\tz", 32, "x-low"}};
    for (const Case& c : cases) {
        ParsedAnnotation a = annotation_parse(c.text);
        EXPECT_EQ(a.code, c.code) << c.text;
        EXPECT_EQ(a.length, 3) << c.text;
        ASSERT_NE(a.value, 0) << c.text;
        EXPECT_STREQ(static_cast<const char*>(region_address(static_cast<std::uint32_t>(a.value))), c.word);
        release_annotation(&a);
        EXPECT_EQ(a.value, 0);
    }
    // A word is cut to 99 characters, so this one of 150 is shortened and not refused.
    const std::string longer = "`vs" + std::string(150, 'w');
    ParsedAnnotation a = annotation_parse(longer.c_str());
    EXPECT_EQ(std::string(static_cast<const char*>(region_address(static_cast<std::uint32_t>(a.value)))),
              std::string(99, 'w'));
    release_annotation(&a);
}

TEST(AnnotationParseTest, LanguageAnnotations) {
    std::int32_t length = -1;
    DialectKey* key = language_annotation_parse("`l7.1 x", &length);
    ASSERT_NE(key, nullptr);
    // The major number fills the upper 16 bits and the minor the lower, so 7.1 gives 0x70001.
    EXPECT_EQ(key->code, 0x70001u);
    EXPECT_STREQ(key->text, "7.1");
    EXPECT_EQ(length, 5);
    key = language_annotation_parse("`l12", &length);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->code, 0xC0000u);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(language_annotation_parse("`lx", &length), nullptr);
    EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace lorvana
