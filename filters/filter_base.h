// FilterBase: what every filter kind starts from.
//
// A filter object is its operation table followed by its active flag (0
// when made); a kind adds its own fields behind them and replaces the
// operations it needs, keeping the base answer in every other slot:
//   process          writes no output, answers 0
//   activate         active flag 1, answers 0
//   deactivate       active flag 0, answers 0
//   release          frees nothing, answers 0
//   isActive         the active flag
//   query            0
//   setHost          nothing
//   description      null
//   language         0 (every language)
//   version          writes nothing, answers 0
//   flags            0
//   processCounted   null
//
// filter_factory_answer is the factory protocol for a kind made in the
// engine memory, and filter_free_self the matching end of its release.
//
// Threads: as filters/filter_interface.h; no lock.
#pragma once

#include <cstdint>
#include <new>

#include "filters/filter_interface.h"
#include "platform/ral/ral.h"

namespace lorvana {

class FilterBase : public FilterInterface {
public:
    std::uint32_t process(const char* input, const char** output, std::uint8_t force) override;
    std::int32_t activate() override;
    std::int32_t deactivate() override;
    std::int32_t release() override;
    std::uint8_t isActive() override;
    std::int32_t query(const char* first, const char* second) override;
    void setHost(HostServices* host) override;
    const char* description() override;
    std::uint32_t language() override;
    std::int32_t version(FilterVersion* out) override;
    std::uint64_t flags() override;
    const char* processCounted(const char* input, std::uint32_t length) override;

protected:
    FilterBase() = default;
    ~FilterBase() = default;

    std::uint8_t active_ = 0;  // 1 while switched on
};

// The factory protocol for a kind `Kind` (default-constructible, derived from
// FilterBase) made in the engine memory: kinds 1 and 7 make one, kind 8 gives
// `detector`, anything else reports whether *place already holds a pointer.
// A null place answers 0.
template <class Kind>
int filter_factory_answer(int kind, void** place, FilterDetector detector) {
    if (place == nullptr) return 0;
    if (kind == kFilterFactoryMake || kind == kFilterFactoryMakeOld) {
        void* memory = ralMemAlloc(sizeof(Kind));
        if (memory == nullptr) return *place != nullptr ? 1 : 0;
        FilterInterface* filter = new (memory) Kind();
        *place = filter;
        return 1;
    }
    if (kind == kFilterFactoryDetector) {
        *place = filter_detector_to_place(detector);
        return 1;
    }
    return *place != nullptr ? 1 : 0;
}

// Ends a filter made by filter_factory_answer<Kind>: runs its destructor and
// gives its memory back. For use as the last step of the kind's release.
template <class Kind>
void filter_free_self(Kind* filter) {
    filter->~Kind();
    ralMemFree(filter);
}

}  // namespace lorvana
