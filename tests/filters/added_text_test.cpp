/*
 * Exercises the steps that bring text added to a front-end instance to the engine: skipping a byte
 * order mark, telling SSML apart, converting the character set and wrapping the text in filter
 * annotations. It also covers the instance-level calls that register, load, switch and query
 * filters. One client object plays both the instance and its command handle over a real filter
 * manager, so registration and loading really happen while the calls made along the way are
 * logged. Tests set the client's public fields to steer its answers, run a step, then read the
 * call log and the error bits.
 */
#include "filters/added_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "filter_test_support.h"
#include "platform/region/arena_test_hooks.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

using test::AlphaFilter;
using test::BetaFilter;
using test::ManagedFilters;
using test::PortugueseFilter;

// In decimal this is 458752, the form in which the language appears in the call log ("load 458752
// 2") and in some of the wrap tests.
constexpr std::uint32_t kPortuguese = 0x70000;
constexpr std::uint32_t kWideDialect = 0x70900;  // variant 9: UTF-16 text

// A front-end instance and its command-interface handle over a real
// manager, recording what the steps asked of them.
class TestClient final : public FilterClient, public FilterCommandHandle {
public:
    // Lives as long as the client, and its destruction releases the filters a test leaves loaded,
    // so most tests do not unload.
    ManagedFilters filters;
    bool has_handle = true;
    // False makes filterManager() answer null while the real manager lives on, which plays an
    // instance that has none.
    bool has_manager = true;
    // Answered for parameter 9 only; other numbers read -1. Setting the field itself to -1 plays
    // an instance whose dialect cannot be read.
    std::int32_t dialect = kPortuguese;
    int busy_state = 0;
    // Shared by both converter hooks. 0 means success; the tests use 5 and 1 as failures.
    int codeconv_answer = 0;
    const char* codeconv_text = nullptr;  // what the converter stores, when not null
    // Compared as a whole sequence, so order counts. Listing, describing, querying and the busy
    // check leave no entry, which lets a refused load be recognised by an empty log.
    std::vector<std::string> calls;
    // Bits add up over the life of the client and are not cleared here; the exact comparisons in
    // the tests rely on each test having a client of its own.
    std::uint32_t error_bits = 0;
    std::int32_t last_error = 0;
    std::string query_first, query_second;
    // Starts at -1 so that a query that never arrived differs from one with a length of 0.
    std::int32_t query_first_length = -1;

    // The client is its own command handle, so what arrives through either interface lands in the
    // same log.
    FilterCommandHandle* filterHandle() override { return has_handle ? this : nullptr; }
    FilterManager* filterManager() override { return has_manager ? filters.manager : nullptr; }
    std::int32_t filterInstanceParam(int number) override { return number == 9 ? dialect : -1; }
    void filterPushChanged() override { calls.push_back("push"); }
    void filterSetError(std::uint32_t bit, std::int32_t error) override {
        error_bits |= bit;
        last_error = error;
    }
    // With no codeconv_text the caller's place stays untouched, whatever the answer is. The stored
    // pointer is the test's own literal, not a copy, so nobody may free it.
    int filterCodeconvToEngine(std::uint32_t, const char*, const char** place) override {
        calls.push_back("to_engine");
        if (codeconv_text != nullptr) *place = codeconv_text;
        return codeconv_answer;
    }
    int filterCodeconvFromEngine(std::uint32_t, const char*, const char** place) override {
        calls.push_back("from_engine");
        if (codeconv_text != nullptr) *place = codeconv_text;
        return codeconv_answer;
    }

