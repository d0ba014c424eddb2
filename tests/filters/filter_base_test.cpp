/*
 * Pins down the behaviour a filter kind inherits when it replaces nothing, the shared factory
 * answer, the version rule for handing over the host, and the parameter reads of the host
 * services. A bare kind is made through its factory just as a manager would do it, then each slot
 * is called and compared with the neutral answer. The host tests fill a fake parameter block and
 * check which entries are read for which number.
 */
#include "filters/filter_base.h"

#include <gtest/gtest.h>

#include "filter_test_support.h"
#include "filters/host_services.h"
#include "platform/region/arena_test_hooks.h"

namespace lorvana {
namespace {

using test::AlphaFilter;
using test::FakeFilterHost;

// A kind that replaces nothing: every slot answers as the base does.
class PlainFilter final : public FilterBase {
public:
    static int detector(const char*) { return 1; }
    // Supplies the kind's type and detector; the choice by kind number is left to the shared
    // helper.
    static int factory(int kind, void** place) {
        return filter_factory_answer<PlainFilter>(kind, place, &PlainFilter::detector);
    }
};

FilterInterface* make_plain() {
    void* place = nullptr;
    EXPECT_EQ(PlainFilter::factory(kFilterFactoryMake, &place), 1);
    return static_cast<FilterInterface*>(place);
}

// The base release() frees nothing, so the object is freed here, and the cast back gives the
// helper the concrete type it was made as.
void free_plain(FilterInterface* filter) { filter_free_self(static_cast<PlainFilter*>(filter)); }

TEST(FilterBaseTest, EverySlotKeepsTheBaseAnswer) {
    FilterInterface* filter = make_plain();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->isActive(), 0);  // made inactive

    const char* output = "untouched";
    EXPECT_EQ(filter->process("text", &output, 1), 0u);
    EXPECT_STREQ(output, "untouched");  // writes no output
    EXPECT_EQ(filter->query("a", "b"), 0);
    filter->setHost(nullptr);
    EXPECT_EQ(filter->description(), nullptr);
    EXPECT_EQ(filter->language(), 0u);
    // Filled with nines so that a version slot that writes anything, even zeros, would show.
    FilterVersion version{9, 9, 9, 9};
    EXPECT_EQ(filter->version(&version), 0);
    EXPECT_EQ(version.major, 9u);  // writes nothing
    EXPECT_EQ(filter->flags(), 0u);
    EXPECT_EQ(filter->processCounted("text", 4), nullptr);
    EXPECT_EQ(filter->release(), 0);  // frees nothing: the object is still ours

    EXPECT_EQ(filter->activate(), 0);
    EXPECT_EQ(filter->isActive(), 1);
    EXPECT_EQ(filter->activate(), 0);
    EXPECT_EQ(filter->isActive(), 1);
    EXPECT_EQ(filter->deactivate(), 0);
    EXPECT_EQ(filter->isActive(), 0);
    free_plain(filter);
}

TEST(FilterBaseTest, FactoryAnswersByKind) {
    void* place = nullptr;
    EXPECT_EQ(PlainFilter::factory(3, &place), 0);
    EXPECT_EQ(place, nullptr);
    int marker = 0;
    place = &marker;
    // The answer tells only whether the place holds something afterwards. An unknown kind stores
    // nothing, so a null place gives 0 and a place already filled gives 1.
    EXPECT_EQ(PlainFilter::factory(3, &place), 1);
    EXPECT_EQ(place, &marker);

    place = nullptr;
    ASSERT_EQ(PlainFilter::factory(kFilterFactoryDetector, &place), 1);
    ASSERT_NE(place, nullptr);
    // The detector travels through a void pointer and has to be turned back into a function
    // pointer before the call.
    EXPECT_EQ(filter_detector_from_place(place)("anything"), 1);

    place = nullptr;
    ASSERT_EQ(PlainFilter::factory(kFilterFactoryMakeOld, &place), 1);  // kind 1 as kind 7
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(static_cast<FilterInterface*>(place)->isActive(), 0);
    free_plain(static_cast<FilterInterface*>(place));

    EXPECT_EQ(PlainFilter::factory(kFilterFactoryMake, nullptr), 0);
}

TEST(FilterBaseTest, FactoryWithoutMemoryLeavesThePlace) {
    void* place = nullptr;
    arena_fail_after(1);
    EXPECT_EQ(PlainFilter::factory(kFilterFactoryMake, &place), 0);
    EXPECT_EQ(place, nullptr);

    int marker = 0;
    place = &marker;
    arena_fail_after(1);
    // Making fails here too, yet the old pointer in the place turns the answer into 1. A caller
    // must set the place to null first, or it may take a stale pointer for a new object.
    EXPECT_EQ(PlainFilter::factory(kFilterFactoryMake, &place), 1);
    EXPECT_EQ(place, &marker);
    arena_fail_after(0);
}

TEST(FilterBaseTest, VersionAboveSixSixWantsTheHost) {
    struct Case {
        FilterVersion version;
        bool wants;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, false}, {{6, 6, 9, 9}, false}, {{6, 7, 0, 0}, true},
        {{7, 0, 0, 0}, true},  {{5, 99, 0, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(filter_version_wants_host(c.version), c.wants)
            << c.version.major << "." << c.version.minor;
    }
}

TEST(HostServicesTest, ReadsVoiceAndEngineParametersOfTheInstance) {
    FakeFilterHost host;
    // Voice parameter v is read from entry v + 5 of group 1: parameter 3 comes from {1, 8} and
    // reads 103.
    for (int v = 0; v < 8; ++v) host.params[{1, v + 5}] = 100 + v;
    host.params[{0, 2}] = 0x70000;  // dialect code
    host.params[{0, 16}] = 3;       // selected voice
    host.params[{0, 9}] = 77;       // must not be read for 9
    HostServices* services = host_services_create(&host);
    ASSERT_NE(services, nullptr);

    for (int v = 0; v < 8; ++v) EXPECT_EQ(services->voiceParameter(v), 100 + v) << v;
    // Engine number 9 is read from entry 2 and number 17 from entry 16, so these numbers are not
    // the block's own. The 77 under entry 9 would expose a direct read.
    EXPECT_EQ(services->engineParameter(9), 458752);
    EXPECT_EQ(services->engineParameter(17), 3);

    // Kept to show that a refused number is turned away before the host is asked.
    const int reads = host.reads;
    EXPECT_EQ(services->voiceParameter(8), -1);
    EXPECT_EQ(services->voiceParameter(-1), -1);
    EXPECT_EQ(services->engineParameter(10), -1);
    EXPECT_EQ(services->engineParameter(2), -1);
    EXPECT_EQ(host.reads, reads);  // refused numbers read nothing
    host_services_destroy(services);
    host_services_destroy(nullptr);
}

TEST(HostServicesTest, AParameterTheBlockRefusesReadsMinusOne) {
    FakeFilterHost host;  // no parameters at all: every read answers 250
    HostServices* services = host_services_create(&host);
    ASSERT_NE(services, nullptr);
    // The host's refusal, 250, must not leak out as if it were a value.
    EXPECT_EQ(services->voiceParameter(0), -1);
    EXPECT_EQ(services->engineParameter(9), -1);
    host_services_destroy(services);
}

}  // namespace
}  // namespace lorvana
