/*
 * Checks the filter manager from registration to teardown: which kinds it accepts, how it loads
 * one filter per language and index, in what order it runs them and what it gives back at the end.
 * Most tests register factories of small tagging kinds through a managed fixture, load them and
 * compare the answers with the manager's own array. Static logs in the kinds count objects made
 * and released, and arena counts show whether memory came back. Later tests make allocations fail
 * in turn, and run filters on one thread while another changes them.
 */
#include "filters/filter_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "filter_test_support.h"
#include "filters/filter_manager_mutex.h"
#include "platform/region/arena_test_hooks.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

using test::AlphaFilter;
using test::BetaFilter;
using test::ManagedFilters;
using test::PortugueseFilter;

constexpr std::uint32_t kPortuguese = 0x70000;

class FilterManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The logs are static and shared by all tests of the process, so counts left by an earlier
        // test would spoil the comparisons.
        test::reset_logs();
        ASSERT_NE(filters.manager, nullptr);
    }
    ManagedFilters filters;
};

// A kind whose description does not fit the name field.
struct LongNameTraits : test::AlphaTraits {
    // The name field holds 80 bytes with its terminator, so 79 of these characters survive.
    static constexpr const char* description =
        "0123456789012345678901234567890123456789012345678901234567890123456789"
        "0123456789ABCDEF";  // 86 characters
};
using LongNameFilter = test::TagFilter<LongNameTraits>;

// Answers 0 without touching the place, like a kind that cannot be made.
int refusing_factory(int, void**) { return 0; }

TEST_F(FilterManagerTest, RegistrationAnswersAndFillsTheInfo) {
    FilterInfo info{};
    // Registration makes a short-lived filter to read its description and language, and releases
    // it before returning.
    EXPECT_EQ(filters.add(&AlphaFilter::factory, 19, 1, &info), 0);
    EXPECT_STREQ(info.name, "Alpha filter");
    EXPECT_EQ(info.language, 0u);
    EXPECT_EQ(AlphaFilter::log.made, 1);
    EXPECT_EQ(AlphaFilter::log.released, 1);  // the probe

    // The pair of language and index is already taken, which answers 5. The probe is made before
    // this is found out, so the refusal must release it as well.
    EXPECT_EQ(filters.add(&AlphaFilter::factory, 19), 5);
    EXPECT_EQ(AlphaFilter::log.released, 2);  // the refused call's probe too
    std::int32_t indexes[20];
    // The count goes both ways: the capacity of the array on entry, the number of indexes written
    // on return.
    std::uint32_t count = 20;
    filter_list_indexes(filters.manager, 0, indexes, &count);
    EXPECT_EQ(count, 1u);

    // The value needs 33 bits, so flags squeezed through 32 bits somewhere would come back as
    // 0x23456789.
    EXPECT_EQ(filter_registry_flags(filters.manager, 0, 19), 0x123456789ull);
    EXPECT_EQ(filter_auto_flag(filters.manager, 0, 19), 1);
    EXPECT_EQ(filter_registry_flags(filters.manager, 0, 18), 0u);
    EXPECT_EQ(filter_auto_flag(filters.manager, kPortuguese, 19), 0);
}

TEST_F(FilterManagerTest, BadRegistrationsAnswerSixAndCallNoFactory) {
    FilterInfo info{};
    FilterFactory factory = &AlphaFilter::factory;
    // Valid indexes run from 0 to 19, so 20 is the first one refused; 0xFFFFFFFF is what -1 turns
    // into as an unsigned index.
    EXPECT_EQ(filter_register(filters.manager, &info, 20, &factory, 0), 6);
    EXPECT_EQ(filter_register(filters.manager, &info, 0xFFFFFFFFu, &factory, 0), 6);
    // The factory is passed by address, so both a missing address and an address that holds null
    // have to be refused.
    EXPECT_EQ(filter_register(filters.manager, &info, 0, nullptr, 0), 6);
    FilterFactory none = nullptr;
    EXPECT_EQ(filter_register(filters.manager, &info, 0, &none, 0), 6);
    EXPECT_EQ(filter_register(filters.manager, nullptr, 0, &factory, 0), 6);
    EXPECT_EQ(filter_register(nullptr, &info, 0, &factory, 0), 6);
    EXPECT_EQ(AlphaFilter::log.made, 0);
    EXPECT_EQ(filters.add(&refusing_factory, 0), 6);  // makes no probe
}

