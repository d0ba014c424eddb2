/*
 * Feeds documents to the XML parser and compares its return value, handler calls and buffer sizes
 * with exact expectations. In the fixture tests a RecordingParser turns handler calls into
 * strings, "S" for a start tag with its attributes, "T" for text and "E" for an end tag, so call
 * order and content are checked together. The later tests use the C interface directly to check
 * locking and teardown. The parsers share one process-wide tokenizer guarded by ssml_mutex(), so a
 * test that touches the tokenizer itself takes that mutex first and releases it afterwards.
 */
#include "filters/xml_parser.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "filters/recording_handler.h"
#include "filters/ssml_mutex.h"
#include "filters/ssml_tokenizer.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

using Events = std::vector<std::string>;

class XmlParserTest : public testing::Test {
protected:
    RecordingParser p_;
    // Returns a reference into the recorder, whose list holds the latest parse only; a test that
    // parses twice must check the first result before the second call.
    const Events& events() { return p_.recording().events; }
    void TearDown() override { EXPECT_FALSE(p_.recording().broken); }
};

TEST_F(XmlParserTest, DocumentBecomesHandlerCallsInOrder) {
    const std::string doc =
        "<?xml version=\"1.0\"?>\n"
        "<speak version=\"1.0\" xml:lang=\"pt-BR\">Ol\xC3\xA1 <break strength=\"x-strong\"/>mundo"
        "<!-- nada --></speak>";
    EXPECT_EQ(p_.parse(doc), 1);
    // Neither the declaration's nor the comment's content reaches a handler, though an empty text
    // event comes first. The self-closing break yields a start and an end call.
    EXPECT_EQ(events(), (Events{"T ''", "T '\n'", "S speak version=\"1.0\" xml:lang=\"pt-BR\"",
                                "T 'Ol\xC3\xA1 '", "S break strength=\"x-strong\"", "E break",
                                "T 'mundo'", "E speak"}));
}

TEST_F(XmlParserTest, AttributeValuesStayEscapedAndTextIsNot) {
    EXPECT_EQ(p_.parse("<a b=\"\xC3\xA9&#65;\">\xC3\xA9&#65;&#x20AC;</a>"), 1);
    // In the attribute, bytes 0xC3 and 0xA9 appear as decimal 195 and 169 between \a marks, while
    // &#65; is already A. In the text the same bytes arrive raw, and &#x20AC; becomes the UTF-8
    // bytes E2 82 AC. The literal is split before A because the hex escape would otherwise take A
    // as another digit.
    EXPECT_EQ(events(), (Events{"S a b=\"\\a195\\a\\a169\\aA\"", "T '\xC3\xA9" "A\xE2\x82\xAC'", "E a"}));
}

TEST_F(XmlParserTest, EntityFlagDecidesEntitiesOfText) {
    EXPECT_EQ(p_.parse("<a>&lt;&amp;</a>", 1), 1);
    EXPECT_EQ(events(), (Events{"S a", "T '<&'", "E a"}));
    EXPECT_EQ(p_.parse("<a>&lt;&amp;</a>", 0), 1);
    EXPECT_EQ(events(), (Events{"S a", "T '&lt;&amp;'", "E a"}));
}

// Every failure answers 0; the calls made before it stand.
TEST_F(XmlParserTest, NestingAndSyntaxErrors) {
    struct Case {
        const char* document;
        Events events;
    };
    // A mismatched end tag makes no end call. "</a >", with its space, is delivered as text, so a
    // stays open and the document fails at its end. A tag with a bad attribute list fails before
    // its start call, which is why "<b c>" leaves no event.
    const Case cases[] = {
        {"<speak>oi", {"S speak", "T 'oi'"}},
        {"<a><b></a></b>", {"S a", "S b"}},
        {"<a></b>", {"S a"}},
        {"</a>", {}},
        {"<a>x</a >", {"S a", "T 'x'", "T '</a >'"}},
        {"<a>x</a><b c>", {"S a", "T 'x'", "E a"}},
        {"<a x='1'>t</a>", {}},
        {"<a>b\ac</a>", {"S a"}},  // a BEL with no closing BEL in the text
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p_.parse(c.document), 0) << c.document;
        EXPECT_EQ(events(), c.events) << c.document;
    }
    // Start and end names match regardless of letter case.
    EXPECT_EQ(p_.parse("<A></a>"), 1);
}

