// The speech job's parts on their own: the punctuation blanking of mode
// "none", the SSML reader, the UTF-8 decoding of a text segment, the key
// names and the MarkTable.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/speak_job/feed_engine.h"
#include "module/speak_job/job_buffers.h"
#include "module/speak_job/key_names.h"
#include "module/speak_job/mark_table.h"
#include "module/text/punctuation_blanking.h"
#include "module/text/ssml_reader.h"

namespace lorvana {
namespace {

// Takes its copy by value because blank_punctuation writes into the buffer it is given. The size
// is never passed back, so a blanked sign has to become one space and the text keeps its length.
std::string blanked(std::string text) {
    blank_punctuation(text.data(), text.size());
    return text;
}

// The bytes are Latin-1, one per letter, so "in" and "out" have equal length in each row. In "50%
// $10" the percent sign turns into a space beside the one already there, which gives the two
// spaces of "50  $10", while the dollar sign stays because a digit is near it.
TEST(PunctuationBlanking, Cases) {
    const struct {
        const char* name;
        std::string in;
        std::string out;
    } cases[] = {
        {"signs between numbers", "(palavra) 2+2=4 50% $10", "(palavra) 2 2 4 50  $10"},
        {"sentence signs stay", "Sim! N\xE3o? a, b; c: d. e-f", "Sim! N\xE3o? a, b; c: d. e-f"},
        {"signs that are read aloud", "a\"b#c&d*e/f@g\\h^i_j`k|l~m", "a b c d e f g h i j k l m"},
        {"Latin-1 signs", "\xA1\xA6\xA9\xAB\xB0\xB4\xB6\xB9\xBB\xBF\xD7\xF7", std::string(12, ' ')},
        {"Latin-1 letters and the bytes up to 0xA0 stay", "\xAA\xB5\xBA\xC0\xFF\x7F\x85\xA0",
         "\xAA\xB5\xBA\xC0\xFF\x7F\x85\xA0"},
        {"apostrophe inside a word", "d'\xE1gua 'x' y'", "d'\xE1gua  x  y "},
        {"currency beside digits", "$5 5$ $ 5 5 \xA3 \xA5x x$", "$5 5$ $ 5 5 \xA3  x x "},
        {"brackets by their neighbours alone", "( a ) [b] x(y) {z", "  a   [b] x y) {z"},
        {"a closing bracket first or before a letter", ")a (b)c", " a (b c"},
        {"angle brackets around a word", "<b> a<c> <d >", "<b> a c   d  "},
        {"nested angle brackets", "<<a>> <b", "<<a>>  b"},
        {"a closing angle bracket without its partner", "a> b", "a  b"},
        {"a blanked bracket exposes the one before it", "(( x", "   x"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(blanked(c.in), c.out) << c.name;
}

// The segments of a text read as SSML, as "t:TEXT" and "m:NAME".
std::vector<std::string> read_ssml(const std::string& text) {
    JobBytes work;
    SegmentList segments;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, so they compile only in
    // functions that return void.
    EXPECT_EQ(ssml_read(text.data(), text.size(), work, segments), 0);
    std::vector<std::string> out;
    for (std::size_t i = 0; i < segments.count; ++i) {
        const Segment& s = segments.items[i];
        // A segment is a pointer and a length, so the string is built from both. The copy is made
        // before the segments and the work buffer are freed below.
        out.push_back((s.kind == SegmentKind::mark ? "m:" : "t:") + std::string(s.text, s.length));
    }
    segments_free(segments);
    buffer_free(work);
    return out;
}

// One recognised tag anywhere makes the whole text SSML. The name has to end at a delimiter, so
// "<s>" counts while "<s" and "<speaker>" do not, and a closing tag counts even with an unknown
// name.
TEST(SsmlReader, Detection) {
    const struct {
        std::string text;
        bool ssml;
    } cases[] = {
        {"<speak>a</speak>", true},   {"a <MARK name='x'/>", true}, {"<s>", true},
        {"</anything>", true},        {"<?xml version='1.0'?>", true}, {"<p\tclass=x>", true},
        {"<say-as interpret-as='characters'>", true},
        {"a < b", false},             {"<b> c", false},             {"<speaker>", false},
        {"<s", false},                {"<speak", false},            {"x <= y >= z", false},
        {"1 < 2 <voice>", true},      {"plain", false},
    };
    for (const auto& c : cases) EXPECT_EQ(is_ssml_text(c.text.data(), c.text.size()), c.ssml) << c.text;
}

// Text runs on across dropped tags and is split only by a mark. A break adds " . " to the running
// text, so "a<break/>b<break/>" becomes the single segment "a . b . ".
TEST(SsmlReader, Segments) {
    using V = std::vector<std::string>;
    // A reference that cannot be decoded stays as written. The length limit counts what stands
    // between "&" and ";": "#0000000065" has 11 characters and gives "A", and one more zero makes
    // 12 and leaves the reference alone.
    const struct {
        std::string text;
        V segments;
    } cases[] = {
        {"<speak>Um <mark name=\"a\"/>dois</speak>", V{"t:Um ", "m:a", "t:dois"}},
        {"<mark name='a'/><mark name='b'/>", V{"m:a", "m:b"}},
        {"<mark\tNAME = \"x y\"/>", V{"m:x y"}},
        {"<mark id='q' name='n'/>", V{"m:n"}},
        {"<mark name='open/>z", V{"t:z"}},  // no closing quote: the tag is dropped
        {"<mark nome='n'/>z", V{"t:z"}},
        {"<mark name=''/>z", V{"t:z"}},
        {"a<break/>b<break time=\"2s\"/>", V{"t:a . b . "}},
        {"<p>&amp;&lt;&gt;&quot;&apos;</p>", V{"t:&<>\"'"}},
        {"<s>&#233;&#xE9;&#XE9;&#x1F600;</s>", V{"t:\xC3\xA9\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80"}},
        {"<s>&#0; &#xD800; &#x110000; &#12a; &#; &#x; &nbsp;</s>",
         V{"t:&#0; &#xD800; &#x110000; &#12a; &#; &#x; &nbsp;"}},
        {"<s>&#0000000065; &#00000000065;</s>", V{"t:A &#00000000065;"}},  // at most 11 between
        {"<s>a & b</s>", V{"t:a & b"}},
        {"<s>tail <unclosed", V{"t:tail <unclosed"}},
        {"<speak></speak>", V{}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_ssml(c.text), c.segments) << c.text;
}

// A complete sequence with a forbidden value gives one U+FFFD for all its bytes, as E0 80 80 does.
// A sequence cut short gives one for each byte, so E2 82 at the end of the text yields two.
TEST(SegmentText, Utf8ToUtf16) {
    const struct {
        const char* name;
        std::string in;
        std::u16string out;
    } cases[] = {
        {"ASCII and two bytes", "a\xC3\xA9", u"a\u00E9"},
        {"above U+FFFF as a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"an overlong form is one replacement", "\xE0\x80\x80z", u"\uFFFDz"},
        {"a surrogate is one replacement", "\xED\xA0\x80z", u"\uFFFDz"},
        {"above U+10FFFF is one replacement", "\xF4\x90\x80\x80z", u"\uFFFDz"},
        {"a lead byte without its continuation", "\xC3z\xE2\x82", u"\uFFFDz\uFFFD\uFFFD"},
        {"stray bytes", "\x80\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        JobArray<char16_t, 256> units;
        ASSERT_TRUE(utf8_to_utf16(c.in.data(), c.in.size(), units)) << c.name;
        EXPECT_EQ(std::u16string(units.items, units.count), c.out) << c.name;
        units.release();
    }
}

// Returns what is spoken for one key name. The buffer is copied by its count and then freed, so
// each row starts with a new one.
std::string spoken_key(const std::string& key) {
    JobBytes out;
    EXPECT_EQ(key_spoken_text(key.data(), key.size(), out), 0);
    std::string text(out.bytes, out.count);
    buffer_free(out);
    return text;
}

// The key is split at underscores, each part is looked up, and the parts found are joined by
// single spaces. For "control_kp-5" the parts are "control" and "5", and the keypad phrase follows
// the second. After "kp-" a single character is enough, counted as a character and not as bytes,
// so "kp-\xC3\xA9" is accepted while "kp-ab" is left as written.
TEST(KeyNames, SpokenText) {
    const std::string numeric = " do teclado num\xC3\xA9rico";
    const struct {
        std::string key;
        std::string spoken;
    } cases[] = {
        {"control_kp-5", "control 5" + numeric},
        {"Shift_Up", "shift seta para cima"},
        {"kp-enter", "enter" + numeric},
        {"kp--", "menos" + numeric},
        {"kp-\xC3\xA9", "\xC3\xA9" + numeric},
        {"kp-ab", "kp-ab"},
        {"kp-", "kp-"},
        {"F12", "F12"},
        {"return", "enter"},
        {"_", "_"},
        {"__", ""},
        {"a__b_", "a b"},
        {"double-quote", "aspas"},
    };
    for (const auto& c : cases) EXPECT_EQ(spoken_key(c.key), c.spoken) << c.key;
    // The first and last rows, and the count.
    EXPECT_EQ(key_name_table()[0].key, "space");
    // The last index is the count less one, so a row added at the end without the expected values
    // being updated shows up here.
    EXPECT_EQ(key_name_table()[kKeyNameCount - 1].key, "kp-/");
    // Lookup ignores case, and an unknown name gives an empty text, not an error.
    EXPECT_EQ(key_name_lookup("MENU"), "menu de contexto");
    EXPECT_EQ(key_name_lookup("f1"), "");
}

class MarkTableTest : public ::testing::Test {
protected:
    // The mark functions take no table argument, so all tests share one table. Clearing it first
    // makes the numbers start at 1 whatever ran before.
    void SetUp() override { marks_clear(); }
    void TearDown() override { marks_release(); }
};

// Numbers start at 1, which leaves 0 free to mean no mark. A null name still uses up a number, and
// looking it up gives null, just as a number out of range does.
TEST_F(MarkTableTest, NumbersNamesAndGrowth) {
    EXPECT_EQ(marks_add("a"), 1u);
    EXPECT_EQ(marks_add(nullptr), 2u);
    EXPECT_STREQ(marks_name(1), "a");
    EXPECT_EQ(marks_name(2), nullptr);
    EXPECT_EQ(marks_name(0), nullptr);
    EXPECT_EQ(marks_name(3), nullptr);
    // Past what 16 bits count, every mark keeps its number and its name.
    constexpr std::uint32_t kMany = 70000;
    // Two marks exist already, so the loop adds 69998 more. The returned number has to equal the
    // new count at every step, which would fail at 65536 if either were kept in 16 bits.
    while (marks_count() < kMany) {
        const std::uint32_t number = marks_add("m");
        ASSERT_EQ(number, marks_count());
    }
    EXPECT_EQ(marks_add("last"), kMany + 1);
    EXPECT_STREQ(marks_name(kMany + 1), "last");
    // 65535 is the largest 16-bit value, so this looks up a name right at that edge.
    EXPECT_STREQ(marks_name(65535), "m");
    marks_clear();
    EXPECT_EQ(marks_count(), 0u);
    // Clearing restarts the numbering as well as emptying the table.
    EXPECT_EQ(marks_add("b"), 1u);
}

// A server mark is ahead while its number is greater than the highest one reported. Here "__spd_1"
// is number 2, so reporting 1 leaves it ahead and reporting 2 does not.
TEST_F(MarkTableTest, ServerMarkAhead) {
    marks_add("x");
    marks_add("__spd_1");
    marks_add("__spd");
    EXPECT_TRUE(marks_server_mark_ahead());
    marks_note_reported(1);
    EXPECT_TRUE(marks_server_mark_ahead());
    marks_note_reported(2);
    EXPECT_FALSE(marks_server_mark_ahead());  // "__spd" is no server mark
    marks_note_reported(1);                   // an earlier number changes nothing
    EXPECT_FALSE(marks_server_mark_ahead());
    marks_clear();
    EXPECT_FALSE(marks_server_mark_ahead());
}

}  // namespace
}  // namespace lorvana