TEST_F(FilterManagerTest, ALongDescriptionIsCutAtTheNameField) {
    FilterInfo info{};
    // Filled beforehand so that a cut without a terminator would show as a longer string.
    std::memset(info.name, 'x', sizeof info.name);
    ASSERT_EQ(filters.add(&LongNameFilter::factory, 4, 0, &info), 0);
    EXPECT_EQ(std::strlen(info.name), kFilterNameSize - 1);
    EXPECT_EQ(std::string(info.name), std::string(LongNameTraits::description, 79));
    char out[kFilterDescriptionSize];
    std::memset(out, 'x', sizeof out);
    filter_describe(filters.manager, 0, 4, out);
    EXPECT_EQ(std::string(out), std::string(LongNameTraits::description, 79));
}

TEST_F(FilterManagerTest, DescribeFillsTheWholeOutput) {
    ASSERT_EQ(filters.add(&BetaFilter::factory, 7), 0);
    char out[kFilterDescriptionSize];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(filter_describe(filters.manager, 0, 7, out), 0);
    EXPECT_STREQ(out, "Beta filter");
    // The whole buffer is cleared and not just terminated, so no old bytes remain behind the name.
    for (std::size_t i = std::strlen("Beta filter"); i < sizeof out; ++i) ASSERT_EQ(out[i], 0) << i;
    // An index or language without a registered kind still yields a printable name.
    filter_describe(filters.manager, 0, 8, out);
    EXPECT_STREQ(out, "Unknown Filter");
    filter_describe(filters.manager, kPortuguese, 7, out);
    EXPECT_STREQ(out, "Unknown Filter");
}

TEST_F(FilterManagerTest, ListIndexesStopsAtTheCapacity) {
    // Registered before index 3 but listed after it: the list follows the index, not the order of
    // registration.
    ASSERT_EQ(filters.add(&BetaFilter::factory, 19), 0);
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 3), 0);
    ASSERT_EQ(filters.add(&PortugueseFilter::factory, 5), 0);  // another language
    std::int32_t indexes[20] = {-1, -1, -1};
    // With room for one entry only index 3 is written, and the second slot keeps its -1.
    std::uint32_t count = 1;
    filter_list_indexes(filters.manager, 0, indexes, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(indexes[0], 3);
    EXPECT_EQ(indexes[1], -1);
    count = 20;
    filter_list_indexes(filters.manager, 0, indexes, &count);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(indexes[0], 3);
    EXPECT_EQ(indexes[1], 19);
    count = 20;
    filter_list_indexes(filters.manager, kPortuguese, indexes, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(indexes[0], 5);
    // A capacity of 0 is allowed and yields no entries.
    count = 0;
    filter_list_indexes(filters.manager, 0, indexes, &count);
    EXPECT_EQ(count, 0u);
}

TEST_F(FilterManagerTest, LoadMakesOneInactiveFilterPerLanguageAndIndex) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 19), 0);
    FilterInterface* first = nullptr;
    FilterInterface* second = nullptr;
    EXPECT_EQ(filter_load(filters.manager, 0, 19, &first), 0);
    // Loading the same pair again makes nothing new: both callers hold the same object and the
    // array keeps one record.
    EXPECT_EQ(filter_load(filters.manager, 0, 19, &second), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(filters.manager->count, 1u);
    EXPECT_EQ(first->isActive(), 0);
    // The version is kept in the loaded record, where the test can read it without asking the
    // filter again.
    EXPECT_EQ(filters.manager->loaded[0]->version.major, 7u);

    FilterInterface* none = nullptr;
    EXPECT_EQ(filter_load(filters.manager, 0, 18, &none), -3);  // not registered
    // A kind of language 0 is not a fallback for other languages: the pair has to match exactly.
    EXPECT_EQ(filter_load(filters.manager, kPortuguese, 19, &none), -3);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(filter_load(filters.manager, 0, 19, nullptr), -3);
    EXPECT_EQ(filters.manager->count, 1u);
}

