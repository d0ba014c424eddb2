// The contract of a text filter.
//
// A text filter rewrites the text that a client adds to an engine instance
// before the rule program reads it. A filter object starts with its
// operation table: the twelve virtual operations of FilterInterface, in the
// slot order below (slot 0 is process). A filter kind is made known to a
// FilterManager (filters/filter_manager.h) by its FilterFactory, and offers a
// FilterDetector that says whether a text is meant for it. Every filter kind
// derives from FilterBase (filters/filter_base.h), which answers every slot
// that the kind does not replace.
//
// Life of a filter, as the manager drives it:
//   1. the factory makes it (kind 7) in the engine memory, inactive;
//   2. version is called; a version above 6.6 also receives setHost;
//   3. activate and deactivate switch it any number of times, process runs it;
//   4. release ends it; nothing may use it afterwards.
// Registration also makes a probe filter and releases it at once, reading its
// description, language and flags.
//
// Output texts: the text that process stores (and that processCounted
// answers) belongs to the filter and stays valid until the filter's next
// process or its release; a caller that needs it longer copies it.
//
// Threads: a filter takes no lock of its own; the manager decides which
// thread calls it (see filters/filter_manager.h).
#pragma once

#include <cstdint>

namespace lorvana {

class HostServices;

// Four numbers, major first. A filter that writes none reads as 0.0.0.0.
struct FilterVersion {
    std::uint32_t major;
    std::uint32_t minor;
    std::uint32_t third;
    std::uint32_t fourth;
};

// The twelve operations, in slot order. The destructor is not one of them:
// a filter is ended by release only.
class FilterInterface {
public:
    // Slot 0. Rewrites `input` (NUL-terminated) when the filter is active or
    // `force` is nonzero and the input is present, storing its own output text
    // in *output; answers the filter's status word (cleared at every call).
    // What a filter stores when it does not rewrite is the kind's own rule.
    virtual std::uint32_t process(const char* input, const char** output, std::uint8_t force) = 0;
    // Slots 1 and 2: switch on and off; answer 0.
    virtual std::int32_t activate() = 0;
    virtual std::int32_t deactivate() = 0;
    // Slot 3: frees the filter and everything it owns (when the kind owns
    // its memory); answers 0. The object must not be used afterwards.
    virtual std::int32_t release() = 0;
    // Slot 4: the active flag, 0 or 1.
    virtual std::uint8_t isActive() = 0;
    // Slot 5: the kind's own query over two texts.
    virtual std::int32_t query(const char* first, const char* second) = 0;
    // Slot 6: the instance's host services, for filters of version above 6.6.
    virtual void setHost(HostServices* host) = 0;
    // Slot 7: a static text of at most 79 characters, or null.
    virtual const char* description() = 0;
    // Slot 8: the language code served; 0 means every language.
    virtual std::uint32_t language() = 0;
    // Slot 9: writes the version into *out (or nothing); callers ignore the
    // answer.
    virtual std::int32_t version(FilterVersion* out) = 0;
    // Slot 10: a flag word kept in the registry.
    virtual std::uint64_t flags() = 0;
    // Slot 11: rewrites `length` bytes of `input`; the output text or null.
    virtual const char* processCounted(const char* input, std::uint32_t length) = 0;

protected:
    FilterInterface() = default;
    ~FilterInterface() = default;
    FilterInterface(const FilterInterface&) = default;
    FilterInterface& operator=(const FilterInterface&) = default;
};

// Answers nonzero when the filter kind applies to `text`.
using FilterDetector = int (*)(const char* text);

// What a factory is asked for.
inline constexpr int kFilterFactoryMake = 7;     // a new filter, stored as a FilterInterface*
inline constexpr int kFilterFactoryMakeOld = 1;  // the same as 7
inline constexpr int kFilterFactoryDetector = 8; // the kind's FilterDetector

// A filter kind's factory. For kinds 1 and 7 it makes a new inactive filter
// in the engine memory, stores it in *place (as a FilterInterface*) and
// answers 1; when the memory is exhausted *place is left as it was and the
// answer is 1 if it already held a pointer, else 0. For kind 8 it stores the
// kind's detector in *place (filter_detector_to_place) and answers 1. Any
// other kind answers 1 if *place already holds a pointer, else 0.
// Threads: any thread; a factory keeps no state.
using FilterFactory = int (*)(int kind, void** place);

// A factory's place holds either a filter or a detector; these convert
// between a detector and the pointer in the place.
inline void* filter_detector_to_place(FilterDetector detector) {
    return reinterpret_cast<void*>(detector);
}
inline FilterDetector filter_detector_from_place(void* pointer) {
    return reinterpret_cast<FilterDetector>(pointer);
}

// Whether a version asks for the host services: above 6.6.
inline bool filter_version_wants_host(const FilterVersion& v) {
    return v.major > 6 || (v.major == 6 && v.minor > 6);
}

}  // namespace lorvana
