// Random and mutated SSML through the tokenizer and the parse loop: every
// document ends (no crash, no read past the input under the address
// sanitizer, a bounded number of scans) and the handlers get only what the
// parser promises. Fixed seeds, bounded iterations.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "document_mutation.h"
#include "filters/recording_handler.h"
#include "filters/ssml_tokenizer.h"
#include "filters/token_reader.h"
#include "filters/xml_escape.h"

namespace lorvana {
namespace {

const char* const kSeeds[] = {
    "<?xml version=\"1.0\"?><speak version=\"1.0\" xml:lang=\"pt-BR\">Ol\xC3\xA1, "
    "<break time=\"300ms\"/>mundo.</speak>",
    "<speak version=\"1.0\" xml:lang=\"en-US\"><p><s>One <emphasis level=\"strong\">two"
    "</emphasis></s></p><mark name=\"m1\"/></speak>",
    "<speak><prosody pitch=\"high\" rate='slow' volume=\"loud\">a &amp; b &lt;c&gt;</prosody>"
    "<!-- comment --><say-as interpret-as=\"ordinal\">3</say-as></speak>",
    "<speak><phoneme alphabet=\"ipa\" ph=\"t&#x259;&#712;mei&#x27E;o\">tomato</phoneme>"
    "<sub alias=\"World Wide Web\">WWW</sub><audio src=\"a.wav\">x</audio></speak>",
    "<!DOCTYPE speak><speak><voice gender=\"female\" age=\"30\">\"&quot;\" &#65;&#x20AC;"
    "</voice><![CDATA[raw > text]]></speak>",
};

// Bytes that matter to the scanner, most of all.
const char kAlphabet[] = "<>/?!-=\"' \t\n&#x;:_aZ9\a";

std::string random_bytes(std::mt19937& rng, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) {
        const unsigned r = rng();
        c = r % 3 == 0 ? static_cast<char>(r >> 8) : kAlphabet[(r >> 8) % (sizeof kAlphabet - 1)];
    }
    return s;
}

// What the edits insert.
const char* const kXmlFragments[] = {
    "<", "</", "/>", ">", "\"", "'", "=", "&amp;", "&#x", "&#", ";", "<!--", "-->", "<?", "?>",
    "<!", "\xC3", "\xA1", "\a"
};

std::string mutated(std::mt19937& rng, const std::string& s) {
    return test::mutated(rng, s, kXmlFragments, 40);
}

void parse_and_check(RecordingParser& p, const std::string& doc) {
    const int answer = p.parse(doc, static_cast<std::uint8_t>(doc.size() % 2));
    ASSERT_TRUE(answer == 0 || answer == 1) << visible(doc);
    ASSERT_FALSE(p.recording().broken) << visible(doc);
}

TEST(XmlInputFuzzTest, RandomDocumentsParse) {
    std::mt19937 rng(4301);
    RecordingParser p;
    for (int iteration = 0; iteration < 3000; ++iteration) {
        parse_and_check(p, random_bytes(rng, rng() % 200));
        if (HasFatalFailure()) return;
    }
}

TEST(XmlInputFuzzTest, MutatedSsmlParses) {
    std::mt19937 rng(4302);
    RecordingParser p;
    for (const char* seed : kSeeds) ASSERT_EQ(p.parse(seed), 1) << seed;
    for (int iteration = 0; iteration < 6000; ++iteration) {
        std::string doc = kSeeds[rng() % std::size(kSeeds)];
        if (rng() % 4 == 0) doc += kSeeds[rng() % std::size(kSeeds)];
        parse_and_check(p, mutated(rng, doc));
        if (HasFatalFailure()) return;
    }
}

// The tokenizer alone on raw bytes (NUL and 8-bit bytes included) with tiny
// buffers that grow on request: each document ends within a bounded number
// of scans.
TEST(XmlInputFuzzTest, TokenizerEndsOnRawBytes) {
    std::mt19937 rng(4303);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        const std::string doc = rng() % 2 == 0 ? random_bytes(rng, rng() % 300)
                                               : mutated(rng, kSeeds[rng() % std::size(kSeeds)]);
        TokenReader reader(1 + rng() % 8, 1 + rng() % 8, 1 + rng() % 3, 1 + rng() % 3);
        reader.begin(doc, static_cast<std::uint8_t>(rng() % 2));
        const std::size_t bound = 4 * doc.size() + 200;
        std::size_t scans = 0;
        bool ended = false;
        while (!ended && scans++ < bound) {
            switch (reader.scan()) {
                case kTokenStartTag:
                case kTokenEndTag:
                case kTokenText: break;
                case kTokenNeedText:
                    // No reference into the text is live: the tag that
                    // copied one was answered before character data began.
                    reader.grow_text();
                    break;
                case kTokenNeedNames: reader.grow_names(); break;
                case kTokenNeedElements: reader.grow_elements(); break;
                case kTokenNeedAttributes: reader.grow_attributes(); break;
                case kTokenFailure:
                    // A copy that did not fit: the parse would end here.
                    reader.grow_text();
                    if (reader.tokenizer().error) ended = true;
                    break;
                default: ended = true; break;
            }
        }
        ASSERT_TRUE(ended) << visible(doc);
    }
}

// The escaped form never outgrows 5 bytes per input byte and is 7-bit.
TEST(XmlInputFuzzTest, EscapeStaysInItsBound) {
    std::mt19937 rng(4304);
    for (int iteration = 0; iteration < 5000; ++iteration) {
        std::string doc = random_bytes(rng, rng() % 100);
        if (rng() % 2 == 0) doc += "&#" + std::to_string(static_cast<int>(rng())) + ";";
        if (rng() % 2 == 0) doc += "&#x" + std::to_string(rng() % 100000) + ";";
        std::vector<char> exact(doc.begin(), doc.end());
        std::vector<char> out(5 * exact.size() + 1);
        const std::size_t n = xml_escape(exact.data(), exact.size(), out.data());
        ASSERT_LE(n, 5 * exact.size());
        for (std::size_t i = 0; i < n; ++i) ASSERT_LT(static_cast<unsigned char>(out[i]), 0x80);
        std::vector<char> back(n + 1);
        const std::ptrdiff_t m = xml_unescape(out.data(), back.data());
        ASSERT_LE(m, static_cast<std::ptrdiff_t>(n));
    }
}

}  // namespace
}  // namespace lorvana