TEST_F(FilterManagerTest, OnlyVersionsAboveSixSixReceiveTheHost) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 1), 0);       // 7.0
    ASSERT_EQ(filters.add(&BetaFilter::factory, 2), 0);        // 6.6
    ASSERT_EQ(filters.add(&PortugueseFilter::factory, 3), 0);  // writes no version
    ASSERT_NE(filters.load(0, 1), nullptr);
    ASSERT_NE(filters.load(0, 2), nullptr);
    ASSERT_NE(filters.load(kPortuguese, 3), nullptr);
    EXPECT_EQ(AlphaFilter::log.host_calls, 1);
    EXPECT_EQ(AlphaFilter::log.host, filters.manager->host);
    EXPECT_EQ(BetaFilter::log.host_calls, 0);
    EXPECT_EQ(PortugueseFilter::log.host_calls, 0);
    // This kind writes no version, so the zeros must come from the manager clearing the record
    // before it asks. All zeros lie below 6.7, hence no host.
    const FilterVersion& none = filters.manager->loaded[2]->version;
    EXPECT_EQ(none.major + none.minor + none.third + none.fourth, 0u);
}

TEST_F(FilterManagerTest, FailedLoadsKeepNothing) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 19), 0);
    const ArenaCensus before = arena_census();
    // 1: the filter object; 2: the loaded record.
    for (std::uint64_t k = 1; k <= 2; ++k) {
        // Reset in each round so that the counts compared below belong to this load alone and not
        // to the registration probe.
        AlphaFilter::log = {};
        int stale = 0;
        // A recognisable address that is not null and is never followed; it shows that a failed
        // load leaves the caller's place as it was.
        FilterInterface* place = reinterpret_cast<FilterInterface*>(&stale);
        arena_fail_after(k);
        EXPECT_EQ(filter_load(filters.manager, 0, 19, &place), -3) << k;
        arena_fail_after(0);
        EXPECT_EQ(place, reinterpret_cast<FilterInterface*>(&stale)) << k;
        EXPECT_EQ(filters.manager->count, 0u) << k;
        // In the second round the filter exists by the time its record cannot be made, so it has
        // to be released again.
        EXPECT_EQ(AlphaFilter::log.made, AlphaFilter::log.released) << k;
    }
    EXPECT_EQ(arena_census().used_blocks, before.used_blocks);
    EXPECT_NE(filters.load(0, 19), nullptr);  // and a later load works
}

TEST_F(FilterManagerTest, SwitchesAnswerMinusThreeForFiltersNotLoaded) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 19), 0);
    FilterInterface* filter = filters.load(0, 19);
    ASSERT_NE(filter, nullptr);
    // A freshly loaded filter is off, so switching it on is a step of its own.
    EXPECT_EQ(filter_activate(filters.manager, filter), 0);
    EXPECT_EQ(filter_active(filters.manager, 0, 19), 1);
    EXPECT_EQ(filter_index_active(filters.manager, 19), 1);
    EXPECT_EQ(filter_deactivate(filters.manager, filter), 0);
    EXPECT_EQ(filter_active(filters.manager, 0, 19), 0);

    void* place = nullptr;
    ASSERT_EQ(BetaFilter::factory(kFilterFactoryMake, &place), 1);
    FilterInterface* stranger = static_cast<FilterInterface*>(place);
    // The manager goes by its own array: a valid filter that it did not load is refused and left
    // as it is.
    EXPECT_EQ(filter_activate(filters.manager, stranger), -3);
    EXPECT_EQ(filter_deactivate(filters.manager, stranger), -3);
    EXPECT_EQ(filter_activate(filters.manager, nullptr), -3);
    EXPECT_EQ(stranger->isActive(), 0);
    stranger->release();

    EXPECT_EQ(filter_active(filters.manager, 0, 18), 0);
    EXPECT_EQ(filter_index_active(filters.manager, 18), 0);
}

