// Test hosts and filter kinds for the filter interface and manager tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "filters/filter_base.h"
#include "filters/filter_host.h"
#include "filters/filter_manager.h"
#include "platform/ral/ral.h"

namespace lorvana::test {

// An instance with a current language and a ParamBlock of plain values.
class FakeFilterHost final : public FilterHost {
public:
    std::uint32_t language = 0x70000;
    std::map<std::pair<int, int>, std::int32_t> params;  // (kind, number) -> value
    // Counts each call, even one that answers 253 or 250, because the increment stands ahead of
    // both early returns.
    int reads = 0;

    std::uint32_t filterCurrentLanguage() override { return language; }
    // Three answers: a null place gives 253 before any lookup, a pair missing from params writes
    // -1 and gives 250, and a stored pair writes its value and gives 0.
    int filterParamGet(int kind, int number, std::int32_t* place) override {
        ++reads;
        if (place == nullptr) return 253;
        const auto it = params.find({kind, number});
        if (it == params.end()) {
            *place = -1;
            return 250;
        }
        *place = it->second;
        return 0;
    }
};

// What the test kinds saw; reset by each test that reads it.
struct KindLog {
    int made = 0;
    int released = 0;
    int processed = 0;
    int queried = 0;
    HostServices* host = nullptr;
    // Tells a setHost call that passed null from no call at all, which host alone cannot show.
    int host_calls = 0;
    // A copy of the text, so it outlives the caller's buffer. It changes only when process gets
    // past its active-or-forced check.
    std::string last_input;
};

// A filter kind that appends "[tag]" to its input while active (or forced),
// with a version, language, description and flags fixed by its traits.
template <class Traits>
class TagFilter final : public FilterBase {
public:
    // Shared by all instances of one kind, so a test can still read the counts after the filters
    // themselves have been released.
    static KindLog log;

    TagFilter() { ++log.made; }

    std::uint32_t process(const char* input, const char** output, std::uint8_t force) override {
        ++log.processed;
        // Force stands in for the active flag but not for a missing input: null input gives a null
        // output even when forced. The answer is 0 on both paths, so callers must look at *output.
        if ((active_ == 0 && force == 0) || input == nullptr) {
            if (output != nullptr) *output = nullptr;
            return 0;
        }
        log.last_input = input;
        // The new text is complete before it replaces output_, so input may point at this filter's
        // own previous output. With tag "a", "hi" becomes "hi[a]". The pointer handed out is good
        // only until the next rewriting call or the release.
        output_ = std::string(input) + "[" + Traits::tag + "]";
        *output = output_.c_str();
        return 0;
    }
    std::int32_t release() override {
        ++log.released;
        // The count goes to the static log first, and no member is touched after this call.
        filter_free_self(this);
        return 0;
    }
    std::int32_t query(const char* first, const char* second) override {
        ++log.queried;
        // Packs both lengths into one number so a test can see that each string arrived in its
        // place: "ab" and "cde" give 203. The second must stay under 100 characters for the two
        // parts to be told apart.
        return static_cast<std::int32_t>(std::strlen(first) * 100 + std::strlen(second));
    }
    void setHost(HostServices* host) override {
        log.host = host;
        ++log.host_calls;
    }
    const char* description() override { return Traits::description; }
    std::uint32_t language() override { return Traits::language; }
    std::int32_t version(FilterVersion* out) override {
        // A 0.0 kind still answers 0, so the caller keeps whatever *out held before the call.
        // PortugueseTraits takes this path.
        if (Traits::major == 0 && Traits::minor == 0) return 0;  // writes nothing
        *out = FilterVersion{Traits::major, Traits::minor, 0, 0};
        return 0;
    }
    std::uint64_t flags() override { return Traits::flags; }

    // Looks for the bare tag anywhere in the text, without the brackets: the "a" kind answers 1
    // for "cat" and 0 for "dog".
    static int detector(const char* text) { return std::strstr(text, Traits::tag) != nullptr; }
    static int factory(int kind, void** place) {
        return filter_factory_answer<TagFilter>(kind, place, &TagFilter::detector);
    }

private:
    std::string output_;
};

template <class Traits>
KindLog TagFilter<Traits>::log;

struct AlphaTraits {
    static constexpr const char* tag = "a";
    static constexpr const char* description = "Alpha filter";
    static constexpr std::uint32_t language = 0;
    static constexpr std::uint32_t major = 7;
    static constexpr std::uint32_t minor = 0;
    // Needs 33 bits, so a path that cut flags to 32 bits would show up as 0x23456789.
    static constexpr std::uint64_t flags = 0x123456789ull;
};
struct BetaTraits {
    static constexpr const char* tag = "b";
    static constexpr const char* description = "Beta filter";
    static constexpr std::uint32_t language = 0;
    static constexpr std::uint32_t major = 6;
    static constexpr std::uint32_t minor = 6;
    static constexpr std::uint64_t flags = 0;
};
struct PortugueseTraits {
    static constexpr const char* tag = "p";
    static constexpr const char* description = "Portuguese filter";
    // Equals the default language of FakeFilterHost, so this kind matches a fresh host while the
    // other two are registered under 0 by their traits.
    static constexpr std::uint32_t language = 0x70000;
    static constexpr std::uint32_t major = 0;
    static constexpr std::uint32_t minor = 0;
    static constexpr std::uint64_t flags = 0;
};

using AlphaFilter = TagFilter<AlphaTraits>;
using BetaFilter = TagFilter<BetaTraits>;
using PortugueseFilter = TagFilter<PortugueseTraits>;

// Kinds are listed by hand: a new TagFilter alias needs its own line here, or its counts carry
// over from one test to the next.
inline void reset_logs() {
    AlphaFilter::log = {};
    BetaFilter::log = {};
    PortugueseFilter::log = {};
}

// A manager over a fake host, in engine memory as the instance makes it.
class ManagedFilters {
public:
    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the manager's pointer to it holds through filter_manager_fini.
    FakeFilterHost host;
    FilterManager* manager = nullptr;

    ManagedFilters() {
        memory_ = ralMemAlloc(sizeof(FilterManager));
        manager = filter_manager_init(memory_, &host);
    }
    ~ManagedFilters() {
        // The manager lives inside memory_, so it must be finished before that block is freed.
        filter_manager_fini(manager);
        ralMemFree(memory_);
    }
    ManagedFilters(const ManagedFilters&) = delete;
    ManagedFilters& operator=(const ManagedFilters&) = delete;

    // Returns the registration answer unchanged. The info is copied out whatever that answer is,
    // and it starts zeroed, so a refused call never hands back stack garbage.
    int add(FilterFactory factory, std::uint32_t index, std::uint8_t auto_flag = 0,
            FilterInfo* info_out = nullptr) {
        FilterInfo info{};
        const int answer = filter_register(manager, &info, index, &factory, auto_flag);
        if (info_out != nullptr) *info_out = info;
        return answer;
    }
    // Folds every nonzero answer into null; a test that needs the code itself must call
    // filter_load directly.
    FilterInterface* load(std::uint32_t language, std::uint32_t index) {
        FilterInterface* filter = nullptr;
        return filter_load(manager, language, index, &filter) == 0 ? filter : nullptr;
    }

private:
    void* memory_ = nullptr;
};

}  // namespace lorvana::test