    void cmdListFilters(std::uint32_t language, std::int32_t* indexes, std::uint32_t* count) override {
        filter_list_indexes(filterManager(), language, indexes, count);
    }
    int cmdFilterDescription(std::uint32_t language, std::uint32_t index, char* out) override {
        return filter_describe(filterManager(), language, index, out);
    }
    // Logged before the manager is asked, so a load that fails leaves an entry too. Without a
    // manager the answer is -3, the same as the manager gives for a load it cannot do.
    int cmdLoadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) override {
        calls.push_back("load " + std::to_string(language) + " " + std::to_string(index));
        return filterManager() == nullptr ? -3 : filter_load(filterManager(), language, index, out);
    }
    int cmdUnloadFilter(FilterInterface* filter) override {
        calls.push_back("unload");
        return filter_unload(filterManager(), filter);
    }
    int cmdActivateFilter(FilterInterface* filter) override {
        calls.push_back("activate");
        return filter_activate(filterManager(), filter);
    }
    int cmdDeactivateFilter(FilterInterface* filter) override {
        calls.push_back("deactivate");
        return filter_deactivate(filterManager(), filter);
    }
    // The manager's answer is dropped and 0 returned, so a 0 from instance_filter_query says only
    // that the command went through. Whether the filter ran has to be read from its own log. A
    // null text is recorded as "(null)", since a std::string cannot be built from a null pointer.
    int cmdFilterQuery(FilterInterface* filter, const char* first, std::int32_t first_length,
                       const char* second, std::int32_t, std::uint32_t) override {
        query_first = first != nullptr ? first : "(null)";
        query_second = second != nullptr ? second : "(null)";
        query_first_length = first_length;
        filter_query(filterManager(), filter, first, first_length, second);
        return 0;
    }
    int cmdIsBusy() override { return busy_state; }
    int cmdSynthesize() override {
        calls.push_back("synthesize");
        return 0;
    }
    int cmdWait() override {
        calls.push_back("wait");
        return 0;
    }
};

// GoogleTest builds a new fixture for each test, so the client's fields start from their defaults
// every time; the filter kinds' logs are static and need the reset in SetUp.
class AddedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::reset_logs();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // manager without checking it again.
        ASSERT_NE(client.filters.manager, nullptr);
    }
    TestClient client;
};

// Runs one wrap and hands back its text, or "(none)" when no wrap was stored. The answer is
// expected to be 1 in both cases: a text that already holds the annotations is a success without a
// wrap, unlike the 0 given for a missing text or lack of memory. The wrap belongs to the caller,
// hence the copy and the ralMemFree.
std::string wrapped(const char* text, std::int32_t index, std::uint32_t language) {
    char* place = nullptr;
    EXPECT_EQ(filter_wrap_text(text, &place, index, language), 1);
    if (place == nullptr) return "(none)";
    std::string result(place);
    ralMemFree(place);
    return result;
}

TEST(FilterWrapTextTest, WrapsInTheAnnotationsOfTheLanguage) {
    // Language 0 takes the gfa and gfd pair, a filter of one language the fa and fd pair. Index 19
    // follows the letters directly, and spaces surround both annotations.
    EXPECT_EQ(wrapped("texto", 19, 0), " `gfa19 texto `gfd19 ");
    EXPECT_EQ(wrapped("texto", 19, 458752), " `fa19 texto `fd19 ");
    // An empty text is wrapped as well; the two spaces in the middle are the ones before and after
    // the missing text.
    EXPECT_EQ(wrapped("", 0, 0), " `gfa0  `gfd0 ");
    // A text that holds either annotation of the filter stays as it is.
    EXPECT_EQ(wrapped("a `gfa19 b", 19, 0), "(none)");
    // The closing annotation alone is enough to leave the text as it is.
    EXPECT_EQ(wrapped("a `gfd19 b", 19, 0), "(none)");
    EXPECT_EQ(wrapped("a `fa19 b", 19, 458752), "(none)");
    // Other filters' annotations, or a number that only starts alike, do not.
    EXPECT_EQ(wrapped("a `gfa1 b", 19, 0), " `gfa19 a `gfa1 b `gfd19 ");
    // The fa19 here belongs to a filter of one language, so it does not count as the annotation of
    // filter 19 in language 0.
    EXPECT_EQ(wrapped("a `fa19 b", 19, 0), " `gfa19 a `fa19 b `gfd19 ");

    char* place = nullptr;
    EXPECT_EQ(filter_wrap_text(nullptr, &place, 19, 0), 0);
    EXPECT_EQ(place, nullptr);
    // The argument picks which allocation from here on fails, here the first. It is set back to 0
    // afterwards so that later allocations succeed again.
    arena_fail_after(1);
    EXPECT_EQ(filter_wrap_text("texto", &place, 19, 0), 0);  // no memory for the wrap
    arena_fail_after(0);
    EXPECT_EQ(place, nullptr);
}

