// FilterClient: the front-end API instance as the added-text steps see it.
//
// The engine's ApiInstance implements this interface; the filter steps of
// added text and the front-end filter wrappers (filters/added_text.h) take
// it in place of the instance.
//
// Threads: the thread that uses the ApiInstance (the main thread in this
// system); no lock of its own.
#pragma once

#include <cstdint>

namespace lorvana {

class FilterCommandHandle;
struct FilterManager;

class FilterClient {
public:
    // The instance's command-interface handle; null when it has none.
    virtual FilterCommandHandle* filterHandle() = 0;
    // The instance's FilterManager; null when it has none.
    virtual FilterManager* filterManager() = 0;
    // instance_get_param: the instance parameter (9 is the dialect code);
    // negative on failure.
    virtual std::int32_t filterInstanceParam(int number) = 0;
    // instance_push_changed: sends the parameters and voices changed since the
    // last push.
    virtual void filterPushChanged() = 0;
    // Sets `bit` in the instance's error flags and makes `last_error` its last
    // error.
    virtual void filterSetError(std::uint32_t bit, std::int32_t last_error) = 0;
    // codeconv_to_engine and codeconv_from_engine over the instance's code
    // converter: may store a converted text in *place; 0 when done.
    virtual int filterCodeconvToEngine(std::uint32_t dialect, const char* text,
                                       const char** place) = 0;
    virtual int filterCodeconvFromEngine(std::uint32_t dialect, const char* text,
                                         const char** place) = 0;

protected:
    FilterClient() = default;
    ~FilterClient() = default;
    FilterClient(const FilterClient&) = default;
    FilterClient& operator=(const FilterClient&) = default;
};

// The error flags and last errors that the added-text steps set.
inline constexpr std::uint32_t kFilterErrorCharset = 0x1000;  // a conversion failed
inline constexpr std::int32_t kFilterLastErrorCharset = 4096;
inline constexpr std::uint32_t kFilterErrorBusy = 0x2000;     // filter load while synthesizing
inline constexpr std::int32_t kFilterLastErrorBusy = 8192;

}  // namespace lorvana
