// The operating-system layer: counting semaphores with a maximum,
// manual-reset events, detached threads, a millisecond clock, a thread
// number and a sleep, wrapped around POSIX. Only the ral layer calls it
// (the module front end calls the empty sysInit/sysFini hooks).
//
// Records live in the engine arena (region_malloc), so every create call
// takes the arena lock briefly. Nothing here prints; failures show only in
// the results.
#pragma once

#include <pthread.h>

#include <cstdint>

namespace lorvana {

// The common body of a semaphore and of an event. `lock` guards `count`
// and is the mutex that waiters give up while they sleep on `condition`
// (bound to the monotonic clock).
struct SysSync {
    pthread_mutex_t lock;
    pthread_cond_t condition;
    std::int32_t count;    // semaphore: available counts; event: 1 set, 0 reset
    std::int32_t maximum;  // semaphore: largest count allowed, 0 = no maximum
};

// A started thread. The thread frees its handle itself as its last act, so
// the handle is valid only while the thread runs; callers keep it only as a
// number.
struct SysThread {
    pthread_t id;  // written by the thread itself when it starts
};

// The function a started thread runs; its result is not used.
using SysThreadEntry = int (*)(void* argument);

inline constexpr int kSysMinimumStack = 16384;  // bytes

// --- Sync objects. Any thread. Each call takes only the object's own lock
// (never the handle-table lock). Waits hold no other lock of this layer.

// Initialises lock, condition and count of `sync` in place.
// 0, or -1 when the mutex or the condition cannot be made (nothing is left
// initialised then).
int sysSyncInit(SysSync* sync, std::int32_t initial);

// Waits until the count is positive; takes one count when `consume`.
// limit_ms < 0: no limit. 0 when the count became positive, 1 when the
// limit passed first (nothing taken).
int sysSyncWait(SysSync* sync, std::int32_t limit_ms, bool consume);

// Semaphore: an arena record with `initial` counts; a negative maximum
// counts as 0 (no maximum). Null when the arena or the system refuses.
SysSync* sysSemCreate(std::int32_t initial, std::int32_t maximum);
// Destroys and frees; null is ignored. No thread may be waiting on it.
void sysSemDelete(SysSync* sem);
// sysSyncWait with consume: 0, 1, or 2 for a null semaphore.
int sysSemWait(SysSync* sem, std::int32_t limit_ms);
// Takes one count when one is there, without waiting: true when taken.
bool sysSemTryWait(SysSync* sem);
// Adds n counts and wakes waiters (one for n = 1, all otherwise).
// 0, or 2 for a null semaphore or when the sum would pass the maximum (or
// the 32-bit range); then nothing changes.
int sysSemPost(SysSync* sem, std::int32_t n);

// Manual-reset event: once set, every present and later waiter is
// released until it is reset. Null when the arena or the system refuses.
SysSync* sysEventCreate(int initially_set);
void sysEventDelete(SysSync* event);  // as sysSemDelete
// sysSyncWait without consume (the event stays set): 0, 1, or 2 for null.
int sysEventWait(SysSync* event, std::int32_t limit_ms);
void sysEventSet(SysSync* event);    // null ignored; wakes all waiters
// The same, but the waiters are woken once the object's lock is given back,
// so that a woken waiter does not find it still held by the waker. The
// caller keeps the event alive until this returns (the ral layer holds its
// slot as a waiter would). Null ignored.
void sysEventSetThenWake(SysSync* event);
void sysEventReset(SysSync* event);  // null ignored
// Set, wake all, reset, all under the object's lock: woken waiters find the
// event reset and wait on. Null ignored.
void sysEventPulse(SysSync* event);

// --- Threads. Any thread.

// Starts a detached thread running entry(argument) with a stack of
// stack_bytes, but at least kSysMinimumStack. After the entry returns the
// thread gives back its thread runtime (thread_runtime_release) and its
// handle. Null for a null entry or when the arena or the system refuses.
SysThread* sysThreadCreate(SysThreadEntry entry, void* argument, std::int32_t stack_bytes);

// The new thread's first function (a pthread start routine); its argument
// is the start record made by sysThreadCreate. Internal.
void* sysThreadTrampoline(void* start_record);

// Threads started by sysThreadCreate that have not yet ended (counted
// until the very end of their clean-up, after their runtime and handle
// went back to the arena). For tests and reports; any thread, no lock.
int sysThreadsRunning();

// The calling thread's number: its pthread identity folded bytewise
// (h = h * 31 + byte), never 0. Used for trace lines, not for ownership.
std::uint32_t sysThreadId();

// Per-thread values are not kept by this layer; these three stand in for
// them (nothing in the running system calls them).
void sysThreadDone();  // does nothing
// Stores 0 into *value when given; answers 0.
int sysThreadGetValue(std::uint64_t key, std::int32_t* value);
int sysThreadSetValue(std::uint64_t key, std::int32_t value);  // answers 0

// --- Time. Any thread, no lock.

// Milliseconds of the monotonic clock, unsigned 32-bit (wraps after about
// 49.7 days).
std::uint32_t sysTimeMs();
// One sleep; negative counts as 0; an interrupted sleep is not resumed.
void sysSleepMs(std::int32_t ms);

// --- The handle-table lock: one process-wide default mutex, statically
// initialised. Only the ral layer takes it, around its table access and
// around posts and event changes; never while waiting. It is never taken
// while an object's own lock is held, so the order is table lock first.
void sysTableLock();
void sysTableUnlock();

// --- Empty hooks for the module front end's start and end.
void sysInit();
void sysFini();

// --- The trace flag: set before main when RAL_TRACE exists in the
// environment (any value, also empty); never changes afterwards, so it is
// read without a lock.
bool sysTraceEnabled();
// The start-up constructor that sets the flag. Internal.
void ralTraceInit();

}  // namespace lorvana