TEST(IsSsmlTextTest, LooksForTheTwoMarksInExactCase) {
    EXPECT_EQ(is_ssml_text(u"Ola <speak>mundo</speak>"), 1);
    EXPECT_EQ(is_ssml_text(u"<?xml version=\"1.0\"?>"), 1);
    EXPECT_EQ(is_ssml_text(u"Ola <SPEAK>mundo</SPEAK>"), 0);
    // A mark cut short by the end of the text does not count.
    EXPECT_EQ(is_ssml_text(u"<spea"), 0);
    EXPECT_EQ(is_ssml_text(nullptr), 0);
    EXPECT_TRUE(is_wide_text_dialect(kWideDialect));
    // The variant sits above the low byte: 0x70800, 0x70900 and 0x70A00 are variants 8, 9 and 10
    // and count as wide, while variants 0 and 11 do not.
    EXPECT_TRUE(is_wide_text_dialect(0x70800));
    EXPECT_TRUE(is_wide_text_dialect(0x70A00));
    EXPECT_FALSE(is_wide_text_dialect(kPortuguese));
    EXPECT_FALSE(is_wide_text_dialect(0x70B00));
}

// The answer is a pointer into the given text, not a copy, so the checks compare addresses and the
// result lives only as long as the text.
TEST(ByteOrderMarkTest, IsSkippedOnlyAtTheStartOfALongerText) {
    const char with_mark[] = "\xEF\xBB\xBFola";
    EXPECT_EQ(skip_byte_order_mark(with_mark), with_mark + 3);
    const char only_mark[] = "\xEF\xBB\xBF";
    // Exactly three bytes are enough: the result points at the terminator, which makes it an empty
    // text.
    EXPECT_EQ(skip_byte_order_mark(only_mark), only_mark + 3);
    const char short_text[] = "\xEF\xBB";
    EXPECT_EQ(skip_byte_order_mark(short_text), short_text);
    const char inside[] = "a\xEF\xBB\xBF";
    EXPECT_EQ(skip_byte_order_mark(inside), inside);
    EXPECT_EQ(skip_byte_order_mark(nullptr), nullptr);
}

TEST_F(AddedTextTest, CharsetHooksPassTextOrAskTheConverter) {
    const char text[] = "ola";
    const char* place = nullptr;
    EXPECT_EQ(text_to_engine_charset(&client, text, &place, 0), 0);
    // The very pointer passed in comes back, so the caller must not treat the result as memory of
    // its own.
    EXPECT_EQ(place, text);
    EXPECT_TRUE(client.calls.empty());  // not a wide-text dialect: no converter

    client.dialect = kWideDialect;
    client.codeconv_text = "convertido";
    place = nullptr;
    EXPECT_EQ(text_to_engine_charset(&client, text, &place, 0), 0);
    EXPECT_STREQ(place, "convertido");
    EXPECT_EQ(text_from_engine_charset(&client, text, &place), 0);
    EXPECT_EQ(client.calls, (std::vector<std::string>{"to_engine", "from_engine"}));
    EXPECT_EQ(client.error_bits, 0u);

    client.codeconv_answer = 5;
    // The converter's own code, 5, is not handed on. The answer is 4096, which is also 0x1000, the
    // bit set on the client.
    EXPECT_EQ(text_to_engine_charset(&client, text, &place, 0), 4096);
    EXPECT_EQ(client.error_bits, 0x1000u);
    EXPECT_EQ(client.last_error, 4096);
    // With no client there is nowhere to record the error, so the answer is the only sign of it.
    EXPECT_EQ(text_to_engine_charset(nullptr, text, &place, 0), 4096);
    EXPECT_EQ(text_from_engine_charset(nullptr, text, &place), 4096);
}

// A kind that says it is the SSML filter.
struct SsmlTraits : test::AlphaTraits {
    // Hides the description inherited from AlphaTraits. The kind is recognised by this text and
    // not by its index, so the test is free to register it under 5.
    static constexpr const char* description = "Orlen SSML Filter";
};
using SsmlLikeFilter = test::TagFilter<SsmlTraits>;

// Takes the kind through registered, loaded and active; only the last state makes the answer 1.
TEST_F(AddedTextTest, SsmlFilterActiveFindsTheKindByItsDescription) {
    FilterManager* manager = client.filters.manager;
    EXPECT_EQ(instance_ssml_filter_active(manager), 0);
    ASSERT_EQ(client.filters.add(&AlphaFilter::factory, 0), 0);
    ASSERT_EQ(client.filters.add(&SsmlLikeFilter::factory, 5), 0);
    EXPECT_EQ(instance_ssml_filter_active(manager), 0);  // registered, not loaded
    FilterInterface* ssml = client.filters.load(0, 5);
    EXPECT_EQ(instance_ssml_filter_active(manager), 0);  // loaded, inactive
    ssml->activate();
    EXPECT_EQ(instance_ssml_filter_active(manager), 1);
    EXPECT_EQ(instance_ssml_filter_active(nullptr), 0);
}

