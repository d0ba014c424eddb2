// Mutated SSML documents through the whole SSML filter: every document ends
// with status 0 and a terminated engine text (no crash and no read or write
// out of bounds under the address sanitizer), and nothing of one document
// leaks into the next. Fixed seeds, bounded iterations.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "document_mutation.h"
#include "filters/ssml_test_support.h"

namespace lorvana {
namespace {

const char* const kSeeds[] = {
    "<?xml version=\"1.0\"?><speak version=\"1.0\" xml:lang=\"pt-BR\">Ol\xC3\xA1, <break time=\"300ms\"/>"
    "mundo.<mark name=\"m1\"/><p>Frase <s xml:lang=\"en-US\">two</s></p></speak>",
    "<speak version=\"1.0\" xml:lang=\"en\"><prosody pitch=\"+10%\" range=\"x-low\" rate=\"150\" "
    "volume=\"-10%\">a <emphasis level=\"strong\">b</emphasis><voice gender=\"female\" age=\"70\">c"
    "</voice></prosody><say-as interpret-as=\"cardinal\">XIV</say-as></speak>",
    "<speak version=\"1.0\" xml:lang=\"en-GB\"><say-as interpret-as=\"letters\">a&amp;b-1</say-as>"
    "<say-as interpret-as=\"vxml:date\">20240512</say-as><say-as interpret-as=\"vxml:boolean\">TRUE"
    "</say-as><say-as interpret-as=\"date\" format=\"dmy\">1/2</say-as><say-as interpret-as=\"number\" "
    "format=\"telephone\" detail=\"punctuation\">555</say-as></speak>",
    "<speak version=\"1.0\" xml:lang=\"en\"><phoneme alphabet=\"ipa\" ph=\"t&#x259;&#712;mei&#x27E;o "
    "h\xC9\x99\">tomato</phoneme><sub alias=\"World Wide Web\">WWW</sub><audio src=\"a.wav\">x</audio>"
    "<desc>d</desc><metadata>m</metadata></speak>",
    "<speak version=\"1.0\" xml:lang=\"pt-BR\"><voice name=\"clara ana\" variant=\"2\">v<voice age=\"8\">"
    "w</voice></voice><phoneme ph=\"tow'mejtow\">t</phoneme><prompt xml:lang=\"fr\">p</prompt>"
    "<emphasis>e</emphasis><prosody volume=\"loud\">l</prosody></speak>",
};

const char kControl[] = "<speak version=\"1.0\" xml:lang=\"pt-BR\">controle <break/>fim</speak>";
const char kControlText[] = "controle  `p500fim";

// What the edits insert.
const char* const kSsmlFragments[] = {
    "<", "</", "/>", ">", "\"", "=", "&amp;", "&#x", "&#", ";", "<!--", "-->", "<p>", "</p>",
    "<voice>", "</voice>", "<say-as interpret-as=\"", "<prosody volume=\"", "<desc>", "</speak>",
    "xml:lang=\"", "\xC3", "\xA1", "\a", " ", "12", "IV"
};

std::string mutated(std::mt19937& rng, const std::string& s) {
    return test::mutated(rng, s, kSsmlFragments, 60);
}

// Answers how many documents gave a non-empty engine text.
int fuzz(test::SsmlFilterFixture& f, std::uint32_t seed, int iterations) {
    std::mt19937 rng(seed);
    int spoken = 0;
    for (int iteration = 0; iteration < iterations; ++iteration) {
        std::string doc = kSeeds[rng() % std::size(kSeeds)];
        if (rng() % 4 == 0) doc += kSeeds[rng() % std::size(kSeeds)];
        doc = mutated(rng, doc);
        std::uint32_t status = 99;
        const std::string text = f.run(doc, &status);
        EXPECT_EQ(status, kSsmlDone) << doc;
        EXPECT_NE(text, "<null>") << doc;
        if (rng() % 8 == 0) {
            const std::uint32_t length = static_cast<std::uint32_t>(rng() % (doc.size() + 1));
            f.filter->processCounted(doc.c_str(), length);
        }
        if (iteration % 16 == 0) {
            EXPECT_EQ(f.run(kControl), kControlText) << "after " << doc;
        }
        if (!text.empty()) ++spoken;
    }
    return spoken;
}

TEST(SsmlFilterFuzzTest, MutatedDocumentsInThePortugueseInstance) {
    test::SsmlFilterFixture f;
    ASSERT_NE(f.filter, nullptr);
    f.host.services.voices = {{"clara", 6}};
    for (const char* seed : kSeeds) ASSERT_NE(f.run(seed), "<null>");
    // Most mutations keep a speakable document: the handlers, not only the
    // parser's refusals, are exercised.
    EXPECT_GT(fuzz(f, 4401, 4000), 500);
}

// With more dialects registered, every annotation path of the lists runs.
TEST(SsmlFilterFuzzTest, MutatedDocumentsWithEveryListedLanguage) {
    test::SsmlFilterFixture f;
    ASSERT_NE(f.filter, nullptr);
    f.host.services.dialects = {0x70000, 0x10000, 0x10001, 0x30000};
    f.host.services.voices = {{"ana", 4}};
    EXPECT_GT(fuzz(f, 4402, 4000), 1000);
}

}  // namespace
}  // namespace lorvana
