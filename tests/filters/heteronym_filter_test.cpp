/*
 * Checks the heteronym filter first on its own, then as heteronym_filter_register installs it in a
 * manager. The first tests take an object from the factory and drive it through its interface
 * pointer until they release it. The fixture tests set environment variables, register through a
 * recording handle that forwards to a real manager, and then compare the recorded calls, the
 * manager's state and the text on stderr. Those variables belong to the whole process, so the
 * fixture clears them before and after each test.
 */
#include "filters/heteronym_filter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "filter_test_support.h"

namespace lorvana {
namespace {

using test::ManagedFilters;

constexpr const char* kExportVerb = "`[.0Ek.1spcrt]";

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed creation
// therefore comes back as null, and callers must check it before use. They also own the filter and
// must release it.
FilterInterface* make_filter() {
    void* place = nullptr;
    EXPECT_EQ(heteronym_filter_create(kFilterFactoryMake, &place), 1);
    return static_cast<FilterInterface*>(place);
}

TEST(HeteronymFilterTest, FactoryDetectorAndFixedAnswers) {
    FilterInterface* filter = make_filter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->isActive(), 0);
    EXPECT_STREQ(filter->description(), "Ombrel heteronym filter");
    EXPECT_EQ(filter->language(), 0u);
    EXPECT_EQ(filter->flags(), 0u);
    // The count 9 is the full length of "to export", text that process does rewrite when forced,
    // yet a filter that was never activated answers null.
    EXPECT_EQ(filter->processCounted("to export", 9), nullptr);
    FilterVersion version{};
    EXPECT_EQ(filter->version(&version), 0);
    EXPECT_EQ(version.major, 7u);
    EXPECT_EQ(version.minor, 0u);
    EXPECT_EQ(version.third, 0u);
    EXPECT_EQ(version.fourth, 0u);
    EXPECT_EQ(filter->query("a", "b"), 0);
    EXPECT_EQ(filter->release(), 0);

    void* place = nullptr;
    // The older make request must also yield a filter usable through FilterInterface, and that one
    // needs its own release.
    EXPECT_EQ(heteronym_filter_create(kFilterFactoryMakeOld, &place), 1);
    ASSERT_NE(place, nullptr);
    static_cast<FilterInterface*>(place)->release();

    place = nullptr;
    EXPECT_EQ(heteronym_filter_create(kFilterFactoryDetector, &place), 1);
    const FilterDetector detect = filter_detector_from_place(place);
    ASSERT_NE(detect, nullptr);
    // The detector accepts even empty text, so it does not depend on a heteronym being present.
    EXPECT_EQ(detect(""), 1);
    EXPECT_EQ(detect("<speak>"), 1);

    place = nullptr;
    // For a request kind it does not know, the factory leaves place alone and answers whether it
    // was already set: 0 for null, 1 for the address of something.
    EXPECT_EQ(heteronym_filter_create(3, &place), 0);
    EXPECT_EQ(place, nullptr);
    int something = 0;
    place = &something;
    EXPECT_EQ(heteronym_filter_create(3, &place), 1);
    EXPECT_EQ(place, &something);
}

TEST(HeteronymFilterTest, ProcessRewritesOnlyWhenActiveOrForced) {
    FilterInterface* filter = make_filter();
    ASSERT_NE(filter, nullptr);
    // Starting from a non-null pointer proves that the null seen afterwards was written by process
    // and not left over.
    const char* marker = "untouched";
    const char* out = marker;

    EXPECT_EQ(filter->process("to export", &out, 0), 0u);  // inactive
    EXPECT_EQ(out, nullptr);
    // An inactive filter must also cope with having nowhere to put its answer.
    EXPECT_EQ(filter->process("to export", nullptr, 0), 0u);

    EXPECT_EQ(filter->process("to export", &out, 1), 0u);  // forced
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), std::string("to ") + kExportVerb);

    filter->activate();
    EXPECT_EQ(filter->process("they export", &out, 0), 0u);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(out), std::string("they ") + kExportVerb);
    // Its own output as the next input: the old text is freed only after
    // the new one is made.
    EXPECT_EQ(filter->process(out, &out, 0), 0u);
    // The second pass changes nothing: text that is already rewritten goes through as it is.
    EXPECT_EQ(std::string(out), std::string("they ") + kExportVerb);
    // Empty input gives an empty string, not null; null is kept for an inactive filter or a null
    // input.
    EXPECT_EQ(filter->process("", &out, 0), 0u);
    EXPECT_STREQ(out, "");

    out = marker;
    // The filter is both active and forced here, so only the null input can account for the null
    // output.
    EXPECT_EQ(filter->process(nullptr, &out, 1), 0u);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(filter->query(nullptr, nullptr), 0);
    filter->release();  // frees the last output with the filter
}

// A command-interface handle over a real manager that records its calls.
class RecordingHandle final : public FilterCommandHandle {
public:
    explicit RecordingHandle(FilterManager* manager) : manager_(manager) {}
    std::vector<std::string> calls;