TEST_F(AddedTextTest, AnnotationsWrapForTheFirstQualifyingAutomaticFilter) {
    // Alpha's detector accepts texts with "a", Beta's texts with "b".
    ASSERT_EQ(client.filters.add(&AlphaFilter::factory, 3, 1), 0);
    ASSERT_EQ(client.filters.add(&BetaFilter::factory, 7, 1), 0);
    char* wrap = nullptr;
    EXPECT_EQ(instance_filter_annotations(&client, 0, "a b", &wrap), 1);
    ASSERT_NE(wrap, nullptr);
    EXPECT_STREQ(wrap, " `gfa3 a b `gfd3 ");  // the first one's wrap only
    ralMemFree(wrap);

    wrap = nullptr;
    EXPECT_EQ(instance_filter_annotations(&client, 0, "only b", &wrap), 1);
    EXPECT_STREQ(wrap, " `gfa7 only b `gfd7 ");
    ralMemFree(wrap);

    // Starts from null so that the check after the next two calls shows that neither of them
    // stored a wrap.
    wrap = nullptr;
    EXPECT_EQ(instance_filter_annotations(&client, 0, "xyz", &wrap), 0);  // no detector accepts
    // The language has to match exactly: both kinds are registered for 0, so asking for 0x70000
    // finds none. A caller that wants both groups has to ask once for each.
    EXPECT_EQ(instance_filter_annotations(&client, kPortuguese, "a b", &wrap), 0);
    EXPECT_EQ(wrap, nullptr);

    // A filter that is loaded and active needs no wrap.
    FilterInterface* alpha = client.filters.load(0, 3);
    // Switched on directly rather than through the manager, so the check has to go by the filter's
    // own state.
    alpha->activate();
    EXPECT_EQ(instance_filter_annotations(&client, 0, "a", &wrap), 0);
    EXPECT_EQ(wrap, nullptr);
    alpha->deactivate();  // loaded but off: qualifies again
    EXPECT_EQ(instance_filter_annotations(&client, 0, "a", &wrap), 1);
    ralMemFree(wrap);

    client.has_manager = false;
    wrap = nullptr;
    EXPECT_EQ(instance_filter_annotations(&client, 0, "a", &wrap), 0);
    EXPECT_EQ(instance_filter_annotations(nullptr, 0, "a", &wrap), 0);
}

TEST_F(AddedTextTest, KindsWithoutTheAutoFlagAreNotWrapped) {
    ASSERT_EQ(client.filters.add(&AlphaFilter::factory, 3, 0), 0);
    char* wrap = nullptr;
    // Alpha's detector would accept "a", so the auto flag of 0 is what keeps the text unwrapped.
    EXPECT_EQ(instance_filter_annotations(&client, 0, "a", &wrap), 0);
    EXPECT_EQ(wrap, nullptr);
}

TEST_F(AddedTextTest, PrepareStripsTheMarkAndSendsTheWrap) {
    ASSERT_EQ(client.filters.add(&AlphaFilter::factory, 19, 1), 0);       // every language
    ASSERT_EQ(client.filters.add(&PortugueseFilter::factory, 4, 1), 0);  // the dialect's
    AddedText added{};
    // The literal is split because a hex escape runs on over every hex digit that follows: written
    // in one piece, the "a" would become part of the last escape. The text suits the detectors of
    // both kinds, yet it gets one wrap.
    EXPECT_EQ(added_text_prepare(&client, "\xEF\xBB\xBF" "a p", &added), 0);
    EXPECT_STREQ(added.text, " `gfa19 a p `gfd19 ");  // language 0 first, one wrap
    EXPECT_EQ(added.annotated, 1);
    added_text_release(&added);

    // Without an "a" the text fails Alpha's detector, so the language 0 round finds nothing and
    // the dialect's own filter makes the wrap, with the annotations of a single language.
    EXPECT_EQ(added_text_prepare(&client, "so p", &added), 0);
    EXPECT_STREQ(added.text, " `fa4 so p `fd4 ");
    EXPECT_EQ(added.annotated, 1);
    added_text_release(&added);

    const char plain[] = "xyz";
    EXPECT_EQ(added_text_prepare(&client, plain, &added), 0);
    // Unwrapped text comes back as the caller's own pointer. It must therefore outlive the result,
    // and the release that follows has to leave alone what prepare did not allocate.
    EXPECT_EQ(added.text, plain);
    EXPECT_EQ(added.annotated, 0);
    added_text_release(&added);

    EXPECT_EQ(added_text_prepare(&client, "", &added), 0);
    EXPECT_EQ(added.text, nullptr);  // accepted, nothing to send
    EXPECT_EQ(added_text_prepare(&client, nullptr, &added), 0);
    EXPECT_EQ(added.text, nullptr);
    EXPECT_EQ(added_text_prepare(nullptr, plain, &added), 4096);
}

