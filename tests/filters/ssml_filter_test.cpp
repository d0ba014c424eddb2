// The SSML filter over whole documents: what each element writes or
// refuses, in the instance's language 0x70000 and in a language whose
// annotations the lists allow, with the settings restored as elements close.
#include <gtest/gtest.h>

#include <string>

#include "filters/added_text.h"
#include "filters/filter_manager.h"
#include "filters/ssml_elements.h"
#include "filters/ssml_filter.h"
#include "filters/ssml_test_support.h"

namespace lorvana {
namespace {

using test::speak;

// Gives each test a filter and host of its own, so settings and voices changed in one test cannot
// reach another.
class SsmlFilterTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may use the filter without
    // checking it again.
    void SetUp() override { ASSERT_NE(f.filter, nullptr); }
    // English registered too, so that a document may switch to it.
    void register_english() { f.host.services.dialects = {0x70000, 0x10000}; }
    test::SsmlFilterFixture f;
};

// One document and the engine text it must give. The name also becomes part of the gtest name, so
// it must be unique and made of letters, digits and underscores.
struct DocumentCase {
    const char* name;
    std::string document;
    // Empty when the document is refused, but also when there was nothing to say, as for an empty
    // paragraph. A paragraph that does not end in a stop gets a pause: "Frase " gains `p500, while
    // "Frase." gains nothing.
    std::string engine_text;
};

// gtest finds this through the namespace of its argument, so it must stay beside the type.
// Failures then show the case name.
void PrintTo(const DocumentCase& c, std::ostream* os) { *os << c.name; }

class SsmlPortugueseDocumentTest : public ::testing::TestWithParam<DocumentCase> {};

// Settings nest and are put back on closing. In volume_nested, soft sets 50, +10 makes it 60, the
// inner end writes 50 again and the outer end writes 92, the volume before the first element. A
// volume of 92 there changes nothing and writes nothing. Voice attributes build on each other: in
// voice_gender_variant the gender picks voice 2 and variant 1 turns it into 6.
TEST_P(SsmlPortugueseDocumentTest, WritesTheEngineText) {
    test::SsmlFilterFixture f;
    ASSERT_NE(f.filter, nullptr);
    std::uint32_t status = 99;
    // Errors differ in reach. A bad break time or a mark without a name empties the whole
    // document, whereas a language that is not registered drops just the content of its element,
    // so "a", "b" in French and "c" give "ac". An annotation that the language does not get is
    // left out and its text is kept.
    EXPECT_EQ(f.run(GetParam().document, &status), GetParam().engine_text);
    // A refused document ends with this status as well, so the empty text is the only sign of a
    // refusal.
    EXPECT_EQ(status, kSsmlDone);
}

// The instance speaks 0x70000: no language annotation for pt-BR, and
// pitch, range, rate, say-as and IPA write nothing there.
INSTANTIATE_TEST_SUITE_P(
    Elements, SsmlPortugueseDocumentTest,
    ::testing::Values(
        DocumentCase{"plain", speak("Bom dia"), "Bom dia"},
        DocumentCase{"xml_declaration", "<?xml version=\"1.0\"?>" + speak("Oi"), "Oi"},
        DocumentCase{"no_lang", "<speak version=\"1.0\">Oi</speak>", ""},
        DocumentCase{"no_version", "<speak xml:lang=\"pt-BR\">Oi</speak>", ""},
        DocumentCase{"version_1_1", "<speak version=\"1.1\" xml:lang=\"pt-BR\">Oi</speak>", ""},
        DocumentCase{"break_strength", speak("um <break strength=\"x-strong\"/> dois"), "um  `p1500 dois"},
        DocumentCase{"break_time", speak("um<break time=\"250ms\"/>dois"), "um `p250dois"},
        DocumentCase{"break_default", speak("um<break/>dois"), "um `p500dois"},
        DocumentCase{"break_refused", speak("um<break time=\"-1s\"/>dois"), ""},
        DocumentCase{"mark", speak("um<mark name=\"m1\"/>dois"), "um `ui\"m1\" dois"},
        DocumentCase{"mark_without_name", speak("um<mark/>dois"), ""},
        DocumentCase{"pitch_not_here", speak("<prosody pitch=\"high\">alto</prosody> fim"), "alto fim"},
        DocumentCase{"rate_not_here", speak("<prosody rate=\"fast\">r</prosody>"), "r"},
        DocumentCase{"volume", speak("<prosody volume=\"loud\">alto</prosody> fim"),
                     " `vv90 alto `vv92  fim"},
        DocumentCase{"volume_nested", speak("<prosody volume=\"soft\">a<prosody volume=\"+10\">b</prosody>c</prosody>"),
                     " `vv50 a `vv60 b `vv50 c `vv92 "},
        DocumentCase{"volume_unchanged", speak("<prosody volume=\"92\">a</prosody>"), "a"},
        DocumentCase{"prosody_duration", speak("<prosody volume=\"loud\" duration=\"2s\">a</prosody>"), ""},
        DocumentCase{"prosody_empty", speak("<prosody>a</prosody>"), ""},
        DocumentCase{"emphasis_default", speak("<emphasis>isto</emphasis>"), " `p1 isto `p1 "},
        DocumentCase{"emphasis_strong", speak("<emphasis level=\"strong\">isto</emphasis>"),
                     " `p1 `vs%-20 isto `p1  `vsmed "},
        DocumentCase{"emphasis_refused_level", speak("<emphasis level=\"loud\">x</emphasis>"), " `p1 x `p1 "},
        DocumentCase{"sayas_ordinal_not_here", speak("<say-as interpret-as=\"ordinal\">3</say-as>"), "3"},
        DocumentCase{"sayas_unknown", speak("<say-as interpret-as=\"characters\">ab</say-as>"), ""},
        DocumentCase{"sayas_without_kind", speak("<say-as>ab</say-as>"), ""},
        DocumentCase{"spelled", speak("<say-as interpret-as=\"letters\">ab-1</say-as>"),
                     " `ts2 a `ts0  b `ts2 - `ts0  1"},
        DocumentCase{"spelled_entity", speak("<say-as interpret-as=\"letters\">x&amp;amp;</say-as>"),
                     " x &amp;"},
        DocumentCase{"spelled_then_digits", speak("<say-as interpret-as=\"digits\">ab</say-as>12"),
                     " `ts2 a `ts0  b 12"},
        DocumentCase{"phoneme_ipa_refused", speak("a<phoneme alphabet=\"ipa\" ph=\"t\">t</phoneme>"), ""},
        DocumentCase{"phoneme_orlen", speak("a<phoneme ph=\"tow'mejtow\">tomate</phoneme>b"), "a `[tow'mejtow]b"},
        DocumentCase{"phoneme_orlen_named", speak("<phoneme alphabet=\"ORLEN\" ph=\"x\">y</phoneme>"), " `[x]"},
        DocumentCase{"phoneme_without_ph", speak("<phoneme>y</phoneme>"), ""},
        DocumentCase{"phoneme_other_alphabet", speak("<phoneme alphabet=\"x-sampa\" ph=\"a\">y</phoneme>"), ""},
        DocumentCase{"sub", speak("<sub alias=\"World Wide Web\">WWW</sub>!"), "World Wide Web!"},
        DocumentCase{"sub_plain_alias", speak("<sub alias=\"Jos\xC3\xA9\">J</sub>"), "Jos\xC3\xA9"},
        DocumentCase{"sub_without_alias", speak("<sub>WWW</sub>"), ""},
        DocumentCase{"desc", speak("a<desc>not this</desc>b"), "ab"},
        DocumentCase{"metadata", speak("a<metadata><x>y</x></metadata>b"), "ab"},
        DocumentCase{"break_in_desc", speak("a<desc><break/></desc>b"), ""},
        DocumentCase{"voice_in_desc", speak("a<desc><voice gender=\"female\">x</voice></desc>b"), ""},
        DocumentCase{"audio", speak("<audio src=\"a.wav\">som</audio>"),
                     " `aud\"BEGIN_AUDIO:a.wav\" som `aud\"CLOSE_AUDIO:a.wav\" "},
        DocumentCase{"audio_empty_src", speak("<audio src=\"\">som</audio>"), "som"},
        DocumentCase{"audio_without_src", speak("<audio>som</audio>"), ""},
        DocumentCase{"paragraph_after_stop", speak("<p>Frase.</p>"), "Frase."},
        DocumentCase{"paragraph_after_letter", speak("<p>Frase </p>"), "Frase  `p500"},
        DocumentCase{"paragraph_only_space", speak("<s> </s>"), "  `p500"},
        DocumentCase{"paragraph_empty", speak("<p></p>"), ""},
        DocumentCase{"paragraph_whole_text", speak("Um.<p></p>"), "Um."},
        DocumentCase{"language_not_registered", speak("a<p xml:lang=\"fr\">b</p>c"), "ac"},
        DocumentCase{"language_unknown", speak("a<s xml:lang=\"xx\">b</s>c"), "ac"},
        DocumentCase{"language_tag_too_long", speak("a<s xml:lang=\"pt-BRA\">b</s>c"), "ac"},
        DocumentCase{"voice_gender", speak("a<voice gender=\"female\">b</voice>c"), "a `v2 b `v1 c"},
        DocumentCase{"voice_same", speak("a<voice gender=\"male\">b</voice>c"), "abc"},
        DocumentCase{"voice_age", speak("<voice gender=\"female\" age=\"70\">b</voice>"), " `v7 b `v1 "},
        DocumentCase{"voice_child", speak("<voice age=\"8\">b</voice>"), " `v3 b `v1 "},
        DocumentCase{"voice_variant", speak("<voice variant=\"2\">b</voice>"), " `v5 b `v1 "},
        DocumentCase{"voice_gender_variant", speak("<voice gender=\"female\" variant=\"1\">b</voice>"),
                     " `v6 b `v1 "},
        DocumentCase{"voice_age_variant", speak("<voice age=\"30\" variant=\"1\">b</voice>"), " `v4 b `v1 "},
        DocumentCase{"voice_nested", speak("<voice gender=\"female\">a<voice age=\"70\">b</voice>c</voice>"),
                     " `v2 a `v7 b `v2 c `v1 "},
        DocumentCase{"voice_no_attribute", speak("<voice>b</voice>"), ""},
        DocumentCase{"voice_bad_age", speak("<voice age=\"old\">b</voice>"), "b"},
        DocumentCase{"voice_lang_only", speak("<voice xml:lang=\"pt-BR\">b</voice>"), "b"},
        DocumentCase{"voice_unknown_name", speak("<voice name=\"nobody\">b</voice>"), "b"},
        DocumentCase{"voice_empty_name", speak("<voice name=\" \">b</voice>"), ""},
        DocumentCase{"comment", speak("a<!-- x -->b"), "ab"},
        DocumentCase{"unknown_element", speak("a<foo>b</foo>c"), "abc"},
        DocumentCase{"text_entities", speak("a &lt; b &amp; c"), "a < b & c"}),
    [](const ::testing::TestParamInfo<DocumentCase>& info) { return std::string(info.param.name); });

TEST_F(SsmlFilterTest, AnotherLanguageIsAnnotatedAndEndsBackInTheInstancesLanguage) {
    // Without this the English sentence would be dropped, as in the case language_not_registered.
    register_english();
    // The code 0x10000 is written as `l1.0 and 0x70000 as `l7.0. The sentence has no final stop,
    // so its pause comes first and the language is switched back after it.
    EXPECT_EQ(f.run(speak("um <s xml:lang=\"en-US\">two</s> tres")), "um  `l1.0 two `p500 `l7.0  tres");
    // Here the root element itself changes the language, and its end restores that of the
    // instance.
    EXPECT_EQ(f.run(speak("two", "en")), " `l1.0 two `l7.0 ");
}

// Like DocumentCase, but it holds just the inside of the root element; the test wraps it in an
// English one.
struct ListedCase {
    const char* name;
    std::string body;
    std::string engine_text;
};

void PrintTo(const ListedCase& c, std::ostream* os) { *os << c.name; }

class SsmlEnglishDocumentTest : public ::testing::TestWithParam<ListedCase> {};

// A language on every list: the annotations that 0x70000 does not get.
TEST_P(SsmlEnglishDocumentTest, WritesTheEngineText) {
    test::SsmlFilterFixture f;
    ASSERT_NE(f.filter, nullptr);
    // The instance speaks the language of the documents, so no language annotations surround the
    // text and a row shows what its elements write.
    f.host.dialect = 0x10000;
    f.host.services.dialects = {0x10000};
    EXPECT_EQ(f.run(speak(GetParam().body, "en")), GetParam().engine_text);
}

// In pitch_nested the inner end writes the neutral `vbmed first and then the outer `vbst+6 again,
// unlike volume, which goes straight back to the outer number. After a voice change the open pitch
// and the volume are written again, both on entering and on leaving the voice. Say-as content that
// cannot be converted, such as a date of 2024, is spoken as plain text, while a refused pitch
// empties the document. IPA without phones for English still replaces the text of its element,
// which leaves just the y.
INSTANTIATE_TEST_SUITE_P(
    Elements, SsmlEnglishDocumentTest,
    ::testing::Values(
        ListedCase{"pitch", "<prosody pitch=\"high\">a</prosody>b", " `vbst+6 a `vbmed b"},
        ListedCase{"pitch_nested", "<prosody pitch=\"high\">a<prosody pitch=\"-2st\">b</prosody>c</prosody>",
                   " `vbst+6 a `vbst-2 b `vbmed  `vbst+6 c `vbmed "},
        ListedCase{"range_rate", "<prosody range=\"x-low\" rate=\"150\">a</prosody>",
                   " `vfst-12  `vs40 a `vfmed  `vsmed "},
        ListedCase{"pitch_refused", "<prosody pitch=\"2st\">a</prosody>", ""},
        ListedCase{"cardinal", "<say-as interpret-as=\"cardinal\"> XIV </say-as>", " `card[14]"},
        ListedCase{"ordinal", "<say-as interpret-as=\"ordinal\">3</say-as>", " `ord[3]"},
        ListedCase{"telephone", "<say-as interpret-as=\"number\" format=\"telephone\" detail=\"punctuation\">"
                                "555</say-as>",
                   " `telpunc[555]"},
        ListedCase{"number_default", "<say-as interpret-as=\"number\">2</say-as>", " `ord[2]"},
        ListedCase{"time", "<say-as interpret-as=\"vxml:time\">1230</say-as>", " `time[1230]"},
        ListedCase{"date_format", "<say-as interpret-as=\"date\" format=\"dmy\"> 1/2/3 </say-as>",
                   " `datedmy[1/2/3]"},
        ListedCase{"date_unknown_format", "<say-as interpret-as=\"date\" format=\"q\">1/2</say-as>", "1/2"},
        ListedCase{"vxml_date", "<say-as interpret-as=\"vxml:date\">20240512</say-as>", " `datemdy[05/12/2024]"},
        ListedCase{"vxml_date_refused", "<say-as interpret-as=\"vxml:date\">2024</say-as>", "2024"},
        ListedCase{"boolean", "<say-as interpret-as=\"vxml:boolean\"> TRUE </say-as>", " `bool[true]"},
        ListedCase{"currency", "<say-as interpret-as=\"vxml:currency\"> USD5 </say-as>", " `cur[USD5]"},
        ListedCase{"spelled_number", "<say-as interpret-as=\"letters\">x<say-as interpret-as=\"cardinal\">"
                                     "12</say-as></say-as>",
                   " x `card[12]"},
        ListedCase{"voice_reapplies_prosody", "<prosody pitch=\"low\">a<voice gender=\"female\">b</voice></prosody>",
                   " `vbst-6 a `v2  `vbst-6  `vv92 b `v1  `vbst-6  `vv92  `vbmed "},
        ListedCase{"ipa_words_without_phones", "<phoneme alphabet=\"ipa\" ph=\"h&#x259;\">x</phoneme>y", "y"}),
    [](const ::testing::TestParamInfo<ListedCase>& info) { return std::string(info.param.name); });

TEST_F(SsmlFilterTest, VoiceNamesReachTheDatasetsCutAtTheFieldSize) {
    f.host.services.voices = {{"clara", 6}};
    // The names are tried from left to right: nobody is unknown, Clara gives voice 6, and the end
    // of the element returns to voice 1.
    EXPECT_EQ(f.run(speak("<voice name=\"nobody Clara\">b</voice>c")), " `v6 b `v1 c");
    // The names arrive in the order and the case in which the document wrote them.
    const std::vector<std::string> asked = {"nobody", "Clara"};
    EXPECT_EQ(f.host.services.asked, asked);

    // The list keeps growing over documents, so it is emptied before the next count.
    f.host.services.asked.clear();
    const std::string long_name(200, 'n');
    // The engine text does not matter here, just the name that the host was asked for.
    f.run(speak("<voice name=\"" + long_name + "\">b</voice>"));
    // Stops the test before the index below could read from an empty list.
    ASSERT_EQ(f.host.services.asked.size(), 1u);
    EXPECT_EQ(f.host.services.asked[0], std::string(kVoiceNameLength, 'n'));
}

TEST_F(SsmlFilterTest, WithoutEngineServicesNoLanguageIsSpoken) {
    // With no services no language counts as registered, not even that of the root element, so the
    // whole text is dropped.
    f.host.with_services = false;
    EXPECT_EQ(f.run(speak("Oi")), "");
}

TEST_F(SsmlFilterTest, InactiveFilterHandsTheInputBack) {
    f.filter->deactivate();
    // Kept in a variable because the inactive filter answers with this very pointer and not with a
    // copy.
    const std::string document = speak("Oi");
    const char* out = nullptr;
    EXPECT_EQ(f.filter->process(document.c_str(), &out, 0), kSsmlDone);
    // Compares addresses, not characters: the input must come back untouched and uncopied.
    EXPECT_EQ(out, document.c_str());
    EXPECT_EQ(f.filter->process(document.c_str(), &out, 1), kSsmlDone);  // forced
    EXPECT_STREQ(out, "Oi");
    out = nullptr;
    // A null document is no error even when forced; the status is the usual one and the output
    // stays null.
    EXPECT_EQ(f.filter->process(nullptr, &out, 1), kSsmlDone);
    EXPECT_EQ(out, nullptr);
}

TEST_F(SsmlFilterTest, OutputLastsUntilTheNextDocument) {
    const char* first = nullptr;
    const std::string one = speak("um");
    f.filter->process(one.c_str(), &first, 0);
    // Must be read before the next call to process, because the text belongs to the filter and
    // lasts only until then.
    EXPECT_STREQ(first, "um");
    const char* second = nullptr;
    const std::string two = speak("dois");
    f.filter->process(two.c_str(), &second, 0);
    EXPECT_STREQ(second, "dois");
    // A broken document after a good one: the stop leaves an empty text.
    EXPECT_EQ(f.run(speak("<voice>x</voice>")), "");
    // The refusal before it must not carry over: the next good document is spoken in full.
    EXPECT_EQ(f.run(speak("tres")), "tres");
}

TEST(SsmlFilterKindTest, WithoutHostTheFilterIsNotReady) {
    void* place = nullptr;
    // The factory answers 1 and stores the new object in the place given to it.
    ASSERT_EQ(ssml_filter_create(kFilterFactoryMake, &place), 1);
    auto* filter = static_cast<FilterInterface*>(place);
    // An inactive filter would hand the input back, so activating it first makes sure that the
    // status below comes from the missing host.
    filter->activate();
    const char* out = nullptr;
    EXPECT_EQ(filter->process("<speak version=\"1.0\" xml:lang=\"en\">x</speak>", &out, 0), kSsmlNotReady);
    EXPECT_EQ(out, nullptr);
    EXPECT_STREQ(filter->description(), "Orlen SSML Filter");
    FilterVersion version{};
    EXPECT_EQ(filter->version(&version), 1);
    EXPECT_EQ(version.major, 7u);
    EXPECT_EQ(version.minor, 0u);
    EXPECT_EQ(filter->language(), 0u);
    EXPECT_EQ(filter->flags(), 0u);
    EXPECT_EQ(filter->query("a", "b"), 0);
    // Made without a manager, so the test has to release it itself. The pointer must not be used
    // afterwards, and the place is free for the next request.
    filter->release();

    // The same factory serves a second request: instead of a filter it stores the detector, which
    // has to be turned back into a function pointer before it can be called.
    ASSERT_EQ(ssml_filter_create(kFilterFactoryDetector, &place), 1);
    const FilterDetector detect = filter_detector_from_place(place);
    // An XML declaration or a speak tag is enough, and the tag may stand after other text. The
    // match depends on case, so <SPEAK> is not recognised.
    EXPECT_EQ(detect("<?xml version=\"1.0\"?>"), 1);
    EXPECT_EQ(detect("a <speak>"), 1);
    EXPECT_EQ(detect("<SPEAK>"), 0);
    EXPECT_EQ(detect("plain text"), 0);
}

TEST_F(SsmlFilterTest, CountedProcessingKeepsTheStateOfTheLastReset) {
    // Needed first: counted processing does not reset the filter, so it works with the state that
    // this run leaves behind.
    EXPECT_EQ(f.run(speak("um")), "um");
    const std::string document = speak("dois tres");
    const char* out = f.filter->processCounted(document.c_str(), static_cast<std::uint32_t>(document.size()));
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out, "dois tres");
    EXPECT_EQ(f.filter->processCounted(nullptr, 4), nullptr);
    // A refused document gives null here, where run gives an empty text. The temporary string
    // lives until the end of the full expression, so its pointer is valid during the call.
    EXPECT_EQ(f.filter->processCounted(speak("<voice>x</voice>").c_str(), 60), nullptr);
}