TEST_F(FilterManagerTest, RunAllRunsActiveFiltersOfTheLanguageInLoadOrder) {
    // Beta has the higher index but is loaded first, so the results further down can tell load
    // order from index order.
    ASSERT_EQ(filters.add(&BetaFilter::factory, 5), 0);
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 2), 0);
    ASSERT_EQ(filters.add(&PortugueseFilter::factory, 2), 0);
    const char text[] = "texto";
    // When no filter runs, the caller's own pointer comes back rather than a copy, so the
    // comparison is by address.
    EXPECT_EQ(filter_run_all(filters.manager, text, 0), text);  // nothing loaded

    FilterInterface* beta = filters.load(0, 5);
    FilterInterface* alpha = filters.load(0, 2);
    FilterInterface* portuguese = filters.load(kPortuguese, 2);
    EXPECT_EQ(filter_run_all(filters.manager, text, 0), text);  // none active
    EXPECT_EQ(BetaFilter::log.processed, 0);

    alpha->activate();
    EXPECT_STREQ(filter_run_all(filters.manager, text, 0), "texto[a]");
    beta->activate();
    // Each filter gets the output of the one before: Beta turns "texto" into "texto[b]" and Alpha
    // adds its tag to that.
    EXPECT_STREQ(filter_run_all(filters.manager, text, 0), "texto[b][a]");  // load order
    EXPECT_EQ(AlphaFilter::log.last_input, "texto[b]");

    // A run covers exactly one language. Alpha and Beta are active here but belong to 0, so a
    // caller that wants them too needs a second run.
    EXPECT_EQ(filter_run_all(filters.manager, text, kPortuguese), text);  // language 0 stays out
    portuguese->activate();
    EXPECT_STREQ(filter_run_all(filters.manager, text, kPortuguese), "texto[p]");
    EXPECT_STREQ(filter_run_all(filters.manager, text, 0), "texto[b][a]");
    EXPECT_EQ(filter_run_all(filters.manager, text, 0x10000), text);
    EXPECT_EQ(filter_run_all(filters.manager, nullptr, 0), nullptr);
    EXPECT_EQ(filter_run_all(nullptr, text, 0), text);
}

TEST_F(FilterManagerTest, RunOneForcesTheFilter) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 2), 0);
    FilterInterface* alpha = filters.load(0, 2);
    ASSERT_NE(alpha, nullptr);
    // A single run works on a filter that is switched off, unlike a run over all of them.
    EXPECT_STREQ(filter_run_one(filters.manager, alpha, "x"), "x[a]");  // inactive, forced
    const char text[] = "y";
    EXPECT_EQ(filter_run_one(filters.manager, nullptr, text), text);
    // A null text gives null, since the filter then stores no output.
    EXPECT_EQ(filter_run_one(filters.manager, alpha, nullptr), nullptr);  // stored none
}

TEST_F(FilterManagerTest, IndexSwitchesFollowTheCurrentLanguage) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 4), 0);       // language 0
    ASSERT_EQ(filters.add(&PortugueseFilter::factory, 4), 0);  // 0x70000
    FilterInterface* every = filters.load(0, 4);
    FilterInterface* portuguese = filters.load(kPortuguese, 4);

    // The last argument tells whether filters of language 0 are picked as well. With 0 only those
    // of the host's current language are, here the Portuguese one.
    filter_activate_index(filters.manager, 4, 0);
    EXPECT_EQ(every->isActive(), 0);
    EXPECT_EQ(portuguese->isActive(), 1);
    filter_activate_index(filters.manager, 4, 1);
    EXPECT_EQ(every->isActive(), 1);

    // Only the first of the picked filters, in load order, goes off, even
    // when it is off already.
    filter_deactivate_index(filters.manager, 4, 1);
    EXPECT_EQ(every->isActive(), 0);
    EXPECT_EQ(portuguese->isActive(), 1);
    // The language 0 filter is off by now but still comes first in load order, so it uses up the
    // call and the Portuguese one stays on.
    filter_deactivate_index(filters.manager, 4, 1);
    EXPECT_EQ(portuguese->isActive(), 1);
    // Leaving language 0 out makes the Portuguese filter the first one picked, so it goes off at
    // last.
    filter_deactivate_index(filters.manager, 4, 0);
    EXPECT_EQ(portuguese->isActive(), 0);

    // The language is asked of the host at each call, so changing it here takes effect without
    // telling the manager.
    filters.host.language = 0x10000;  // another language in force
    filter_activate_index(filters.manager, 4, 0);
    EXPECT_EQ(every->isActive(), 0);
    EXPECT_EQ(portuguese->isActive(), 0);
    filter_activate_index(filters.manager, 3, 1);  // another index
    EXPECT_EQ(every->isActive(), 0);
}

