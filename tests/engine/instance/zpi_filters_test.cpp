// The instance's filters: its manager, the worker's filter run of every
// text, the filter switch command and what its filters read of it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/instance/param_block.h"
#include "engine/instance/zpi_filters.h"
#include "filters/filter_base.h"
#include "filters/host_services.h"
#include "engine/zpi_test_support.h"

namespace lorvana {
namespace {

// Upper-cases its input while active; for the instance's language.
class ShoutFilter final : public FilterBase {
public:
    // Static because the factory creates the filter, and the test needs the services without
    // holding the concrete object.
    static HostServices* host;

    // A null output means the filter has nothing to give. Otherwise the output points into
    // output_, so it holds only until the next call or the release. A nonzero force runs the
    // filter even while it is inactive.
    std::uint32_t process(const char* input, const char** output, std::uint8_t force) override {
        if ((active_ == 0 && force == 0) || input == nullptr) {
            *output = nullptr;
            return 0;
        }
        // Working on a copy leaves the caller's text untouched.
        output_ = input;
        for (char& c : output_) {
            // Only ASCII letters change: 'b' is 98, and 98 - 97 + 65 gives 66, 'B'.
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        *output = output_.c_str();
        return 0;
    }
    // The object frees itself here, so the pointer must not be used afterwards.
    std::int32_t release() override {
        filter_free_self(this);
        return 0;
    }
    void setHost(HostServices* services) override { host = services; }
    const char* description() override { return "Shout"; }
    // Must equal kCode, since SetUp checks the language that registration reads back.
    std::uint32_t language() override { return 0x70000; }
    std::int32_t version(FilterVersion* out) override {
        *out = FilterVersion{7, 0, 0, 0};
        return 0;
    }
    // Answers 1 for whatever text it is given.
    static int detector(const char*) { return 1; }
    static int factory(int kind, void** place) {
        return filter_factory_answer<ShoutFilter>(kind, place, &ShoutFilter::detector);
    }

private:
    std::string output_;
};

HostServices* ShoutFilter::host = nullptr;

class InstanceFiltersTest : public test::InstanceTest {
protected:
    void SetUp() override {
        test::InstanceTest::SetUp();
        // Cleared so that a pointer left by an earlier test cannot pass for one set in this test.
        ShoutFilter::host = nullptr;
        ASSERT_NE(instance->filterManager(), nullptr);
        FilterInfo info{};
        FilterFactory factory = &ShoutFilter::factory;
        // Registers the filter under index 3, the number the tests use throughout. Registration
        // alone neither loads nor activates it.
        ASSERT_EQ(filter_register(instance->filterManager(), &info, 3, &factory, 0), 0);
        ASSERT_EQ(info.language, kCode);
    }
};

TEST_F(InstanceFiltersTest, TheWorkerRunsTheFiltersOfTheCurrentLanguage) {
    select();
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    // The filter is registered but not loaded yet, so the worker speaks the text as it came.
    EXPECT_EQ(script().texts.find("ABC"), std::string::npos);

    FilterInterface* filter = nullptr;
    ASSERT_EQ(instance->loadFilter(kCode, 3, &filter), 0);
    EXPECT_EQ(instance->currentFilter(), filter);
    EXPECT_EQ(instance->activateFilter(filter), 0);
    EXPECT_EQ(instance->filterIsActive(3), 1);
    // Drops the texts of the first request, so that "ABC" can only come from the second.
    reset_script();
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_NE(script().texts.find("ABC"), std::string::npos) << script().texts;

    // Language 0 runs only the filters of every language: none here.
    const char text[] = "xyz";
    // This compares addresses: with no filter to run, the caller's own pointer comes back. The
    // next line compares characters, because there the result is the filter's buffer.
    EXPECT_EQ(instance->runFilters(text, 0), text);
    EXPECT_STREQ(instance->runFilters(text, kCode), "XYZ");

    // Suspending switches the filter off but keeps it loaded, which is why it can be activated
    // again by index below without another load.
    EXPECT_EQ(instance->suspendFilters(), 0);
    EXPECT_EQ(instance->filterIsActive(3), 0);
    instance->filtersLanguageChanged(kCode);
    EXPECT_EQ(instance->activateFilterIndex(3), 0);
    EXPECT_EQ(instance->filterIsActive(3), 1);
    EXPECT_EQ(instance->deactivateFilterIndex(3), 0);
    EXPECT_EQ(instance->filterIsActive(3), 0);
    EXPECT_EQ(instance->unloadFilterIndex(kCode, 3), 0);
    EXPECT_EQ(instance->currentFilter(), nullptr);
}

TEST_F(InstanceFiltersTest, TheSwitchCommandLoadsAndUnloadsTheCurrentFilter) {
    select();
    // The switch is a command for the worker, so its effect is checked only after speak has waited
    // for the request to end.
    ASSERT_EQ(instance->setFilter(3, 1, 0), 0);
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    ASSERT_NE(instance->currentFilter(), nullptr);
    EXPECT_EQ(instance->filterIsActive(3), 1);
    EXPECT_NE(script().texts.find("ABC"), std::string::npos) << script().texts;

    reset_script();  // the worker is idle: the request has ended
    ASSERT_EQ(instance->setFilter(3, 0, 0), 0);
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_EQ(instance->currentFilter(), nullptr);
    // Switching off removes the loaded filter from the manager, which goes further than making it
    // inactive.
    EXPECT_EQ(filter_find(instance->filterManager(), kCode, 3), nullptr);
    EXPECT_EQ(script().texts.find("ABC"), std::string::npos) << script().texts;

    // A filter of every language that is not registered: nothing is loaded.
    ASSERT_EQ(instance->setFilter(3, 1, 1), 0);
    ASSERT_EQ(speak({"abc"}), kSyncReached);
    EXPECT_EQ(instance->currentFilter(), nullptr);
}

TEST_F(InstanceFiltersTest, FiltersReadTheInstancesParameters) {
    select();
    FilterInterface* filter = nullptr;
    ASSERT_EQ(instance->loadFilter(kCode, 3, &filter), 0);
    ASSERT_NE(ShoutFilter::host, nullptr);  // version 7.0
    param_put(&params, kParamDialect, 0x70000);
    param_put(&params, 16, 2);
    // Voice parameters start at slot 5 of the block, so number 6 lies in slot 11.
    param_put(&params, 5 + 6, 180);  // voice parameter 6, speed
    // The filter's numbers are not the block's slots: 9 reads the dialect, 0x70000 or 458752 in
    // decimal, and 17 reads slot 16. Number 10 answers -1.
    EXPECT_EQ(ShoutFilter::host->engineParameter(9), 458752);
    EXPECT_EQ(ShoutFilter::host->engineParameter(17), 2);
    EXPECT_EQ(ShoutFilter::host->voiceParameter(6), 180);
    EXPECT_EQ(ShoutFilter::host->engineParameter(10), -1);
}

TEST_F(InstanceFiltersTest, ListsAndDescribesItsFilters) {
    std::int32_t indexes[20] = {};
    // Goes in as the room in the array and comes back as the number of filters found.
    std::uint32_t count = 20;
    instance->listFilters(kCode, indexes, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(indexes[0], 3);
    char out[256];
    EXPECT_EQ(instance->filterDescription(kCode, 3, out), 0);
    EXPECT_STREQ(out, "Shout");
    EXPECT_EQ(instance->filterAutoFlag(kCode, 3), 0);
    FilterInterface* none = nullptr;
    // Index 3 exists under kCode but not under language 0, so the load fails with -3.
    EXPECT_EQ(instance->loadFilter(0, 3, &none), -3);
    EXPECT_EQ(instance->filterQuery(nullptr, "a", 1, "b"), 0);
}

}  // namespace
}  // namespace lorvana
