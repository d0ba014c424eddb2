/*
 * Forwards each event operation to the ral layer in a request keyed by the object's own address,
 * and turns the answer into a bool by comparing it with kRalOk. The constructor registers that
 * address, the destructor deletes it, and the calls in between rebuild the same key, so the object
 * has to stay where it was built.
 */
#include "platform/sync/qrn_event.h"

#include <cstdint>

#include "platform/ral/ral.h"
#include "platform/ral/ral_timed_wait.h"

namespace lorvana {
namespace {

RalHandleRequest self_request(const QRNEvent* e) {
    const auto address = reinterpret_cast<std::uintptr_t>(e);
    RalHandleRequest r{};
    r.key = address;
    r.second = address;
    return r;
}

}  // namespace

QRNEvent::QRNEvent(int initially_set) {
    RalEventCreateRequest r{};
    // Widened through the signed 64-bit type, so a negative value is sign-extended: -1 becomes
    // 0xFFFFFFFFFFFFFFFF, and a nonzero argument stays nonzero.
    r.initial = static_cast<std::uint64_t>(static_cast<std::int64_t>(initially_set));
    r.key = reinterpret_cast<std::uintptr_t>(this);
    const int rc = ralEventCreate(&r);
    made_ = rc == kRalOk;
    if (!made_) ralLogInternalError("ERROR-Internal Error: QRNEvent::QRNEvent %d\n", rc);
}

QRNEvent::~QRNEvent() {
    RalHandleRequest r = self_request(this);
    const int rc = ralEventDelete(&r);
    if (rc != kRalOk) ralLogInternalError("ERROR-Internal Error: ~QRNEvent %d\n", rc);
}

bool QRNEvent::wait(std::int32_t /*limit_ms*/) {
    RalHandleRequest r = self_request(this);
    return ralEventWait(&r) == kRalOk;
}

bool QRNEvent::waitAtMost(std::int32_t limit_ms) {
    RalHandleRequest r = self_request(this);
    return ralEventWaitAtMost(&r, limit_ms) == kRalOk;
}

bool QRNEvent::signal() {
    RalHandleRequest r = self_request(this);
    const int rc = ralEventSignal(&r);
    if (rc == kRalOk) return true;
    ralLogInternalError("ERROR-Internal Error: QRNEvent::signal %d\n", rc);
    return false;
}

bool QRNEvent::unsignal() {
    RalHandleRequest r = self_request(this);
    const int rc = ralEventUnSignal(&r);
    if (rc == kRalOk) return true;
    ralLogInternalError("ERROR-Internal Error: QRNEvent::unsignal %d\n", rc);
    return false;
}

}  // namespace lorvana