TEST_F(FilterManagerTest, SuspendSwitchesOffOnlyLanguageFilters) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 4), 0);
    ASSERT_EQ(filters.add(&PortugueseFilter::factory, 4), 0);
    FilterInterface* every = filters.load(0, 4);
    FilterInterface* portuguese = filters.load(kPortuguese, 4);
    every->activate();
    portuguese->activate();
    EXPECT_EQ(filter_suspend_all(filters.manager), 0);
    EXPECT_EQ(every->isActive(), 1);
    EXPECT_EQ(portuguese->isActive(), 0);
    // Records stand in load order, so entry 1 is the Portuguese filter and entry 0 the one of
    // language 0.
    EXPECT_EQ(filters.manager->loaded[1]->suspended, 1);
    EXPECT_EQ(filters.manager->loaded[0]->suspended, 0);
    filter_language_changed(filters.manager, kPortuguese);
    EXPECT_EQ(portuguese->isActive(), 0);  // stays off until switched on
}

TEST_F(FilterManagerTest, UnloadDropsOnlyLoadedFiltersAndKeepsTheOrder) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 1), 0);
    ASSERT_EQ(filters.add(&BetaFilter::factory, 2), 0);
    ASSERT_EQ(filters.add(&PortugueseFilter::factory, 3), 0);
    FilterInterface* alpha = filters.load(0, 1);
    FilterInterface* beta = filters.load(0, 2);
    FilterInterface* portuguese = filters.load(kPortuguese, 3);

    void* place = nullptr;
    ASSERT_EQ(BetaFilter::factory(kFilterFactoryMake, &place), 1);
    FilterInterface* stranger = static_cast<FilterInterface*>(place);
    // Unloading something that is not loaded answers 0, just like a real unload, so only the count
    // shows that nothing happened.
    EXPECT_EQ(filter_unload(filters.manager, stranger), 0);
    EXPECT_EQ(filter_unload(filters.manager, nullptr), 0);
    EXPECT_EQ(filters.manager->count, 3u);
    stranger->release();

    EXPECT_EQ(filter_find(filters.manager, 0, 2), beta);
    // Unlike a load, a find makes no filter; it only looks through the loaded ones.
    EXPECT_EQ(filter_find(filters.manager, kPortuguese, 2), nullptr);  // nothing is made
    EXPECT_EQ(filters.manager->count, 3u);
    // The registration probe and the stranger have already been counted, so the counter restarts
    // to show this unload alone.
    BetaFilter::log.released = 0;
    EXPECT_EQ(filter_unload(filters.manager, beta), 0);
    EXPECT_EQ(BetaFilter::log.released, 1);
    ASSERT_EQ(filters.manager->count, 2u);
    // The array closes the gap and keeps the order, on which the order of a run depends.
    EXPECT_EQ(filters.manager->loaded[0]->filter, alpha);
    EXPECT_EQ(filters.manager->loaded[1]->filter, portuguese);

    EXPECT_EQ(filter_unload_index(filters.manager, 0, 3), 0);  // wrong language
    EXPECT_EQ(filters.manager->count, 2u);
    EXPECT_EQ(filter_unload_index(filters.manager, kPortuguese, 3), 0);
    EXPECT_EQ(filter_unload(filters.manager, alpha), 0);
    EXPECT_EQ(filters.manager->count, 0u);
    // The array itself is given back with the last filter, rather than kept empty.
    EXPECT_EQ(filters.manager->loaded, nullptr);
    EXPECT_EQ(AlphaFilter::log.released, AlphaFilter::log.made);
}