TEST_F(AddedTextTest, PrepareTurnsWideSsmlIntoUtf8) {
    client.dialect = kWideDialect;
    AddedText added{};
    // The euro sign is one UTF-16 unit but three UTF-8 bytes: 19 units become 21 bytes, so a
    // buffer sized by the unit count would lose the end of the closing tag.
    const char16_t ssml[] = u"<speak>\u20ACuro</speak>";
    ASSERT_EQ(added_text_prepare(&client, ssml, &added), 0);
    EXPECT_STREQ(added.text, "<speak>\xE2\x82\xAC" "uro</speak>");  // nothing cut
    EXPECT_TRUE(client.calls.empty());  // not through the converter
    added_text_release(&added);

    // Not SSML: the converter's text; its failure ends the step.
    client.codeconv_text = "convertido";
    ASSERT_EQ(added_text_prepare(&client, u"ola", &added), 0);
    EXPECT_STREQ(added.text, "convertido");
    added_text_release(&added);
    client.codeconv_answer = 1;
    EXPECT_EQ(added_text_prepare(&client, u"ola", &added), 4096);
    // After a failure there is no text left to send.
    EXPECT_EQ(added.text, nullptr);
    EXPECT_EQ(client.error_bits, 0x1000u);
}

TEST_F(AddedTextTest, LoadWaitsForTheSynthesisAndPicksTheLanguage) {
    ASSERT_EQ(client.filters.add(&AlphaFilter::factory, 19), 0);
    ASSERT_EQ(client.filters.add(&PortugueseFilter::factory, 2), 0);
    // The last argument picks the language: 1 loads from language 0, while 0 loads from the
    // language of the instance's dialect.
    FilterInterface* every = instance_filter_load(&client, 19, 1);
    ASSERT_NE(every, nullptr);
    // The order is part of the contract: changed parameters are pushed, pending text is
    // synthesized and waited for, and only then does the set of filters change.
    EXPECT_EQ(client.calls, (std::vector<std::string>{"push", "synthesize", "wait", "load 0 19"}));

    client.calls.clear();
    FilterInterface* portuguese = instance_filter_load(&client, 2, 0);
    ASSERT_NE(portuguese, nullptr);
    EXPECT_EQ(client.calls.back(), "load 458752 2");
    EXPECT_EQ(instance_filter_load(&client, 3, 0), nullptr);  // not registered

    client.calls.clear();
    client.busy_state = kCommandStateSynthesizing;
    // A running synthesis refuses the load before any step is taken, hence the empty log. The
    // error 8192 is the same number as bit 0x2000.
    EXPECT_EQ(instance_filter_load(&client, 19, 1), nullptr);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_EQ(client.error_bits, 0x2000u);
    EXPECT_EQ(client.last_error, 8192);

    client.busy_state = 0;
    // Without a readable dialect there is no language to load from, so asking for the dialect's
    // filter gives null.
    client.dialect = -1;
    EXPECT_EQ(instance_filter_load(&client, 2, 0), nullptr);
    EXPECT_EQ(instance_filter_load(nullptr, 2, 0), nullptr);
}

TEST_F(AddedTextTest, QueryPassesTheConvertedTexts) {
    ASSERT_EQ(client.filters.add(&AlphaFilter::factory, 1), 0);
    FilterInterface* alpha = client.filters.load(0, 1);
    EXPECT_EQ(instance_filter_query(&client, alpha, "abc", "de"), 0);
    EXPECT_EQ(client.query_first, "abc");
    EXPECT_EQ(client.query_second, "de");
    EXPECT_EQ(client.query_first_length, 3);
    EXPECT_EQ(AlphaFilter::log.queried, 1);

    client.dialect = kWideDialect;
    client.codeconv_text = "convertido";
    EXPECT_EQ(instance_filter_query(&client, alpha, "abc", "de"), 0);
    EXPECT_EQ(client.query_first, "convertido");
    // The length is that of the converted text, 10 characters, and not the 3 of "abc".
    EXPECT_EQ(client.query_first_length, 10);

    arena_fail_after(1);  // the copy of the converted first text
    // Each failure has its own answer: 2 for lack of memory, 3 for a failed conversion, 4 for a
    // missing filter or instance.
    EXPECT_EQ(instance_filter_query(&client, alpha, "abc", "de"), 2);
    arena_fail_after(0);
    client.codeconv_answer = 1;
    EXPECT_EQ(instance_filter_query(&client, alpha, "abc", "de"), 3);
    EXPECT_EQ(instance_filter_query(&client, nullptr, "abc", "de"), 4);
    EXPECT_EQ(instance_filter_query(nullptr, alpha, "abc", "de"), 4);
}

