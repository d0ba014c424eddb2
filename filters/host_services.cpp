/*
 * Answers a filter's parameter reads by translating the filter's numbers into the instance's own
 * and asking the owning instance. Both operations go through read_param, and an unknown number or
 * a null owner gives -1.
 */
#include "filters/host_services.h"

#include <new>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

constexpr int kEngineKind = 0;
constexpr int kVoiceKind = 1;
constexpr int kFirstVoiceNumber = 5;     // voice parameter 0 in the ParamBlock
constexpr int kDialectNumber = 2;        // engine parameter: the dialect code
constexpr int kSelectedVoiceNumber = 16; // engine parameter: the selected voice

std::int32_t read_param(FilterHost* owner, int kind, int number) {
    // Starts at -1 so that a read that stores nothing answers -1; the call's own result is not
    // looked at.
    std::int32_t value = -1;
    if (owner == nullptr) return -1;
    owner->filterParamGet(kind, number, &value);
    return value;
}

}  // namespace

std::int32_t HostServices::voiceParameter(std::int32_t number) {
    if (number < 0 || number > 7) return -1;
    // 0 becomes 5 and 7 becomes 12.
    return read_param(owner_, kVoiceKind, number + kFirstVoiceNumber);
}

std::int32_t HostServices::engineParameter(std::int32_t number) {
    if (number == 9) return read_param(owner_, kEngineKind, kDialectNumber);
    if (number == 17) return read_param(owner_, kEngineKind, kSelectedVoiceNumber);
    return -1;
}

HostServices* host_services_create(FilterHost* owner) {
    void* memory = ralMemAlloc(sizeof(HostServices));
    if (memory == nullptr) return nullptr;
    return new (memory) HostServices(owner);
}

void host_services_destroy(HostServices* host) {
    if (host == nullptr) return;
    // The object was built by placement new, so its destructor is called by hand before the memory
    // goes back.
    host->~HostServices();
    ralMemFree(host);
}

}  // namespace lorvana