TEST_F(FilterManagerTest, UnregisterRefusesKindsInUse) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 6), 0);
    ASSERT_EQ(filters.add(&PortugueseFilter::factory, 6), 0);
    FilterInfo info{};
    // Unregistering finds the kind by this language together with the index, so the field must be
    // right before the call.
    info.language = 0;
    EXPECT_EQ(filter_unregister(filters.manager, &info, 20), 6);
    EXPECT_EQ(filter_unregister(filters.manager, nullptr, 6), 6);
    // Nothing is registered under index 7, which answers 5; the 6 above stands for arguments that
    // cannot be used.
    EXPECT_EQ(filter_unregister(filters.manager, &info, 7), 5);

    FilterInterface* portuguese = filters.load(kPortuguese, 6);
    ASSERT_NE(portuguese, nullptr);
    EXPECT_EQ(portuguese->isActive(), 0);
    // The check for use goes by the index alone: a loaded Portuguese filter at 6 blocks the
    // removal of the language 0 kind at 6, even while it is off.
    EXPECT_EQ(filter_unregister(filters.manager, &info, 6), 6);  // same index, loaded, inactive
    filter_unload(filters.manager, portuguese);
    EXPECT_EQ(filter_unregister(filters.manager, &info, 6), 0);
    EXPECT_EQ(filter_unregister(filters.manager, &info, 6), 5);
    EXPECT_EQ(filter_load(filters.manager, 0, 6, &portuguese), -3);
    info.language = kPortuguese;
    EXPECT_EQ(filter_unregister(filters.manager, &info, 6), 0);
    // The registry goes back to null once its last kind is gone.
    EXPECT_EQ(filters.manager->registry, nullptr);
}

TEST_F(FilterManagerTest, DetectAsksTheKindsDetector) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 2), 0);
    // The detector belongs to the kind, so it can be asked without any filter being loaded.
    EXPECT_EQ(filter_detect(filters.manager, "has a", 0, 2), 1);
    EXPECT_EQ(filter_detect(filters.manager, "none", 0, 2), 0);
    EXPECT_EQ(filter_detect(filters.manager, "has a", 0, 3), 0);  // not registered
    EXPECT_EQ(filter_detect(filters.manager, nullptr, 0, 2), 0);
}

TEST_F(FilterManagerTest, QueryRunsOnlyWithAFlag) {
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 2), 0);
    FilterInterface* alpha = filters.load(0, 2);
    // The fourth argument acts as the switch: with 0 the filter is not asked and the answer is 6,
    // while with 3 the filter's own answer comes back.
    EXPECT_EQ(filter_query(filters.manager, alpha, "abc", 0, "de"), 6);
    EXPECT_EQ(AlphaFilter::log.queried, 0);
    EXPECT_EQ(filter_query(filters.manager, alpha, "abc", 3, "de"), 302);
    EXPECT_EQ(filter_query(filters.manager, nullptr, "abc", 3, "de"), 6);
}

TEST(FilterManagerLifeTest, FiniReleasesEverythingItHolds) {
    test::reset_logs();
    // What lives on for the process (the process-wide lock's own object) is
    // made before the count.
    { ManagedFilters warm_up; }
    const ArenaCensus before = arena_census();
    {
        // The inner scope ends the manager's life before the counts are taken, with two filters
        // still loaded on purpose.
        ManagedFilters filters;
        ASSERT_NE(filters.manager, nullptr);
        ASSERT_EQ(filters.add(&AlphaFilter::factory, 1), 0);
        ASSERT_EQ(filters.add(&PortugueseFilter::factory, 2), 0);
        ASSERT_NE(filters.load(0, 1), nullptr);
        ASSERT_NE(filters.load(kPortuguese, 2), nullptr);
    }
    EXPECT_EQ(AlphaFilter::log.made, AlphaFilter::log.released);
    EXPECT_EQ(PortugueseFilter::log.made, PortugueseFilter::log.released);
    const ArenaCensus after = arena_census();
    // Also asks whether the arena's own structure is still whole, which a matching block count
    // alone would not show.
    EXPECT_TRUE(after.sound);
    EXPECT_EQ(after.used_blocks, before.used_blocks);
    filter_manager_fini(nullptr);
}