// A client registers the kind for every language, loads it at language 0
// and activates it: the text-add run of language 0 then converts SSML.
TEST(SsmlFilterManagerTest, RegisteredLoadedAndActiveAtLanguageZero) {
    // Declared before the manager is set up because the manager keeps using it until it is shut
    // down at the end.
    test::SsmlTestHost host;
    // The manager is built inside memory that the caller provides, so shutting it down and freeing
    // the block are two separate steps.
    void* memory = ralMemAlloc(sizeof(FilterManager));
    FilterManager* manager = filter_manager_init(memory, &host);
    ASSERT_NE(manager, nullptr);
    FilterInfo info{};
    // Registration takes an array of factories and its length; a single one is passed here by
    // address with a count of 1.
    const FilterFactory factory = &ssml_filter_create;
    ASSERT_EQ(filter_register(manager, &info, 0, &factory, 1), kFilterDone);
    EXPECT_STREQ(info.name, "Orlen SSML Filter");
    EXPECT_EQ(info.language, 0u);
    // Registering a kind does not make it active: the answer changes to 1 once a filter has been
    // loaded and activated.
    EXPECT_EQ(instance_ssml_filter_active(manager), 0);
    FilterInterface* filter = nullptr;
    ASSERT_EQ(filter_load(manager, 0, 0, &filter), 0);
    ASSERT_EQ(filter_activate(manager, filter), 0);
    EXPECT_EQ(instance_ssml_filter_active(manager), 1);

    const std::string document = speak("um<mark name=\"fim\"/>");
    // The last argument is the language whose filters run, and 0 is where the filter was loaded.
    const char* text = filter_run_all(manager, document.c_str(), 0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "um `ui\"fim\" ");
    EXPECT_STREQ(filter_run_all(manager, "plain", 0x70000), "plain");  // not loaded for the dialect
    // Must come before the block is freed, since the manager lives in it.
    filter_manager_fini(manager);
    ralMemFree(memory);
}

// Each annotation has its own list, and being on one says nothing about the others: 0x80000 is on
// the rate list but not on the pitch list. The answers for 0x70000 explain the Portuguese cases
// above, where emphasis writes `p1 while a pitch of high leaves just the text.
TEST(SsmlDialectListsTest, TheListsAsTheyStand) {
    EXPECT_FALSE(ssml_ipa_dialect(0x70000));
    EXPECT_TRUE(ssml_emphasis_dialect(0x70000));
    EXPECT_FALSE(ssml_sayas_dialect(0x70000));
    EXPECT_FALSE(ssml_pitch_dialect(0x70000));
    EXPECT_FALSE(ssml_rate_dialect(0x70000));
    EXPECT_TRUE(ssml_ipa_dialect(0xa0000));
    EXPECT_TRUE(ssml_sayas_dialect(0x60000));
    EXPECT_TRUE(ssml_pitch_dialect(0x110000));
    EXPECT_TRUE(ssml_rate_dialect(0x80000));
    EXPECT_FALSE(ssml_pitch_dialect(0x80000));
}

}  // namespace
}  // namespace lorvana
