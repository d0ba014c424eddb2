// The null audio device of the eal layer.
#include "platform/eal/eal.h"

#include <cstdint>
#include <cstring>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// The one device handle: every created device is this word.
std::uint32_t device_word = 0;

// A signed argument as the unsigned 64-bit trace key (sign-extended).
std::uint64_t trace_key(std::int32_t value) {
    // A device number of -1 gives the key ffffffffffffffff, while 3 gives plain 3.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
}

// Shared body of the operations that take one number: it traces under the caller's name and
// answers 0 for any value, negative ones included.
int stub(const char* name, std::int32_t first) {
    ralTrace(name, trace_key(first), 0);
    return 0;
}

}  // namespace

int ealQueryDevCount(void* /*unused*/, std::uint32_t* count) {
    if (count != nullptr) *count = 1;
    ralTrace("ealQueryDevCount", 1, 0);
    return 0;
}

int ealQueryDevCaps(std::int32_t device, void* /*unused*/, std::uint32_t* size, EalDevCaps* caps) {
    // The two outputs are tested separately, so a caller may pass null for caps and ask for the
    // size alone; the device number is not checked.
    if (size != nullptr) *size = kEalCapsSize;
    if (caps != nullptr) {
        std::memset(caps->reserved, 0, sizeof caps->reserved);
        caps->reserved_word = 0;
        caps->rates = kEalAllRates;
    }
    ralTrace("ealQueryDevCaps", trace_key(device), 0);
    return 0;
}

int ealDevCreate(std::int32_t device, void*, void*, void*, void** handle) {
    // The handle points at static storage: it stays valid for the whole run and must not be freed.
    if (handle != nullptr) *handle = &device_word;
    ralTrace("ealDevCreate", trace_key(device), 0);
    return 0;
}

// None of these looks at earlier calls, so they succeed in any order, also without a create. The
// callback registrations take only a number, so no callback is kept or called.
int ealDevDestroy(std::int32_t first) { return stub("ealDevDestroy", first); }
int ealDevClose(std::int32_t first) { return stub("ealDevClose", first); }
int ealDevStop(std::int32_t first) { return stub("ealDevStop", first); }
int ealDevReset(std::int32_t first) { return stub("ealDevReset", first); }
int ealDevOpen(std::int32_t first) { return stub("ealDevOpen", first); }
int ealDevStart(std::int32_t first) { return stub("ealDevStart", first); }
int ealDevRegisterBuffer(std::int32_t first) { return stub("ealDevRegisterBuffer", first); }
int ealDevRegisterBufDoneCB(std::int32_t first) { return stub("ealDevRegisterBufDoneCB", first); }
int ealDevRegisterErrorCB(std::int32_t first) { return stub("ealDevRegisterErrorCB", first); }
int ealDevRegisterStateCB(std::int32_t first) { return stub("ealDevRegisterStateCB", first); }
int ealDevUnregisterErrorCB(std::int32_t first) { return stub("ealDevUnregisterErrorCB", first); }
int ealDevUnregisterStateCB(std::int32_t first) { return stub("ealDevUnregisterStateCB", first); }

}  // namespace lorvana