TEST_F(AddedTextTest, WrappersAnswerForMissingInstances) {
    // The unregister calls below take the language from this same record, so it has to be kept
    // after registration.
    FilterInfo info{};
    FilterFactory factory = &AlphaFilter::factory;
    EXPECT_EQ(instance_filter_register(&client, &info, 19, &factory, 5), 0);
    EXPECT_EQ(filter_auto_flag(client.filters.manager, 0, 19), 1);  // made 0 or 1
    EXPECT_EQ(filter_auto_test(&client, 0, 19), 1);
    EXPECT_EQ(filter_detect_test(&client, "a", 0, 19), 1);
    EXPECT_EQ(filter_detect_test(&client, "x", 0, 19), 0);

    FilterInterface* alpha = instance_filter_load(&client, 19, 1);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(filter_active_test(&client, 0, 19), 0);
    EXPECT_EQ(instance_filter_enable(&client, alpha), 0);
    EXPECT_EQ(filter_active_test(&client, 0, 19), 1);
    EXPECT_EQ(instance_filter_deactivate(&client, alpha), 0);
    EXPECT_EQ(filter_active_test(&client, 0, 19), 0);
    EXPECT_EQ(instance_filter_activate(&client, alpha), 0);

    const char* out = nullptr;
    EXPECT_EQ(instance_filter_text(&client, alpha, "t", &out), 0);
    EXPECT_STREQ(out, "t[a]");

    void* place = nullptr;
    // Made straight from the factory, so the manager has no record of it and the test has to
    // release it itself.
    ASSERT_EQ(BetaFilter::factory(kFilterFactoryMake, &place), 1);
    FilterInterface* stranger = static_cast<FilterInterface*>(place);
    // The manager's own answer for a filter it has not loaded is -3; at this level it comes out as
    // 6.
    EXPECT_EQ(instance_filter_activate(&client, stranger), 6);  // not loaded
    EXPECT_EQ(instance_filter_deactivate(&client, stranger), 6);
    // Enabling answers 0 even for a filter that is not loaded, so a 0 here does not prove that
    // anything was switched on.
    EXPECT_EQ(instance_filter_enable(&client, stranger), 0);
    stranger->release();

    // A kind cannot be unregistered while its filter is loaded, so the unload has to come first.
    EXPECT_EQ(instance_filter_unregister(&client, &info, 19), 6);  // loaded
    EXPECT_EQ(instance_filter_unload(&client, alpha), 0);
    EXPECT_EQ(instance_filter_unregister(&client, &info, 19), 0);

    // Without an instance the answers differ by call: 6 for register, unregister, activate and
    // deactivate, 4 for enable, 0 for the rest.
    EXPECT_EQ(instance_filter_register(nullptr, &info, 19, &factory, 1), 6);
    EXPECT_EQ(instance_filter_unregister(nullptr, &info, 19), 6);
    EXPECT_EQ(instance_filter_enable(nullptr, alpha), 4);
    // The filter was already unloaded above, so these calls must answer for the null instance
    // before they touch it.
    EXPECT_EQ(instance_filter_activate(nullptr, alpha), 6);
    EXPECT_EQ(instance_filter_deactivate(nullptr, alpha), 6);
    EXPECT_EQ(instance_filter_unload(nullptr, alpha), 0);
    EXPECT_EQ(instance_filter_text(nullptr, alpha, "t", &out), 0);
    EXPECT_EQ(filter_active_test(nullptr, 0, 19), 0);
    EXPECT_EQ(filter_auto_test(nullptr, 0, 19), 0);
    EXPECT_EQ(filter_detect_test(nullptr, "a", 0, 19), 0);
    client.has_manager = false;
    EXPECT_EQ(instance_filter_register(&client, &info, 19, &factory, 1), 6);
}

}  // namespace
}  // namespace lorvana