TEST(FilterManagerLifeTest, InitThatCannotMakeItsPartsMakesNoManager) {
    test::FakeFilterHost host;
    // The manager is built in memory supplied by the caller, and fini does not free that memory,
    // so the test does it at the end.
    void* memory = ralMemAlloc(sizeof(FilterManager));
    ASSERT_NE(memory, nullptr);
    // Taken after the block above is allocated, so a failed making has to return to exactly this
    // count.
    const ArenaCensus before = arena_census();
    FilterManager* manager = nullptr;
    // Each allocation of the making fails in turn (its lock, its host
    // services), until one making needs no more than it got.
    for (std::uint64_t k = 1; manager == nullptr && k < 10; ++k) {
        arena_fail_after(k);
        manager = filter_manager_init(memory, &host);
        // Has to be read before the hook is switched off. No longer pending means that the planned
        // failure really struck, so a null manager is explained by it.
        const bool failed = !arena_fail_pending();
        arena_fail_after(0);
        if (manager == nullptr) {
            EXPECT_TRUE(failed) << k;
            EXPECT_EQ(arena_census().used_blocks, before.used_blocks) << k;
        }
    }
    ASSERT_NE(manager, nullptr);
    filter_manager_fini(manager);
    // No memory to build in gives no manager.
    EXPECT_EQ(filter_manager_init(nullptr, &host), nullptr);
    ralMemFree(memory);
}

// The worker runs the filters while the main thread loads, switches and
// unloads them: the manager's lock keeps the array and the running filter
// whole (the thread sanitizer build checks it).
TEST(FilterManagerThreadTest, RunsWhileAnotherThreadChangesTheFilters) {
    test::reset_logs();
    ManagedFilters filters;
    ASSERT_NE(filters.manager, nullptr);
    ASSERT_EQ(filters.add(&AlphaFilter::factory, 1), 0);
    ASSERT_EQ(filters.add(&BetaFilter::factory, 2), 0);
    std::thread worker([&] {
        for (int i = 0; i < 2000; ++i) {
            // The text is not compared, because which filters are active changes from one pass to
            // the next; only a usable result is required.
            const char* out = filter_run_all(filters.manager, "t", 0);
            ASSERT_NE(out, nullptr);
        }
    });
    for (int i = 0; i < 500; ++i) {
        FilterInterface* a = filters.load(0, 1);
        FilterInterface* b = filters.load(0, 2);
        // Loading and switching on are separate calls, so the worker can also meet filters that
        // are loaded but still off.
        filter_activate(filters.manager, a);
        filter_activate(filters.manager, b);
        filter_unload(filters.manager, a);
        // One filter goes by its pointer and the other by language and index, so both ways of
        // unloading run against the worker.
        filter_unload_index(filters.manager, 0, 2);
    }
    // The worker uses the fixture by reference, so it must end before the count is read and before
    // the manager is destroyed.
    worker.join();
    EXPECT_EQ(filters.manager->count, 0u);
}

TEST(FilterManagerMutexTest, IsOneRecursiveMutexForTheProcess) {
    Mutex& mutex = filter_manager_mutex();
    EXPECT_EQ(&mutex, &filter_manager_mutex());
    ASSERT_TRUE(mutex.made());
    EXPECT_TRUE(mutex.wait());
    // A second wait by the same thread would hang on a plain mutex. Each wait needs its own
    // release, hence the two below.
    EXPECT_TRUE(mutex.wait());
    EXPECT_TRUE(mutex.release());
    EXPECT_TRUE(mutex.release());
}

}  // namespace
}  // namespace lorvana
