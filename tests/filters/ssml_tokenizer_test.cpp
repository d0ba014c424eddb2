/*
 * Feeds small SSML documents to the tokenizer and compares the tokens, written out as one line of
 * text, with what is expected. Most tests go through a TokenReader, built with the sizes of its
 * text, name, element and attribute storage: read handles a whole document, while begin and scan
 * go token by token. When storage runs out, a scan can answer with a code that asks for room; the
 * test grows that storage and scans again to get the token. Later tests look at the scanner's own
 * buffer, its error state and the element stack directly.
 */
#include "filters/ssml_tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filters/token_reader.h"
#include "filters/xml_escape.h"

namespace lorvana {
namespace {

// In the expected line, tokens are separated by bars, character data stands in single quotes and
// "end" marks the end of the document. Any other result appears as "code" with its number and
// closes the line. An empty element gives a start and an end tag.
struct TokenCase {
    const char* document;
    const char* tokens;
};

// Entity flag set.
const TokenCase kTokenCases[] = {
    // Elements, attributes, empty elements.
    {"<a>x</a>", "<a> | 'x' | </a> | end"},
    {"<speak version=\"1.0\" xml:lang=\"pt-BR\">Oi</speak>",
     "<speak version=\"1.0\" xml:lang=\"pt-BR\"> | 'Oi' | </speak> | end"},
    {"<a  b = \"1\"\tc=\"\">", "<a b =\"1\" c=\"\"> | end"},
    {"<a b=\"x>&amp;<y\">", "<a b=\"x>&amp;<y\"> | end"},
    {"<break time=\"3s\"/>", "<break time=\"3s\"> | </break> | end"},
    {"<p><break/>x</p>", "<p> | <break> | </break> | 'x' | </p> | end"},
    {"<Speak></SPEAK>", "<Speak> | </SPEAK> | end"},
    {"<a>x", "<a> | 'x' | end"},
    {"<? >", "<?> | end"},
    // Comments, processing instructions, declarations.
    {"um<!-- x -->dois", "'um' | 'dois' | end"},
    {"<!--c--><a/>", "'' | <a> | </a> | end"},
    {"<!-- a - b -- c -->x", "'' | 'x' | end"},
    {"<?xml version=\"1.0\"?><a/>", "'' | <a> | </a> | end"},
    {"<?pi x>y", "'' | 'y' | end"},
    {"x<?p?>y", "'x' | '' | 'y' | end"},
    {"<!DOCTYPE speak>z", "'' | 'z' | end"},
    {"<![CDATA[a>b]]>", "'' | 'b]]>' | end"},
    // Entities, plain and between double quotes.
    {"a&amp;b&lt;&gt;&apos;&quot;", "'a&b<>'\"' | end"},
    {"&lt;b&gt;", "'<b>' | end"},
    {"x\"&amp;\"y", "'x&y' | end"},
    {"\"&lt;\"", "'<' | end"},
    {"&amp", "'&amp' | end"},
    // A "<" that starts no markup is character data.
    {"x < y <> z", "'x < y <> z' | end"},
    {"< a>", "'< a>' | end"},
    {"<a>x</a >", "<a> | 'x' | '</a >' | end"},
    {" ", "' ' | end"},
    {"", "end"},
    // Nesting and syntax errors.
    {"<a><b></a>", "<a> | <b> | code 7"},
    {"</a>", "code 7"},
    {"<a b>", "code 5"},
    {"<a \"x\">", "code 5"},
    {"<a b c=\"1\">", "code 5"},
    {"<a x=\"1>", "end"},
    // A single-quoted value takes the next double-quoted string of the
    // document: everything up to it, the tag end included, is skipped.
    {"<a x='1'>t</a><b y=\"2\">", "<a x=\"2\"> | end"},
    {"<a x='1'>t</a>", "end"},
};

TEST(SsmlTokenizerTest, TokensOfSmallDocuments) {
    // One reader serves the whole table, so each row also checks that nothing is left over from
    // the one before, even after a syntax error or an unclosed element.
    TokenReader reader;
    for (const TokenCase& c : kTokenCases) {
        EXPECT_EQ(reader.read(c.document), c.tokens) << c.document;
    }
}

// With the flag clear, double quotes in character data are copied along with the entity texts;
// with it set, the quotes are dropped and the entities decoded. Attribute values keep their entity
// texts either way.
TEST(SsmlTokenizerTest, EntityFlagClearCopiesEntityTexts) {
    TokenReader reader;
    EXPECT_EQ(reader.read("a&amp;\"&quot;\"b&lt;", 0), "'a&amp;\"&quot;\"b&lt;' | end");
    EXPECT_EQ(reader.read("&quot;x", 0), "'&quot;x' | end");
    EXPECT_EQ(reader.read("<a b=\"&quot;\">&quot;</a>", 0), "<a b=\"&quot;\"> | '&quot;' | </a> | end");
}

// The references are turned into bytes by xml_escape before scanning. A stays plain, while each
// byte of a longer UTF-8 sequence arrives as a decimal number between \a marks: U+00E1 gives 195
// and 161, U+20AC gives 226, 130 and 172.
TEST(SsmlTokenizerTest, CharacterReferencesArriveEscaped) {
    const std::string document = "<p>&#65;&#xE1;&#x20AC;</p>";
    std::vector<char> escaped(5 * document.size() + 1);
    xml_escape(document.c_str(), escaped.data());
    TokenReader reader;
    EXPECT_EQ(reader.read(escaped.data()),
              "<p> | 'A\\a195\\a\\a161\\a\\a226\\a\\a130\\a\\a172\\a' | </p> | end");
}

TEST(SsmlTokenizerTest, FullTextBufferAsksForRoomAndKeepsWhatItHas) {
    struct Case {
        const char* document;
        std::uint8_t entity_flag;
        const char* collected;  // when the buffer is full
        const char* tokens;     // after it has grown
    };
    const Case cases[] = {
        {"abcdef", 1, "abc", "'abcdef' | end"},
        {"abc&lt;", 1, "abc", "'abc<' | end"},
        {"abc\"&gt;\"", 1, "abc", "'abc>' | end"},
        {"ab&amp;", 0, "ab", "'ab&amp;' | end"},
    };
    for (const Case& c : cases) {
        // Four bytes of text hold three characters and the terminator. An entity is not split:
        // "&amp;" with the flag clear does not fit after "ab", so only "ab" is collected.
        TokenReader reader(4, 64, 4, 4);
        reader.begin(c.document, c.entity_flag);
        ASSERT_EQ(reader.scan(), kTokenNeedText) << c.document;
        EXPECT_STREQ(reader.text().data(), c.collected);
        reader.grow_text();
        // The first token is described in its own statement because the operands of + may be
        // evaluated in either order, which could swap the two scans.
        const std::string text = reader.describe(reader.scan());
        EXPECT_EQ(text + " | " + reader.describe(reader.scan()), c.tokens) << c.document;
    }
}

TEST(SsmlTokenizerTest, FullNameBufferStackAndAttributeListAskForRoom) {
    {
        // The name "speak" needs six bytes with its terminator and only four are there. After
        // growing, the same tag is delivered whole, so the request loses no input.
        TokenReader reader(64, 4, 4, 4);
        reader.begin("<speak>");
        EXPECT_EQ(reader.scan(), kTokenNeedNames);
        reader.grow_names();
        const int code = reader.scan();
        EXPECT_EQ(reader.describe(code), "<speak>");
    }
    {
        // The first open element fills the stack of one, so the second start tag has to ask. The
        // document then ends normally although both elements are still open.
        TokenReader reader(64, 64, 1, 4);
        reader.begin("<a><b>");
        EXPECT_EQ(reader.describe(reader.scan()), "<a>");
        EXPECT_EQ(reader.scan(), kTokenNeedElements);
        reader.grow_elements();
        EXPECT_EQ(reader.describe(reader.scan()), "<b>");
        EXPECT_EQ(reader.scan(), kTokenEnd);
    }
    {
        // One entry of room: the name fits, its value does not, and then the
        // list's end does not.
        TokenReader reader(64, 64, 4, 1);
        reader.begin("<a x=\"1\">");
        std::vector<int> codes;
        int code = 0;
        while ((code = reader.scan()) == kTokenNeedAttributes) {
            codes.push_back(code);
            reader.grow_attributes();
        }
        EXPECT_EQ(codes.size(), 2U);
        EXPECT_EQ(reader.describe(code), "<a x=\"1\">");
    }
}

// Unlike character data, a name or value too long for the text buffer ends the scan with code 6
// instead of asking for room. "abcdefgh" needs nine bytes with its terminator and the buffer has
// eight.
TEST(SsmlTokenizerTest, CopyThatDoesNotFitIsAFailure) {
    TokenReader reader(8, 64, 4, 4);
    EXPECT_EQ(reader.read("<abcdefgh>"), "code 6");
    EXPECT_EQ(reader.read("<a b=\"123456\">"), "code 6");
}

TEST(SsmlTokenizerTest, FatalErrorHoldsUntilTheNextDocument) {
    TokenReader reader;
    reader.begin("<a>x</a>");
    // Capturing must start before the error is raised, as the message goes straight to stderr with
    // a line break added.
    testing::internal::CaptureStderr();
    scanner_fatal_error(reader.tokenizer(), "scanner broke");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "scanner broke\n");
    EXPECT_EQ(reader.scan(), kTokenFailure);
    EXPECT_EQ(reader.scan(), kTokenFailure);
    // Starting another document clears the error, so the same reader works again.
    EXPECT_EQ(reader.read("<a>x</a>"), "<a> | 'x' | </a> | end");
}

TEST(SsmlTokenizerTest, NoBuffersIsAFatalError) {
    SsmlTokenizer t = fresh_tokenizer();
    ssml_tokenizer_begin(t, nullptr, "<a/>", 4, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ssml_scan(t), kTokenFailure);
    EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
    EXPECT_TRUE(t.error);
    // No TokenReader owns this tokenizer, so the test itself has to reset it to drop the scanner's
    // buffer.
    scanner_reset(t);
}

TEST(SsmlTokenizerTest, ScannerBufferIsAWindowThatGrowsOnlyForLongTokens) {
    TokenReader reader(1 << 20, 1024, 16, 16);
    std::string many;
    // Ten characters repeated 10000 times make a document of 100000, but each token is short, so
    // the scanner's buffer keeps its first size.
    for (int i = 0; i < 10000; ++i) many += "<a/>x y z ";
    reader.begin(many);
    int tags = 0;
    for (int code = reader.scan(); code != kTokenEnd; code = reader.scan()) {
        // Stopping on any other code matters: a failure is repeated by each further scan, so the
        // loop would not reach the end.
        ASSERT_TRUE(code == kTokenStartTag || code == kTokenEndTag || code == kTokenText) << code;
        tags += code == kTokenStartTag;
    }
    EXPECT_EQ(tags, 10000);
    EXPECT_EQ(reader.tokenizer().buffer_capacity, kScannerBufferSize);

    // The quoted value is matched as one piece, so the buffer has to grow to hold at least 40002
    // characters, the value and its two quotes.
    const std::string value(40000, 'v');
    EXPECT_EQ(reader.read("<a x=\"" + value + "\"/>"), "<a x=\"" + value + "\"> | </a> | end");
    EXPECT_GE(reader.tokenizer().buffer_capacity, value.size() + 2);

    scanner_reset(reader.tokenizer());
    EXPECT_EQ(reader.tokenizer().buffer, nullptr);
    EXPECT_TRUE(reader.tokenizer().reinitialise);
    // The next document after a reset sets the scanner up anew with a buffer of the first size, so
    // the earlier growth is not carried over.
    EXPECT_EQ(reader.read("<a/>"), "<a> | </a> | end");
    EXPECT_EQ(reader.tokenizer().buffer_capacity, kScannerBufferSize);
}

TEST(SsmlTokenizerTest, ElementStackPushAndPop) {
    // The reader has 16 bytes for names and room for two elements, so each limit can be reached
    // separately: -2 means no free entry, -1 no room for the name.
    TokenReader reader(64, 16, 2, 4);
    SsmlTokenizer& t = reader.tokenizer();
    reader.begin("");
    EXPECT_EQ(element_pop(t, "a"), -1);
    EXPECT_EQ(element_push(t, "ab", 2), 0);
    EXPECT_EQ(element_push(t, "cde", 3), 0);
    EXPECT_EQ(element_push(t, "f", 1), -2);     // stack full
    // Names are compared without regard to case. The pop also gives back the four bytes of "cde",
    // leaving three in use.
    EXPECT_EQ(element_pop(t, "CDE"), 0);
    EXPECT_EQ(element_push(t, "fghijklmnopqr", 13), -1);  // 3 + 14 bytes > 16
    // A name that does not match the top answers -1 and leaves the stack as it was, so "ab" can
    // still be popped afterwards and the name length returns to 0.
    EXPECT_EQ(element_pop(t, "x"), -1);
    EXPECT_EQ(element_pop(t, "ab"), 0);
    EXPECT_EQ(t.name_length, 0U);
}

}  // namespace
}  // namespace lorvana
