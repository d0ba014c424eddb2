/*
 * Opens a separate device thread for each successful create and keeps its entry in a growable
 * array until its count falls to 0. create builds the entry, has the installed operations make and
 * open the thread, and only then appends it; install must therefore come first, or create answers
 * kCacheNoDevice. release finds an entry by its recorded position, and remove fills the gap with
 * the last entry, so array order can change. Both hold the cache lock throughout, which keeps
 * positions and count in step.
 */
#include "platform/messages/shared_object_cache.h"

#include <cstring>
#include <limits>

#include "platform/file_location.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// SharedObjectEntry::init without the device thread: count 0, the request
// copied with the entry's own copy of the name. False when the name could
// not be copied.
bool entry_init(SharedObjectEntry* entry, std::uint32_t position, const DeviceRequest& request) {
    // The entry is raw arena memory with no constructor run, so the thread pointer must be set
    // before anything can fail: entry_discard reads it even when the name copy fails.
    entry->reference_count = 0;
    entry->thread = nullptr;
    entry->position = position;
    entry->request = request;
    // Replaces the caller's pointer that the struct copy brought along; entry_clear frees this
    // name, so it must be the entry's own.
    entry->request.name = region_strdup_or_null(request.name);
    return entry->request.name != nullptr;
}

// SharedObjectEntry::clear: the name copy goes, the device thread is
// deleted.
void entry_clear(SharedObjectEntry* entry) {
    ralMemFree(const_cast<char*>(entry->request.name));
    entry->request.name = nullptr;
    if (entry->thread != nullptr) {
        entry->thread->destroy(1);
        entry->thread = nullptr;
    }
}

void entry_discard(SharedObjectEntry* entry) {
    entry_clear(entry);
    ralMemFree(entry);
}

// SharedObjectEntry::destroy.
void entry_destroy(const DeviceThreadOps* ops, SharedObjectEntry* entry) {
    if (entry->thread != nullptr) {
        ops->stop(entry->thread);
        entry->thread->destroy(1);
        // Cleared so that entry_clear, reached through entry_discard, does not delete the thread a
        // second time.
        entry->thread = nullptr;
    }
    entry_discard(entry);
}

void copy_words(const DeviceRequest& from, DeviceRequest* to) {
    // The name is left out on purpose: the entry's copy is freed with the entry and must not reach
    // the caller.
    std::memcpy(to->lead, from.lead, sizeof to->lead);
    std::memcpy(to->trail, from.trail, sizeof to->trail);
}

// The seven words of a request, in the order the device fills them.
void request_words(DeviceRequest& r, std::int32_t* (&words)[7]) {
    // These point into the request itself, so what the device writes on open lands in the entry.
    std::int32_t* const all[7] = {&r.lead[0], &r.lead[1], &r.lead[2], &r.trail[0],
                                  &r.trail[1], &r.trail[2], &r.trail[3]};
    for (int i = 0; i < 7; ++i) words[i] = all[i];
}

}  // namespace

std::int32_t SharedObjectEntry::addRef() { return ++reference_count; }

std::int32_t SharedObjectEntry::release(const DeviceThreadOps& ops) {
    const std::int32_t count = --reference_count;
    if (count == 0) entry_destroy(&ops, this);
    // The entry is freed by now if the count reached 0; only the local may be read.
    return count;
}

bool SharedObjectEntry::open(const DeviceThreadOps& ops) {
    if (thread == nullptr) return false;
    std::int32_t* words[7];
    request_words(request, words);
    return ops.open(thread, request.name, words) == 1;
}

SharedObjectCache::~SharedObjectCache() {
    count_ = 0;
    ralMemFree(entries_);
    entries_ = nullptr;
    capacity_ = 0;
}

void SharedObjectCache::install(const DeviceThreadOps* ops, void* timer) {
    if (!lock_.wait()) return;
    ops_ = ops;
    timer_ = timer;
    lock_.release();
}

void SharedObjectCache::normaliseRequest(DeviceRequest* request) {
    if (request->name == nullptr || request->name[0] == '\0') request->name = "0";
}

