// The ral handle table and the semaphore, recursive-mutex and event
// families built on it.
//
// A slot stays allocated while any thread waits on its object, even after
// the key is gone (delete or re-registration), so a waiter's slot index and
// object stay valid from the moment it counted itself in until it leaves.
#include <pthread.h>

#include <cstdint>

#include "platform/ral.h"
#include "platform/sys.h"

namespace lorvana {
namespace {

enum : std::int32_t { kKindNone = 0, kKindSemaphore = 1, kKindEvent = 2 };

// The one handle table of the process: the keys name objects that any
// thread may reach. Every field is guarded by the handle-table lock.
struct HandleTable {
    std::uint64_t key[kRalSlots];
    SysSync* object[kRalSlots];
    std::int32_t kind[kRalSlots];
    // Owner of a recursive mutex, by full thread identity (a 32-bit hash
    // could confuse two threads); meaningful only while `owned`.
    pthread_t owner[kRalSlots];
    bool owned[kRalSlots];
    std::int32_t recursion[kRalSlots];
    std::int32_t waiters[kRalSlots];
    bool pending_delete[kRalSlots];
    std::uint64_t key_counter;  // last key drawn by ralSemaphoreCreate
};

HandleTable table{.key = {}, .object = {}, .kind = {}, .owner = {}, .owned = {},
                  .recursion = {}, .waiters = {}, .pending_delete = {}, .key_counter = 1};

void destroy_object(std::int32_t kind, SysSync* object) {
    if (kind == kKindEvent) {
        sysEventDelete(object);
    } else {
        sysSemDelete(object);
    }
}

void clear_slot(int slot) {
    table.object[slot] = nullptr;
    table.kind[slot] = kKindNone;
    table.owned[slot] = false;
    table.recursion[slot] = 0;
    table.pending_delete[slot] = false;
}

// Under the table lock.
int find_slot(std::uint64_t key) {
    if (key == 0) return -1;
    for (int i = 0; i < kRalSlots; ++i) {
        if (table.key[i] == key && table.object[i] != nullptr) return i;
    }
    return -1;
}

// Under the table lock: the slot's key is gone; its object goes now, or
// with the last waiter.
void retire_slot(int slot) {
    table.key[slot] = 0;
    if (table.waiters[slot] > 0) {
        table.pending_delete[slot] = true;
        return;
    }
    destroy_object(table.kind[slot], table.object[slot]);
    clear_slot(slot);
}

// ralHandleRegister, under the table lock.
int handle_register(std::uint64_t key, SysSync* object, std::int32_t kind) {
    if (object == nullptr) return kRalError;
    // Key 0 is never found, so an object under it could never be reached
    // or deleted: it would only hold a slot for ever.
    if (key == 0) {
        destroy_object(kind, object);
        return kRalError;
    }
    int slot = find_slot(key);
    if (slot >= 0 && table.waiters[slot] > 0) {
        retire_slot(slot);  // the old object stays with its waiters
        slot = -1;
    } else if (slot >= 0) {
        destroy_object(table.kind[slot], table.object[slot]);
    }
    if (slot < 0) {
        for (int i = 0; i < kRalSlots; ++i) {
            if (table.object[i] == nullptr && !table.pending_delete[i]) {
                slot = i;
                break;
            }
        }
    }
    if (slot < 0) {
        destroy_object(kind, object);
        return kRalError;
    }
    table.key[slot] = key;
    table.object[slot] = object;
    table.kind[slot] = kind;
    table.owned[slot] = false;
    table.recursion[slot] = 0;
    table.waiters[slot] = 0;
    table.pending_delete[slot] = false;
    return kRalOk;
}

// ralHandleLeave, under the table lock: a wait on the slot's object ended.
void handle_leave(int slot) {
    if (table.waiters[slot] > 0) table.waiters[slot] -= 1;
    if (table.waiters[slot] == 0 && table.pending_delete[slot]) {
        destroy_object(table.kind[slot], table.object[slot]);
        clear_slot(slot);
    }
}

std::uint64_t key_of(const RalHandleRequest* request) {
    return request == nullptr ? 0 : request->key;
}

// Registers a freshly made object under the caller's key and traces.
int create_keyed(const char* name, std::uint64_t key, SysSync* object, std::int32_t kind) {
    sysTableLock();
    const int rc = handle_register(key, object, kind);
    sysTableUnlock();
    ralTrace(name, key, rc);
    return rc;
}

// ralHandleDelete.
int handle_delete(RalHandleRequest* request, const char* name) {
    const std::uint64_t key = key_of(request);
    sysTableLock();
    const int slot = find_slot(key);
    if (slot >= 0) retire_slot(slot);
    sysTableUnlock();
    const int rc = slot >= 0 ? kRalOk : kRalError;
    ralTrace(name, key, rc);
    return rc;
}

// ralHandleWait: the semaphore Tests (taken 10041, other 0) and ralEventWait
// (taken 0, other 10041).
int handle_wait(RalHandleRequest* request, const char* name, int taken, int other) {
    const std::uint64_t key = key_of(request);
    sysTableLock();
    const int slot = find_slot(key);
    if (slot < 0) {
        sysTableUnlock();
        ralTrace(name, key, other);
        return other;
    }
    table.waiters[slot] += 1;
    SysSync* const object = table.object[slot];
    const std::int32_t kind = table.kind[slot];
    sysTableUnlock();

    ralTrace(name, key, -1);
    const int waited = kind == kKindEvent ? sysEventWait(object, -1) : sysSemWait(object, -1);

    sysTableLock();
    handle_leave(slot);
    sysTableUnlock();
    const int rc = waited == 0 ? taken : other;
    ralTrace(name, key, rc);
    return rc;
}

// ralHandleSignal: one count, posted under the table lock so that the
// object cannot be deleted under the post.
int handle_signal(RalHandleRequest* request, const char* name) {
    const std::uint64_t key = key_of(request);
    sysTableLock();
    const int slot = find_slot(key);
    if (slot >= 0) sysSemPost(table.object[slot], 1);  // a refusal at the maximum is fine
    sysTableUnlock();
    const int rc = slot >= 0 ? kRalOk : kRalError;
    ralTrace(name, key, rc);
    return rc;
}

enum class EventChange { kPulse, kSet, kReset };

// ralEventSet.
int event_change(RalHandleRequest* request, EventChange change, const char* name) {
    const std::uint64_t key = key_of(request);
    sysTableLock();
    const int slot = find_slot(key);
    if (slot >= 0) {
        SysSync* const event = table.object[slot];
        switch (change) {
            case EventChange::kSet: sysEventSet(event); break;
            case EventChange::kPulse: sysEventPulse(event); break;
            case EventChange::kReset: sysEventReset(event); break;
        }
    }
    sysTableUnlock();
    const int rc = slot >= 0 ? kRalOk : kRalError;
    ralTrace(name, key, rc);
    return rc;
}

}  // namespace

// --- Semaphores

int ralSemaphoreCreate(RalHandleRequest* request, std::int32_t maximum) {
    if (request == nullptr) return kRalError;
    const std::int32_t initial = static_cast<std::uint32_t>(request->second) != 0 ? 1 : 0;
    SysSync* const sem = sysSemCreate(initial, maximum);
    sysTableLock();
    const std::uint64_t key = ++table.key_counter;
    const int rc = handle_register(key, sem, kKindSemaphore);
    sysTableUnlock();
    if (rc == kRalOk) request->key = key;
    ralTrace("ralSemaphoreCreate", key, rc);
    return rc;
}

int ralBinarySemaphoreCreate(RalHandleRequest* request) { return ralSemaphoreCreate(request, 1); }

int ralCountingSemaphoreCreate(RalHandleRequest* request) {
    return ralSemaphoreCreate(request, 2147483647);
}

int ralBinarySemaphoreTest(RalHandleRequest* request) {
    return handle_wait(request, "ralBinarySemaphoreTest", kRalError, kRalOk);
}

int ralCountingSemaphoreTest(RalHandleRequest* request) {
    return handle_wait(request, "ralCountingSemaphoreTest", kRalError, kRalOk);
}

int ralBinarySemaphoreSignal(RalHandleRequest* request) {
    return handle_signal(request, "ralBinarySemaphoreSignal");
}

int ralCountingSemaphoreSignal(RalHandleRequest* request) {
    return handle_signal(request, "ralCountingSemaphoreSignal");
}

int ralBinarySemaphoreDelete(RalHandleRequest* request) {
    return handle_delete(request, "ralBinarySemaphoreDelete");
}

int ralCountingSemaphoreDelete(RalHandleRequest* request) {
    return handle_delete(request, "ralCountingSemaphoreDelete");
}

// --- Recursive mutexes

int ralRecMutexSemaphoreCreate(RalHandleRequest* request) {
    if (request == nullptr) return kRalError;
    return create_keyed("ralRecMutexSemaphoreCreate", request->key, sysSemCreate(1, 1),
                        kKindSemaphore);
}

int ralRecMutexSemaphoreTest(RalHandleRequest* request) {
    static constexpr const char* kName = "ralRecMutexSemaphoreTest";
    const std::uint64_t key = key_of(request);
    const pthread_t self = pthread_self();
    sysTableLock();
    const int slot = find_slot(key);
    if (slot < 0) {
        sysTableUnlock();
        ralTrace(kName, key, kRalOk);
        return kRalOk;
    }
    if (table.recursion[slot] > 0 && table.owned[slot] && pthread_equal(table.owner[slot], self)) {
        table.recursion[slot] += 1;
        sysTableUnlock();
        ralTrace(kName, key, kRalError);
        return kRalError;
    }
    table.waiters[slot] += 1;
    SysSync* const mutex = table.object[slot];
    sysTableUnlock();

    ralTrace(kName, key, -1);
    const bool taken = sysSemWait(mutex, -1) == 0;

    sysTableLock();
    if (taken) {
        table.recursion[slot] = 1;
        table.owner[slot] = self;
        table.owned[slot] = true;
    }
    handle_leave(slot);
    sysTableUnlock();
    return taken ? kRalError : kRalOk;
}

int ralRecMutexSemaphoreSignal(RalHandleRequest* request) {
    const std::uint64_t key = key_of(request);
    sysTableLock();
    const int slot = find_slot(key);
    if (slot >= 0) {
        if (table.recursion[slot] > 0) table.recursion[slot] -= 1;
        if (table.recursion[slot] == 0) {
            table.owned[slot] = false;
            sysSemPost(table.object[slot], 1);  // stays 1 when nobody held it
        }
    }
    sysTableUnlock();
    const int rc = slot >= 0 ? kRalOk : kRalError;
    ralTrace("ralRecMutexSemaphoreSignal", key, rc);
    return rc;
}

int ralRecMutexSemaphoreDelete(RalHandleRequest* request) {
    return handle_delete(request, "ralRecMutexSemaphoreDelete");
}

// --- Events

int ralEventCreate(RalEventCreateRequest* request) {
    if (request == nullptr) return kRalError;
    return create_keyed("ralEventCreate", request->key, sysEventCreate(request->initial != 0),
                        kKindEvent);
}

int ralEventWait(RalHandleRequest* request) {
    return handle_wait(request, "ralEventWait", kRalOk, kRalError);
}

int ralEventSignal(RalHandleRequest* request) {
    return event_change(request, EventChange::kSet, "ralEventSignal");
}

int ralEventUnSignal(RalHandleRequest* request) {
    return event_change(request, EventChange::kReset, "ralEventUnSignal");
}

int ralEventPulse(RalHandleRequest* request) {
    return event_change(request, EventChange::kPulse, "ralEventPulse");
}

int ralEventDelete(RalHandleRequest* request) { return handle_delete(request, "ralEventDelete"); }

// --- Diagnostics

RalSlotView ralHandleSlotView(int index) {
    RalSlotView view{};
    if (index < 0 || index >= kRalSlots) return view;
    sysTableLock();
    view.key = table.key[index];
    view.object = table.object[index];
    view.has_object = view.object != nullptr;
    view.kind = table.kind[index];
    view.owned = table.owned[index];
    view.recursion = table.recursion[index];
    view.waiters = table.waiters[index];
    view.pending_delete = table.pending_delete[index];
    if (view.object != nullptr) {
        pthread_mutex_lock(&view.object->lock);
        view.count = view.object->count;
        pthread_mutex_unlock(&view.object->lock);
    }
    sysTableUnlock();
    return view;
}

int ralHandleFindSlot(std::uint64_t key) {
    sysTableLock();
    const int slot = find_slot(key);
    sysTableUnlock();
    return slot;
}

RalTableCensus ralHandleCensus() {
    RalTableCensus census{};
    sysTableLock();
    for (int i = 0; i < kRalSlots; ++i) {
        if (table.object[i] != nullptr) census.live += 1;
        if (table.pending_delete[i]) census.pending += 1;
        census.waiters += table.waiters[i];
    }
    sysTableUnlock();
    return census;
}

}  // namespace lorvana