TEST_F(XmlParserTest, NoDocumentAnswersZero) {
    EXPECT_EQ(p_.parse(""), 0);
    EXPECT_EQ(p_.parse("\x80<a/>"), 0);  // escapes to nothing
    EXPECT_EQ(xml_parse(p_.parser(), nullptr, 10, 0, 1), 0);
    EXPECT_EQ(xml_parse(nullptr, "<a/>", 4, 0, 1), 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(XmlParserTest, ReadsNoFurtherThanTheLengthOrANul) {
    const std::string doc = "<a>xy</a>";
    std::vector<char> exact(doc.begin(), doc.end());
    // Five bytes cover "<a>xy" only. Reading on would find the end tag in the same array, answer 1
    // and add "E a".
    EXPECT_EQ(xml_parse(p_.parser(), exact.data(), 5, 0, 1), 0);
    EXPECT_EQ(events(), (Events{"S a", "T 'xy'"}));
    // The explicit count of 9 keeps the NUL and the end tag in the string. Parsing stops at the
    // NUL, leaving a open, hence 0.
    EXPECT_EQ(p_.parse(std::string("<a>x\0</a>", 9)), 0);
}

TEST(XmlParserHandlersTest, ParsesWithoutHandlers) {
    XmlParser* parser = xml_parser_create();
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(xml_parse(parser, "<a b=\"1\">x<c/></a>", 18, 0, 1), 1);
    xml_parser_destroy(parser);
}

// A bad document leaves nothing behind: the next one parses.
TEST_F(XmlParserTest, BadDocumentThenGoodOne) {
    const std::string good = "<speak><s>um</s></speak>";
    const Events good_events{"S speak", "S s", "T 'um'", "E s", "E speak"};
    const char* bad[] = {"<a b>", "<a></b>", "<a>", "<a x=\"1", "<a>b\ac</a>", "</x>"};
    for (const char* doc : bad) {
        EXPECT_EQ(p_.parse(doc), 0) << doc;
        EXPECT_EQ(p_.parse(good), 1) << "after " << doc;
        EXPECT_EQ(events(), good_events) << "after " << doc;
    }
    // A fatal scanner error on the process-wide tokenizer ends only its own
    // document.
    ASSERT_TRUE(ssml_mutex().wait());
    testing::internal::CaptureStderr();
    scanner_fatal_error(ssml_tokenizer(), "scanner broke");
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ssml_tokenizer().error);
    ssml_mutex().release();
    // The error flag was still set when the mutex was released, so this parse succeeds only if it
    // starts from a cleared state.
    EXPECT_EQ(p_.parse(good), 1);
    EXPECT_EQ(events(), good_events);
}

TEST_F(XmlParserTest, TextLongerThanTheBuffersMakesThemGrowFirst) {
    const std::string word(3000, 'w');
    EXPECT_EQ(p_.parse("<a>" + word + "</a>"), 1);
    EXPECT_EQ(events(), (Events{"S a", "T '" + word + "'", "E a"}));
    // 3000 letters plus 7 bytes of tags plus 1 for the NUL gives 3008.
    EXPECT_EQ(p_.parser()->buffers.text_capacity, word.size() + 7 + 1);
}

// A text buffer as long as the escaped text has no room for its NUL: the
// tokenizer asks for room and the collected text survives the growth.
TEST_F(XmlParserTest, FullTextBufferGrowsKeepingTheText) {
    ASSERT_EQ(p_.parse(std::string(1500, 'x')), 1);
    ASSERT_EQ(p_.parser()->buffers.text_capacity, 1501U);
    const std::string text(1501, 'y');
    // The 1501 bytes equal the capacity left by the first parse, so growth comes only when the NUL
    // needs a place, and doubles 1501 to 3002.
    EXPECT_EQ(p_.parse(text), 1);
    EXPECT_EQ(events(), (Events{"T '" + text + "'"}));
    EXPECT_EQ(p_.parser()->buffers.text_capacity, 3002U);
}

TEST_F(XmlParserTest, StacksGrowAsTheDocumentNeeds) {
    std::string doc;
    for (int i = 0; i < 150; ++i) doc += "<element" + std::to_string(i) + ">";
    for (int i = 149; i >= 0; --i) doc += "</element" + std::to_string(i) + ">";
    EXPECT_EQ(p_.parse(doc), 1);
    EXPECT_EQ(events().size(), 300U);
    EXPECT_EQ(events()[149], "S element149");
    // Events 0 to 149 are the start calls, so 150 is the first end call and must name the
    // innermost element.
    EXPECT_EQ(events()[150], "E element149");
    EXPECT_EQ(p_.parser()->buffers.element_capacity, 200U);
    EXPECT_GT(p_.parser()->buffers.name_capacity, kXmlNameCapacity);

    std::string tag = "<a";
    std::string expected = "S a";
    for (int i = 0; i < 12; ++i) {
        tag += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        expected += " k" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    }
    EXPECT_EQ(p_.parse(tag + "/>"), 1);
    EXPECT_EQ(events(), (Events{expected, "E a"}));
    EXPECT_EQ(p_.parser()->buffers.attribute_capacity, 40U);
}

// Names copied for tags stay in the text buffer until character data starts
// again, an empty element's twice: 300 breaks back to back fill the buffer
// (2401 bytes, 12 per break) after 200 of them.
TEST_F(XmlParserTest, LongRunOfTagsFillsTheTextBuffer) {
    std::string doc;
    for (int i = 0; i < 300; ++i) doc += "<break/>";
    // The document is 300 times 8 bytes, plus one for the NUL: 2401. Each break stores "break" and
    // its NUL twice, 12 bytes, so 200 use 2400 and the next does not fit. The 400 events are those
    // 200 start and end pairs.
    EXPECT_EQ(p_.parse(doc), 0);
    ASSERT_EQ(events().size(), 400U);
    EXPECT_EQ(events()[398], "S break");
    EXPECT_EQ(events()[399], "E break");
    std::string spaced;
    for (int i = 0; i < 300; ++i) spaced += "<break/> ";
    // The space after each tag is character data, which lets the buffer be reused.
    EXPECT_EQ(p_.parse(spaced), 1);
}

TEST_F(XmlParserTest, LongValuesAndRunsReadInOnePass) {
    const std::string value(2 << 20, 'v');
    EXPECT_EQ(p_.parse("<a x=\"" + value + "\"/>"), 1);
    ASSERT_EQ(events().size(), 2U);
    EXPECT_EQ(events()[0].size(), std::string("S a x=\"\"").size() + value.size());

    // A single-quoted value skips a long way to the next double quote.
    EXPECT_EQ(p_.parse("<a x='" + value + "'>t</a><b y=\"2\">"), 0);
    // The value of x comes from the b tag, whose closing bracket then ends the a tag. With a never
    // closed, the answer is 0.
    EXPECT_EQ(events(), (Events{"S a x=\"2\""}));

    // References with no semicolon anywhere stay plain.
    std::string refs;
    // This makes 1 MiB of unfinished references; searching to the end of the text for each one
    // would cost time quadratic in its length.
    for (int i = 0; i < (1 << 19); ++i) refs += "&#";
    EXPECT_EQ(p_.parse("<a>" + refs + "</a>"), 1);
    ASSERT_EQ(events().size(), 3U);
    EXPECT_EQ(events()[1], "T '" + refs + "'");
}

// Start-element handler that looks the mutex up by its address in the handle table and stores
// whether it is owned. The user data must point to a bool that outlives the parse.
void expect_ssml_mutex_held(void* user, const char*, const char* const*) {
    const int slot = ralHandleFindSlot(reinterpret_cast<std::uintptr_t>(&ssml_mutex()));
    *static_cast<bool*>(user) = slot >= 0 && ralHandleSlotView(slot).owned;
}

TEST(XmlParserLockTest, HandlersRunHoldingTheSsmlMutex) {
    XmlParser* parser = xml_parser_create();
    ASSERT_NE(parser, nullptr);
    // Starting at false makes the test fail also when the handler is never called.
    bool held = false;
    xml_parser_set_element_handlers(parser, expect_ssml_mutex_held, nullptr);
    xml_parser_set_user_data(parser, &held);
    EXPECT_EQ(xml_parse(parser, "<a/>", 4, 0, 1), 1);
    EXPECT_TRUE(held);
    const int slot = ralHandleFindSlot(reinterpret_cast<std::uintptr_t>(&ssml_mutex()));
    ASSERT_GE(slot, 0);
    EXPECT_FALSE(ralHandleSlotView(slot).owned);
    xml_parser_destroy(parser);
}

TEST(XmlParserLockTest, DestroyResetsTheScanner) {
    XmlParser* parser = xml_parser_create();
    ASSERT_NE(parser, nullptr);
    EXPECT_EQ(xml_parse(parser, "<a/>", 4, 0, 1), 1);
    xml_parser_destroy(parser);
    // The tokenizer is shared state, so its fields are read under the mutex.
    ASSERT_TRUE(ssml_mutex().wait());
    EXPECT_EQ(ssml_tokenizer().buffer, nullptr);
    EXPECT_TRUE(ssml_tokenizer().reinitialise);
    EXPECT_EQ(ssml_tokenizer().buffers, nullptr);
    ssml_mutex().release();
}

// The process-wide tokenizer serves parsers on several threads, one
// document at a time.
TEST(XmlParserLockTest, ParsersOnSeveralThreads) {
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int n = 0; n < 4; ++n) {
        // The thread number is captured by value because the loop changes it. Each thread has its
        // own word, so text or attributes leaking from another thread's document would differ from
        // the expected events.
        threads.emplace_back([n, &wrong] {
            RecordingParser p;
            const std::string word = "w" + std::to_string(n);
            const std::string doc = "<speak><s v=\"" + word + "\">" + word + "</s></speak>";
            const Events expected{"S speak", "S s v=\"" + word + "\"", "T '" + word + "'", "E s", "E speak"};
            for (int i = 0; i < 200; ++i) {
                if (p.parse(doc) != 1 || p.recording().events != expected) ++wrong;
            }
        });
    }
    // Joining comes before the count is read and before it goes out of scope, as the threads hold
    // a reference to it.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace lorvana
