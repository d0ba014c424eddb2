// The ral layer: the engine's portable runtime interface.
//
// Objects above it (Mutex, QRNEvent, QRNThread) hold no operating-system
// objects: they name a semaphore, recursive mutex or event by a 64-bit key,
// and this layer keeps the sys objects in one process-wide handle table
// under those keys. The table grows in pages of kRalPageSlots slots that
// never move, up to kRalMaxPages pages; a key is found in constant time. It also starts threads, sleeps, prints
// the internal-error log, traces its own operations (RAL_TRACE), hands out
// arena memory and compares strings in the C locale.
//
// Results: every operation answers kRalOk (0) or kRalError (10041). For the
// semaphore and mutex Tests the meaning flips: 10041 = taken, 0 = not taken.
//
// Threads and locks: every operation may be called from any thread. The
// handle-table lock (sysTableLock) is held only for table access and around
// posts and event changes, which never block; it is never held while a
// thread waits, and no other lock of this layer is taken inside it except
// an object's own lock (table lock first) and the arena lock (innermost).
//
// What this layer needs from outside: the arena (platform/region/region.h)
// and thread_runtime_release (platform/threads/thread_runtime.h), through
// the sys layer.
#pragma once

#include <cstdint>

#include "platform/sys/sys.h"

namespace lorvana {

inline constexpr int kRalOk = 0;
inline constexpr int kRalError = 10041;  // also "taken" for the Tests
inline constexpr int kRalPageSlots = 1024;
// Far beyond any real use (a long utterance keeps a few thousand objects
// alive); past it a create refuses, so the object's maker learns that its
// lock or event was not made.
inline constexpr int kRalMaxPages = 1024;
inline constexpr std::int32_t kRalDefaultStack = 65536;  // bytes

// The internal-error log level of the platform classes: fixed at 9, so
// their internal errors (logged when the level is above 3) always show.
inline constexpr int kRalLogLevel = 9;

// --- Request records. Owned by the caller (usually a local). The two
// reserved words at the front are never read.

// Semaphores, mutexes, and every event operation except the create.
struct RalHandleRequest {
    void* reserved[2];
    std::uint64_t key;     // written by ralSemaphoreCreate on success
    std::uint64_t second;  // ralSemaphoreCreate: low 32 bits = initial state
                           // (nonzero: available); read by nothing else
};

struct RalEventCreateRequest {
    void* reserved[2];
    std::uint64_t initial;  // nonzero: created set
    std::uint64_t key;
};

using RalThreadFn = int (*)(void* argument);

struct RalThreadRequest {
    void* reserved[2];
    SysThread* handle;         // written by ralThreadStart
    RalThreadFn entry;
    void* argument;
    std::int32_t start_value;  // not read
    std::int32_t stack_size;   // bytes; 0 or less: kRalDefaultStack
    char name[8];              // up to 7 characters, from ralThreadSetName
};

struct RalThreadValueRequest {
    void* reserved[2];
    std::uint64_t thread_key;
    std::int32_t value;
};

struct RalSleepRequest {
    std::int32_t reserved[3];
    std::int32_t ms;  // negative counts as 0
    std::int32_t unused;
};

// --- Semaphores (kind 1). Any thread; table lock inside.

// Makes a semaphore (count 1 when the initial state is nonzero, else 0;
// maximum 0 = none), draws the next key (the first is 2) and writes it into
// the request on success. Traces as "ralSemaphoreCreate".
int ralSemaphoreCreate(RalHandleRequest* request, std::int32_t maximum);
int ralBinarySemaphoreCreate(RalHandleRequest* request);    // maximum 1
int ralCountingSemaphoreCreate(RalHandleRequest* request);  // maximum 2147483647
// Waits without limit and takes one count: kRalError = taken, 0 = not
// (key unknown). Blocks with no lock held.
int ralBinarySemaphoreTest(RalHandleRequest* request);
int ralCountingSemaphoreTest(RalHandleRequest* request);
// Posts one count; a post refused by the maximum still answers 0.
int ralBinarySemaphoreSignal(RalHandleRequest* request);
int ralCountingSemaphoreSignal(RalHandleRequest* request);
int ralBinarySemaphoreDelete(RalHandleRequest* request);
int ralCountingSemaphoreDelete(RalHandleRequest* request);

// --- Recursive mutexes (kind 1: count 1, maximum 1), keyed by the caller.
int ralRecMutexSemaphoreCreate(RalHandleRequest* request);
// Locks; the owning thread re-enters at once (recursion + 1). kRalError =
// taken, 0 = not. Blocks with no lock held.
int ralRecMutexSemaphoreTest(RalHandleRequest* request);
// Releases one level; at 0 the mutex is free. Any thread may release.
int ralRecMutexSemaphoreSignal(RalHandleRequest* request);
int ralRecMutexSemaphoreDelete(RalHandleRequest* request);

// --- Manual-reset events (kind 2), keyed by the caller.
int ralEventCreate(RalEventCreateRequest* request);
// Waits without limit until set (the event stays set): 0 = signalled,
// kRalError = key unknown. Blocks with no lock held.
int ralEventWait(RalHandleRequest* request);
int ralEventSignal(RalHandleRequest* request);    // set, wakes all
int ralEventUnSignal(RalHandleRequest* request);  // reset
int ralEventPulse(RalHandleRequest* request);     // set, wake all, reset
int ralEventDelete(RalHandleRequest* request);

// Deletion: the key disappears at once. When threads still wait on the
// object, it stays alive until the last of them leaves; only a post or set
// made before the delete can release them. Creating again under a key whose
// object has waiters retires the old object the same way.

// --- Threads, sleep, log, memory. None of these traces.

// Starts a detached thread running entry(argument) with the request's stack
// size (0 or less: 65536; never below kSysMinimumStack) and writes the
// handle. kRalError for a null request or entry, or when the start fails.
int ralThreadStart(RalThreadRequest* request);
// The started thread's first function: frees its start record and answers
// entry(argument). Internal.
int ralThreadEntry(void* start_record);
// Copies at most 7 characters of name into the 8-byte field, terminated.
int ralThreadSetName(void* unused, char* field, const char* name);
int ralThreadSleep(const RalSleepRequest* request);
int ralThreadDone(RalThreadRequest* request);               // does nothing
int ralThreadGetValue(RalThreadValueRequest* request);      // value = 0
int ralThreadSetValue(const RalThreadValueRequest* request);  // does nothing

// "log[<level>]: " + the formatted message + "\n" on stderr, then flush;
// a null format prints nothing. Any thread; the stream is locked for the
// whole entry so entries of different threads do not interleave.
void ralLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The internal-error log of the platform classes (Mutex, QRNEvent,
// EventSemaphore, QRNThread): ralLog at level 8 when kRalLogLevel is above
// 3, which it always is. Any thread.
void ralLogInternalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// region_malloc of n bytes (0 taken as 1), tagged with the caller of
// ralMemAlloc. Null when the arena refuses. Takes the arena lock.
void* ralMemAlloc(std::uint32_t n);
void ralMemFree(void* p);

// Case-insensitive compares in the C locale (ASCII folding only, whatever
// the process locale): -1, 0 or 1. A null string equals only a null string
// and is otherwise "greater" (answers 1 in either order).
// ralStrNICmp: at most n characters when n > 0, the whole strings otherwise.
int ralStrNICmp(int n, const char* a, const char* b);
// At most n characters; n <= 0 answers 0.
int ralStrICmp(void* unused, const char* a, const char* b, int n);

// 16-bit strings, ended by a 0 unit (nothing in the running system calls
// these). ralWideStrLen: the units before the terminator; 0 for null.
std::uint32_t ralWideStrLen(const char16_t* s);
// The first occurrence of pattern in s; s itself for an empty pattern;
// null when absent or when either is null.
const char16_t* ralWideStrStr(const char16_t* s, const char16_t* pattern);

// --- Trace line of the ral and eal layers, printed only when RAL_TRACE was
// set at start-up:
//   "ral: %6lu %-28s key=%08lx rc=%d thread=%lx\n"
// (sysTimeMs, operation name, key, result or -1 before a wait, sysThreadId).
void ralTrace(const char* name, std::uint64_t key, int rc);

// --- Diagnostics (tests and reports; nothing in the running system calls
// them). Each takes the table lock briefly.
struct RalSlotView {
    std::uint64_t key;      // 0: free, or its object is being deleted
    bool has_object;
    std::int32_t kind;      // 1 semaphore or recursive mutex, 2 event
    bool owned;             // a thread holds the recursive mutex
    std::int32_t recursion;
    std::int32_t waiters;   // threads inside a wait on the object
    bool pending_delete;
    std::int32_t count;     // the object's count (0 without an object)
    SysSync* object;
};
RalSlotView ralHandleSlotView(int index);
// Index of the slot that a request with this key finds, or -1.
int ralHandleFindSlot(std::uint64_t key);

struct RalTableCensus {
    int slots;    // slots made so far (whole pages)
    int live;     // slots with an object
    int pending;  // of those, deleted but still waited on
    int waiters;  // threads inside a wait, over all slots
};
RalTableCensus ralHandleCensus();

// Lowers (or restores) the bound on the table's pages, never below the
// pages already made; answers the previous bound. For tests that need a
// full table without making a million objects.
int ralHandleSetPageLimit(int pages);

}  // namespace lorvana