    void cmdListFilters(std::uint32_t language, std::int32_t* indexes, std::uint32_t* count) override {
        filter_list_indexes(manager_, language, indexes, count);
    }
    int cmdFilterDescription(std::uint32_t language, std::uint32_t index, char* out) override {
        return filter_describe(manager_, language, index, out);
    }
    int cmdLoadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) override {
        // Noted before forwarding, so a load that fails would still appear in calls. Language
        // comes first, then index.
        calls.push_back("load " + std::to_string(language) + " " + std::to_string(index));
        return filter_load(manager_, language, index, out);
    }
    // Unloading and deactivating reach the manager but leave no entry in calls, so an empty list
    // only rules out loads and activations.
    int cmdUnloadFilter(FilterInterface* filter) override { return filter_unload(manager_, filter); }
    int cmdActivateFilter(FilterInterface* filter) override {
        calls.push_back("activate");
        return filter_activate(manager_, filter);
    }
    int cmdDeactivateFilter(FilterInterface* filter) override { return filter_deactivate(manager_, filter); }
    // This and the three methods below answer 0 without touching the manager.
    int cmdFilterQuery(FilterInterface*, const char*, std::int32_t, const char*, std::int32_t,
                       std::uint32_t) override {
        return 0;
    }
    int cmdIsBusy() override { return 0; }
    int cmdSynthesize() override { return 0; }
    int cmdWait() override { return 0; }

private:
    FilterManager* manager_;
};

class HeteronymRegisterTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the
        // manager without checking it again.
        ASSERT_NE(filters_.manager, nullptr);
        unsetenv("QLM_HETERO");
        unsetenv("QLM_HETERO_TRACE");
    }
    void TearDown() override {
        unsetenv("QLM_HETERO");
        unsetenv("QLM_HETERO_TRACE");
    }
    // Registers with the trace on and answers the trace written.
    std::string register_traced() {
        // Stays set until TearDown, so later registrations in the same test write their trace as
        // well.
        setenv("QLM_HETERO_TRACE", "", 1);
        testing::internal::CaptureStderr();
        heteronym_filter_register(filters_.manager, &handle_);
        return testing::internal::GetCapturedStderr();
    }
    // Ignores the answer of filter_describe and relies on the text alone, which is
    // kUnknownFilterName while nothing is registered at this index.
    std::string description() {
        char name[kFilterDescriptionSize];
        filter_describe(filters_.manager, 0, kHeteronymFilterIndex, name);
        return name;
    }

    ManagedFilters filters_;
    // Must stay declared after filters_: members are initialised in declaration order, and this
    // one reads filters_.manager.
    RecordingHandle handle_{filters_.manager};
};

TEST_F(HeteronymRegisterTest, OnlyTheExactValueOnRegisters) {
    // Near misses in case, trailing space and extra letter, plus another common way to say yes.
    // Tracing is on for each, so the empty capture shows that a refused value writes no line at
    // all.
    for (const char* value : {"ON", "on ", "", "On", "onn", "1"}) {
        setenv("QLM_HETERO", value, 1);
        EXPECT_EQ(register_traced(), "") << value;
    }
    unsetenv("QLM_HETERO");
    EXPECT_EQ(register_traced(), "");
    EXPECT_EQ(description(), kUnknownFilterName);
    EXPECT_TRUE(handle_.calls.empty());
    // Seven attempts, six values and one with the variable unset, have left the manager empty.
    EXPECT_EQ(filters_.manager->count, 0u);
}

TEST_F(HeteronymRegisterTest, OnRegistersLoadsAndActivatesForEveryLanguage) {
    setenv("QLM_HETERO", "on", 1);
    heteronym_filter_register(filters_.manager, &handle_);  // no trace asked for
    EXPECT_EQ(description(), kHeteronymFilterDescription);
    EXPECT_EQ(filter_auto_flag(filters_.manager, 0, kHeteronymFilterIndex), 1);
    // The whole list is compared, so the order counts and a second load or activation would fail
    // the test.
    EXPECT_EQ(handle_.calls, (std::vector<std::string>{"load 0 19", "activate"}));
    EXPECT_EQ(filter_active(filters_.manager, 0, kHeteronymFilterIndex), 1);

    // The language-0 run of added text rewrites; a run for the dialect does not.
    const std::string text = "They, EXPORT";
    // The comma does not cut the link to "They", and capitals do not hide "EXPORT"; the
    // replacement has one fixed spelling whatever the case of the input.
    EXPECT_EQ(std::string(filter_run_all(filters_.manager, text.c_str(), 0)), std::string("They, ") + kExportVerb);
    // Compares pointers, not text: when no filter runs, the manager must hand back the very buffer
    // it was given.
    EXPECT_EQ(filter_run_all(filters_.manager, text.c_str(), 0x70000), text.c_str());
}

TEST_F(HeteronymRegisterTest, TraceLineShowsEachOutcome) {
    setenv("QLM_HETERO", "on", 1);
    EXPECT_EQ(register_traced(), "hetero: register 0 load yes activate 0 language 0\n");
    // A second registration on the same manager is refused and loads nothing.
    EXPECT_EQ(register_traced(), "hetero: register 5 load no activate -1 language 0\n");
    EXPECT_EQ(filters_.manager->count, 1u);
}

TEST_F(HeteronymRegisterTest, MissingManagerOrHandleDoesNothing) {
    setenv("QLM_HETERO", "on", 1);
    setenv("QLM_HETERO_TRACE", "1", 1);
    // Both variables are set, so only the null arguments can stop the work, and they must do so
    // before the trace line is written.
    testing::internal::CaptureStderr();
    heteronym_filter_register(nullptr, &handle_);
    heteronym_filter_register(filters_.manager, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(description(), kUnknownFilterName);
}

}  // namespace
}  // namespace lorvana
