// The ral handle table and the semaphore, recursive-mutex and event
// families built on it.
//
// The table grows in pages of kRalPageSlots slots, up to kRalMaxPages
// pages. A page is never moved or given back, so a slot index found under
// the table lock names the same slot for the rest of the process: a waiter
// keeps its slot index across its wait. A slot stays allocated while any
// thread waits on its object, even after the key is gone (delete or
// re-registration), so that index and object stay valid from the moment
// the waiter counted itself in until it leaves.
//
// The table used to be one fixed block of 1024 slots that refused the
// 1025th live object; every Mutex, event and message lock takes a slot, and
// a long utterance keeps thousands of messages alive, so a fixed table made
// locks fail and their users run unlocked. Growing keeps them locked; the
// bound only stops a runaway, and past it the creator is told.
//
// Keys are found through an open-addressing index (linear probing, kept at
// most half full) that maps each live key to its slot, so a lookup costs
// the same however many objects are alive. Free slots form a stack.
#include <pthread.h>

#include <cstdint>
#include <cstdlib>

#include "platform/ral/ral.h"
#include "platform/ral/ral_timed_wait.h"
#include "platform/sys/sys.h"

namespace lorvana {
namespace {

enum : std::int32_t { kKindNone = 0, kKindSemaphore = 1, kKindEvent = 2 };

struct Slot {
    std::uint64_t key;  // 0: free, or its object is being deleted
    SysSync* object;    // none when the slot is free
    std::int32_t kind;
    // Owner of a recursive mutex, by full thread identity (a 32-bit hash
    // could confuse two threads); meaningful only while `owned`.
    pthread_t owner;
    bool owned;
    std::int32_t recursion;
    std::int32_t waiters;
    bool pending_delete;
    std::int32_t next_free;  // free-stack link, -1 at the bottom
};

struct Page {
    Slot slots[kRalPageSlots];
};

constexpr std::uint32_t kIndexEmpty = 0;  // index entries hold slot + 1
constexpr std::uint32_t kFirstIndexSize = 2 * kRalPageSlots;

// The one handle table of the process: the keys name objects that any
// thread may reach. Every field is guarded by the handle-table lock.
// Pages and the index come from the ordinary heap, not the arena: they are
// the table's own and live until the process exits.
struct HandleTable {
    Page* pages[kRalMaxPages];
    int page_count;
    int page_limit;          // kRalMaxPages, lowered only by tests
    std::int32_t free_top;   // top of the free-slot stack, -1 when empty
    std::uint32_t* index;    // index_size entries, power of two; null until first use
    std::uint32_t index_size;
    std::uint32_t index_used;  // live keys in the index
    std::uint64_t key_counter;  // last key drawn by ralSemaphoreCreate
};

HandleTable table{.pages = {}, .page_count = 0, .page_limit = kRalMaxPages, .free_top = -1,
                  .index = nullptr, .index_size = 0, .index_used = 0, .key_counter = 1};

Slot& slot_at(int slot) { return table.pages[slot / kRalPageSlots]->slots[slot % kRalPageSlots]; }

int slots_made() { return table.page_count * kRalPageSlots; }

// --- The key index. Under the table lock.

std::uint32_t home_of(std::uint64_t key, std::uint32_t size) {
    // Keys are mostly aligned addresses: mix every bit into the low ones.
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdull;
    key ^= key >> 33;
    return static_cast<std::uint32_t>(key) & (size - 1);
}

void index_put(std::uint32_t* index, std::uint32_t size, std::uint64_t key, int slot) {
    std::uint32_t i = home_of(key, size);
    while (index[i] != kIndexEmpty) i = (i + 1) & (size - 1);
    index[i] = static_cast<std::uint32_t>(slot) + 1;
}

// Position of the key in the index, or -1.
std::int64_t index_position(std::uint64_t key) {
    if (table.index == nullptr) return -1;
    const std::uint32_t mask = table.index_size - 1;
    for (std::uint32_t i = home_of(key, table.index_size);; i = (i + 1) & mask) {
        const std::uint32_t entry = table.index[i];
        if (entry == kIndexEmpty) return -1;
        if (slot_at(static_cast<int>(entry - 1)).key == key) return i;
    }
}

// Room for one more key; false when the memory for a larger index cannot
// be had.
bool index_reserve() {
    if (table.index != nullptr && 2 * (table.index_used + 1) <= table.index_size) return true;
    const std::uint32_t size = table.index == nullptr ? kFirstIndexSize : table.index_size * 2;
    auto* const bigger = static_cast<std::uint32_t*>(std::calloc(size, sizeof(std::uint32_t)));
    if (bigger == nullptr) return false;
    for (std::uint32_t i = 0; i < table.index_size; ++i) {
        const std::uint32_t entry = table.index[i];
        if (entry != kIndexEmpty) {
            index_put(bigger, size, slot_at(static_cast<int>(entry - 1)).key, static_cast<int>(entry - 1));
        }
    }
    std::free(table.index);
    table.index = bigger;
    table.index_size = size;
    return true;
}

// After index_reserve.
void index_insert(std::uint64_t key, int slot) {
    index_put(table.index, table.index_size, key, slot);
    table.index_used += 1;
}

// Removes the key, shifting later entries of its probe run back so that
// no lookup stops early at the hole.
void index_remove(std::uint64_t key) {
    const std::int64_t found = index_position(key);
    if (found < 0) return;
    const std::uint32_t mask = table.index_size - 1;
    std::uint32_t hole = static_cast<std::uint32_t>(found);
    for (std::uint32_t j = (hole + 1) & mask; table.index[j] != kIndexEmpty; j = (j + 1) & mask) {
        const std::uint32_t home = home_of(slot_at(static_cast<int>(table.index[j] - 1)).key, table.index_size);
        // The entry at j may fill the hole unless its home lies in (hole, j].
        if (((j - home) & mask) >= ((j - hole) & mask)) {
            table.index[hole] = table.index[j];
            hole = j;
        }
    }
    table.index[hole] = kIndexEmpty;
    table.index_used -= 1;
}

// --- Slots. Under the table lock.

void push_free(int slot) {
    slot_at(slot).next_free = table.free_top;
    table.free_top = slot;
}

// A new page, its slots on the free stack (lowest index on top). False at
// the bound or when its memory cannot be had.
bool add_page() {
    if (table.page_count >= table.page_limit) return false;
    auto* const page = static_cast<Page*>(std::calloc(1, sizeof(Page)));
    if (page == nullptr) return false;
    table.pages[table.page_count] = page;
    table.page_count += 1;
    const int first = slots_made() - kRalPageSlots;
    for (int s = slots_made() - 1; s >= first; --s) push_free(s);
    return true;
}

// A free slot taken off the stack, or -1.
int take_free() {
    if (table.free_top < 0 && !add_page()) return -1;
    const int slot = table.free_top;
    table.free_top = slot_at(slot).next_free;
    return slot;
}

void destroy_object(std::int32_t kind, SysSync* object) {
    if (kind == kKindEvent) {
        sysEventDelete(object);
    } else {
        sysSemDelete(object);
    }
}

// The slot's object is gone: the slot is free again.
void clear_slot(int slot) {
    Slot& s = slot_at(slot);
    s.object = nullptr;
    s.kind = kKindNone;
    s.owned = false;
    s.recursion = 0;
    s.pending_delete = false;
    push_free(slot);
}

int find_slot(std::uint64_t key) {
    if (key == 0) return -1;
    const std::int64_t at = index_position(key);
    if (at < 0) return -1;
    const int slot = static_cast<int>(table.index[at] - 1);
    return slot_at(slot).object != nullptr ? slot : -1;
}

// The slot's key is gone; its object goes now, or with the last waiter.
void retire_slot(int slot) {
    Slot& s = slot_at(slot);
    index_remove(s.key);
    s.key = 0;
    if (s.waiters > 0) {
        s.pending_delete = true;
        return;
    }
    destroy_object(s.kind, s.object);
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
    if (slot >= 0 && slot_at(slot).waiters == 0) {
        Slot& s = slot_at(slot);
        destroy_object(s.kind, s.object);
    } else {
        // A new slot and an index entry for it; refused as a whole when
        // either cannot be had, before the old object is touched.
        const int fresh = take_free();
        if (fresh < 0 || !index_reserve()) {
            if (fresh >= 0) push_free(fresh);
            destroy_object(kind, object);
            return kRalError;
        }
        if (slot >= 0) retire_slot(slot);  // the old object stays with its waiters
        slot = fresh;
        slot_at(slot).key = key;
        index_insert(key, slot);
    }
    Slot& s = slot_at(slot);
    s.object = object;
    s.kind = kind;
    s.owned = false;
    s.recursion = 0;
    s.waiters = 0;
    s.pending_delete = false;
    return kRalOk;
}
// ralHandleLeave, under the table lock: a wait on the slot's object ended.
void handle_leave(int slot) {
    if (slot_at(slot).waiters > 0) slot_at(slot).waiters -= 1;
    if (slot_at(slot).waiters == 0 && slot_at(slot).pending_delete) {
        destroy_object(slot_at(slot).kind, slot_at(slot).object);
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
    slot_at(slot).waiters += 1;
    SysSync* const object = slot_at(slot).object;
    const std::int32_t kind = slot_at(slot).kind;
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
    if (slot >= 0) sysSemPost(slot_at(slot).object, 1);  // a refusal at the maximum is fine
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
    if (slot >= 0 && change == EventChange::kSet) {
        // The wake is a system call, and the thread it wakes comes straight
        // back for the table lock to leave its wait: it is made with the
        // table unlocked, the slot held as a waiter holds it so that a
        // delete meanwhile leaves the object alive until it is done.
        slot_at(slot).waiters += 1;
        SysSync* const event = slot_at(slot).object;
        sysTableUnlock();
        sysEventSetThenWake(event);
        sysTableLock();
        handle_leave(slot);
        sysTableUnlock();
        ralTrace(name, key, kRalOk);
        return kRalOk;
    }
    if (slot >= 0) {
        SysSync* const event = slot_at(slot).object;
        if (change == EventChange::kPulse) {
            sysEventPulse(event);
        } else {
            sysEventReset(event);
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

namespace {

// Under the table lock: the slot's mutex is now held once, by this thread.
void record_owner(int slot, pthread_t self) {
    slot_at(slot).recursion = 1;
    slot_at(slot).owner = self;
    slot_at(slot).owned = true;
}

}  // namespace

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
    if (slot_at(slot).recursion > 0 && slot_at(slot).owned && pthread_equal(slot_at(slot).owner, self)) {
        slot_at(slot).recursion += 1;
        sysTableUnlock();
        ralTrace(kName, key, kRalError);
        return kRalError;
    }
    SysSync* const mutex = slot_at(slot).object;
    // A free mutex is taken at once, without the round of waiting: nobody
    // can delete or take it while the table lock is held, so this ends as
    // the wait would, with one lock round instead of two.
    if (sysSemTryWait(mutex)) {
        record_owner(slot, self);
        sysTableUnlock();
        ralTrace(kName, key, -1);
        return kRalError;
    }
    slot_at(slot).waiters += 1;
    sysTableUnlock();

    ralTrace(kName, key, -1);
    const bool taken = sysSemWait(mutex, -1) == 0;

    sysTableLock();
    if (taken) record_owner(slot, self);
    handle_leave(slot);
    sysTableUnlock();
    return taken ? kRalError : kRalOk;
}

int ralRecMutexSemaphoreSignal(RalHandleRequest* request) {
    const std::uint64_t key = key_of(request);
    sysTableLock();
    const int slot = find_slot(key);
    if (slot >= 0) {
        if (slot_at(slot).recursion > 0) slot_at(slot).recursion -= 1;
        if (slot_at(slot).recursion == 0) {
            slot_at(slot).owned = false;
            sysSemPost(slot_at(slot).object, 1);  // stays 1 when nobody held it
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

int ralEventWaitAtMost(RalHandleRequest* request, std::int32_t limit_ms) {
    const std::uint64_t key = key_of(request);
    sysTableLock();
    const int slot = find_slot(key);
    if (slot < 0 || slot_at(slot).kind != kKindEvent) {
        sysTableUnlock();
        return kRalError;
    }
    slot_at(slot).waiters += 1;
    SysSync* const object = slot_at(slot).object;
    sysTableUnlock();

    const int waited = sysEventWait(object, limit_ms < 0 ? 0 : limit_ms);

    sysTableLock();
    handle_leave(slot);
    sysTableUnlock();
    return waited == 0 ? kRalOk : waited == 1 ? kRalTimedOut : kRalError;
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
    sysTableLock();
    if (index < 0 || index >= slots_made()) {
        sysTableUnlock();
        return view;
    }
    view.key = slot_at(index).key;
    view.object = slot_at(index).object;
    view.has_object = view.object != nullptr;
    view.kind = slot_at(index).kind;
    view.owned = slot_at(index).owned;
    view.recursion = slot_at(index).recursion;
    view.waiters = slot_at(index).waiters;
    view.pending_delete = slot_at(index).pending_delete;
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
    census.slots = slots_made();
    for (int i = 0; i < census.slots; ++i) {
        if (slot_at(i).object != nullptr) census.live += 1;
        if (slot_at(i).pending_delete) census.pending += 1;
        census.waiters += slot_at(i).waiters;
    }
    sysTableUnlock();
    return census;
}

int ralHandleSetPageLimit(int pages) {
    sysTableLock();
    const int previous = table.page_limit;
    if (pages > kRalMaxPages) pages = kRalMaxPages;
    table.page_limit = pages < table.page_count ? table.page_count : pages;
    sysTableUnlock();
    return previous;
}

}  // namespace lorvana
