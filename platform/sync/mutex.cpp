/*
 * Carries out each lock operation through one ral call and logs a result that does not mean
 * success. The request is built afresh each time and keyed by the object's own address. That
 * address must therefore stay the same from creation to deletion.
 */
#include "platform/sync/mutex.h"

#include <cstdint>

#include "platform/ral/ral.h"

namespace lorvana {
namespace {

RalHandleRequest self_request(const Mutex* m, std::uint64_t second) {
    RalHandleRequest r{};
    r.key = reinterpret_cast<std::uintptr_t>(m);
    r.second = second;
    return r;
}

std::uint64_t address_of(const Mutex* m) { return reinterpret_cast<std::uintptr_t>(m); }

}  // namespace

Mutex::Mutex(std::int64_t flag) {
    // Creation passes the flag as second; the other calls pass the object's address there.
    RalHandleRequest r = self_request(this, static_cast<std::uint64_t>(flag));
    const int rc = ralRecMutexSemaphoreCreate(&r);
    made_ = rc == kRalOk;
    if (!made_) ralLogInternalError("ERROR-Internal Error: Mutex::Mutex %d\n", rc);
}

Mutex::~Mutex() {
    RalHandleRequest r = self_request(this, address_of(this));
    const int rc = ralRecMutexSemaphoreDelete(&r);
    if (rc != kRalOk) ralLogInternalError("ERROR-Internal Error: Mutex::~Mutex %d\n", rc);
}

bool Mutex::wait(std::int32_t /*limit_ms*/) {
    RalHandleRequest r = self_request(this, address_of(this));
    // Success here is kRalError, where the other calls expect kRalOk. The limit is ignored.
    if (ralRecMutexSemaphoreTest(&r) == kRalError) return true;  // 10041: taken
    ralLogInternalError("ERROR-Internal Error: Mutex::wait failed\n");
    return false;
}

bool Mutex::release() {
    RalHandleRequest r = self_request(this, address_of(this));
    if (ralRecMutexSemaphoreSignal(&r) == kRalOk) return true;
    ralLogInternalError("ERROR-Internal Error: Mutex::release failed\n");
    return false;
}

}  // namespace lorvana