int SharedObjectCache::create(DeviceRequest* request, SharedObjectEntry** out) {
    if (!lock_.wait()) return kCacheNoMemory;  // a cache that was not made
    if (out == nullptr) {
        lock_.release();
        return kCacheNoOut;
    }
    *out = nullptr;
    if (request != nullptr) normaliseRequest(request);
    const DeviceRequest& asked = request != nullptr ? *request : kDefaultDeviceRequest;

    auto* entry = static_cast<SharedObjectEntry*>(ralMemAlloc(sizeof(SharedObjectEntry)));
    // count_ serves as the position in advance. It stays right because the lock is held until the
    // entry is appended at that same index.
    if (entry == nullptr || !entry_init(entry, count_, asked)) {
        if (entry != nullptr) entry_discard(entry);
        lock_.release();
        return kCacheNoMemory;
    }
    entry->thread = ops_ == nullptr ? nullptr : ops_->make(timer_);
    if (entry->thread == nullptr) {
        entry_discard(entry);
        lock_.release();
        return kCacheNoDevice;
    }
    DeviceRequest& mine = entry->request;
    std::int32_t* const words[7] = {&mine.lead[0],  &mine.lead[1],  &mine.lead[2], &mine.trail[0],
                                    &mine.trail[1], &mine.trail[2], &mine.trail[3]};
    if (ops_->open(entry->thread, mine.name, words) != 1) {
        entry_discard(entry);
        lock_.release();
        return kCacheNoDevice;
    }
    if (grow(count_ + 1) == 0) {
        entry_discard(entry);
        lock_.release();
        return kCacheNoMemory;
    }
    entries_[count_++] = entry;
    entry->reference_count = 1;
    if (request != nullptr) copy_words(mine, request);
    *out = entry;
    lock_.release();
    return kCacheOk;
}

void SharedObjectCache::release(SharedObjectEntry* entry) {
    if (!lock_.wait()) return;
    // Only an entry of this cache, found at the position it records: a
    // stale or foreign entry must not make the cache free another one.
    if (entry != nullptr && entry->position < count_ && entries_[entry->position] == entry) {
        if (--entry->reference_count == 0) remove(entry);
    }
    lock_.release();
}

void SharedObjectCache::remove(SharedObjectEntry* entry) {
    // Read first, because entry_destroy frees the entry.
    const std::uint32_t position = entry->position;
    entry_destroy(ops_, entry);
    entries_[position] = nullptr;
    const std::uint32_t last = count_ - 1;
    // With four entries and position 1 removed, entry 3 moves to slot 1, records position 1, slot
    // 3 becomes null and the count 3. Without the new position, release would no longer find the
    // moved entry.
    if (position != last) {
        entries_[position] = entries_[last];
        entries_[position]->position = position;
        entries_[last] = nullptr;
    }
    count_ = last;
}

int SharedObjectCache::grow(std::uint32_t needed) {
    if (capacity_ >= needed) return 1;
    // The array's bytes are counted in 32 bits: twice the need must fit.
    const std::uint64_t capacity = std::uint64_t{needed} * 2;
    // Worked out in 64 bits so that the limit check sees the true size. Growing one entry at a
    // time gives capacities 2, 6 and 14, reached at the first, third and seventh entry.
    const std::uint64_t bytes = capacity * sizeof(SharedObjectEntry*);
    if (bytes > std::numeric_limits<std::uint32_t>::max()) return 0;
    auto* bigger = static_cast<SharedObjectEntry**>(ralMemAlloc(static_cast<std::uint32_t>(bytes)));
    if (bigger == nullptr) return 0;
    // Before the first growth entries_ is null, and memcpy must not be given a null source.
    if (count_ > 0) std::memcpy(bigger, entries_, count_ * sizeof(SharedObjectEntry*));
    ralMemFree(entries_);
    entries_ = bigger;
    capacity_ = static_cast<std::uint32_t>(capacity);
    return 1;
}

std::uint32_t SharedObjectCache::count() {
    if (!lock_.wait()) return 0;
    const std::uint32_t n = count_;
    lock_.release();
    return n;
}

std::uint32_t SharedObjectCache::capacity() {
    if (!lock_.wait()) return 0;
    const std::uint32_t n = capacity_;
    lock_.release();
    return n;
}

SharedObjectEntry* SharedObjectCache::entryAt(std::uint32_t i) {
    if (!lock_.wait()) return nullptr;
    // No reference is added for the caller, so the pointer holds only while someone else's
    // reference keeps the entry alive; the index may also name another entry after a removal.
    SharedObjectEntry* const entry = i < count_ ? entries_[i] : nullptr;
    lock_.release();
    return entry;
}

}  // namespace lorvana
