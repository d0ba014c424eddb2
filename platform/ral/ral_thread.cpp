// Thread start, sleep, naming and the per-thread values of the ral layer.
#include <cstdint>
#include <cstring>

#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "platform/sys/sys.h"

namespace lorvana {
namespace {

// Lives from ralThreadStart until the new thread has read it.
struct RalThreadStart {
    RalThreadFn entry;
    void* argument;
};

}  // namespace

// The start record passes to the new thread once creation succeeds; on every error path nothing
// stays allocated and request->handle is left untouched.
int ralThreadStart(RalThreadRequest* request) {
    if (request == nullptr || request->entry == nullptr) return kRalError;
    auto* start = static_cast<RalThreadStart*>(region_malloc(sizeof(RalThreadStart)));
    if (start == nullptr) return kRalError;
    start->entry = request->entry;
    start->argument = request->argument;
    // Zero or a negative size selects kRalDefaultStack; a positive one is passed on as it is.
    const std::int32_t stack = request->stack_size <= 0 ? kRalDefaultStack : request->stack_size;
    SysThread* const handle = sysThreadCreate(ralThreadEntry, start, stack);
    if (handle == nullptr) {
        // No thread will run ralThreadEntry, so the record has to be released here.
        region_free(start);
        return kRalError;
    }
    request->handle = handle;
    return kRalOk;
}

int ralThreadEntry(void* start_record) {
    auto* start = static_cast<RalThreadStart*>(start_record);
    const RalThreadFn entry = start->entry;
    void* const argument = start->argument;
    // Freed before the entry runs, hence the two copies above: the record is not held for the
    // thread's lifetime.
    region_free(start);
    return entry(argument);
}

int ralThreadSetName(void* /*unused*/, char* field, const char* name) {
    if (field == nullptr || name == nullptr) return kRalError;
    // The field needs room for 8 bytes: "decoder12" is cut to the 7 characters "decoder", and the
    // terminator lands in field[7].
    const std::size_t n = strnlen(name, 7);
    std::memcpy(field, name, n);
    field[n] = '\0';
    return kRalOk;
}

int ralThreadSleep(const RalSleepRequest* request) {
    if (request == nullptr) return kRalError;
    sysSleepMs(request->ms);
    return kRalOk;
}

int ralThreadDone(RalThreadRequest* /*request*/) {
    sysThreadDone();
    return kRalOk;
}

int ralThreadGetValue(RalThreadValueRequest* request) {
    if (request == nullptr) return kRalError;
    sysThreadGetValue(request->thread_key, &request->value);
    return kRalOk;
}

// A null request stores nothing yet returns kRalOk, whereas ralThreadGetValue answers kRalError.
int ralThreadSetValue(const RalThreadValueRequest* request) {
    if (request != nullptr) sysThreadSetValue(request->thread_key, request->value);
    return kRalOk;
}

}  // namespace lorvana
