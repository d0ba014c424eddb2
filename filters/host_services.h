// HostServices: how a loaded filter reads its instance's parameters.
//
// One per FilterManager, made in the engine memory with the manager and
// freed with it; filters of version above 6.6 receive it by setHost. It is
// two operations over the owning instance (a FilterHost) and that
// instance's ParamBlock, which the host reaches for it.
//
// Threads: any thread (filters call it from the worker while the main thread
// changes parameters); each read takes the ParamBlock's Mutex inside
// FilterHost::filterParamGet and nothing else.
#pragma once

#include <cstdint>

#include "filters/filter_host.h"

namespace lorvana {

class HostServices final {
public:
    explicit HostServices(FilterHost* owner) : owner_(owner) {}

    // Slot 0. Voice parameters 0 to 7 (gender, head size, pitch baseline,
    // pitch fluctuation, roughness, breathiness, speed, volume): the current
    // value, read as ParamBlock voice number + 5. Any other number: -1.
    virtual std::int32_t voiceParameter(std::int32_t number);
    // Slot 1. 9: the dialect code (engine parameter 2); 17: the selected voice
    // number (engine parameter 16). Any other number: -1.
    virtual std::int32_t engineParameter(std::int32_t number);

    FilterHost* owner() const { return owner_; }

    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

private:
    FilterHost* owner_;  // the instance, which also answers for its ParamBlock
};

// Made in the engine memory; null when it is exhausted. Any thread.
HostServices* host_services_create(FilterHost* owner);
// Null is ignored. Any thread.
void host_services_destroy(HostServices* host);

}  // namespace lorvana
