/*
 * Keeps two collections per manager: a linked list of registered filter kinds and an array of
 * loaded filters, both keyed by language and index. Registering makes a throwaway probe to read
 * the kind's description, language and flags; loading finds the registration and has its factory
 * make the filter that the switch, run and query functions then use. A text passes through the
 * array in load order, each active filter of the language reading what the previous one stored.
 * The functions that read or change these collections hold the manager's recursive lock through a
 * scope guard, while a kind's detector and the probe's factory call run outside it.
 */
#include "filters/filter_manager.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "filters/filter_manager_mutex.h"
#include "platform/ral/ral.h"

namespace lorvana {
namespace {

// Holds the manager's lock for a scope. A lock that the ral layer refused
// leaves held() false, and the operation then answers as if it failed.
class ManagerLock {
public:
    // The null test comes before the wait, so a null manager gives an unheld guard instead of a
    // crash. Operations that check held() first therefore need no null test of their own.
    explicit ManagerLock(FilterManager* manager)
        : manager_(manager != nullptr && manager->lock.wait() ? manager : nullptr) {}
    ~ManagerLock() {
        if (manager_ != nullptr) manager_->lock.release();
    }
    // A copied guard would release the lock a second time for a single wait.
    ManagerLock(const ManagerLock&) = delete;
    ManagerLock& operator=(const ManagerLock&) = delete;
    bool held() const { return manager_ != nullptr; }

private:
    FilterManager* manager_;
};

// The caller holds the manager's lock, and the node may be used only while it is held, since
// filter_unregister frees nodes. The first match is the sole one, because filter_register refuses
// a second registration of the same pair.
FilterRegistration* find_registration(const FilterManager* manager, std::uint32_t language,
                                      std::uint32_t index) {
    for (FilterRegistration* r = manager->registry; r != nullptr; r = r->next) {
        if (r->language == language && r->index == index) return r;
    }
    return nullptr;
}

// Position of the record of `filter` in the loaded array, or count.
std::uint32_t find_loaded(const FilterManager* manager, const FilterInterface* filter) {
    std::uint32_t i = 0;
    while (i < manager->count && manager->loaded[i]->filter != filter) ++i;
    return i;
}

LoadedFilter* find_loaded_at(const FilterManager* manager, std::uint32_t language,
                             std::uint32_t index) {
    for (std::uint32_t i = 0; i < manager->count; ++i) {
        LoadedFilter* record = manager->loaded[i];
        if (record->language == language && record->index == index) return record;
    }
    return nullptr;
}

// A description copied into a name field: cut at the field's size, always
// NUL-terminated, the rest of the field NUL.
void copy_name(char* field, std::size_t size, const char* text) {
    // Clearing the whole field first supplies the terminator and leaves no old bytes behind. It
    // also means that text must not lie inside field.
    std::memset(field, 0, size);
    if (text == nullptr) return;
    // One byte is kept back for the NUL: in an 80-byte field a 100-character text is cut to 79
    // characters, and byte 79 stays 0.
    const std::size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
}

// Whether the filter with this record is picked by an index switch.
bool picked_by_index(const FilterManager* manager, const LoadedFilter* record,
                     std::uint32_t index, std::uint8_t global) {
    if (record->index != index) return false;
    // The owner is asked at each call, so a language switch takes effect without any update here.
    // With no owner, only the language 0 rule below can pick a record. A record of language 0 is
    // also picked here, whatever global says, if the current language is itself 0.
    if (manager->owner != nullptr && record->language == manager->owner->filterCurrentLanguage()) {
        return true;
    }
    return global != 0 && record->language == 0;
}

// Drops the record at position i, keeping the order of the others.
void remove_loaded(FilterManager* manager, std::uint32_t i) {
    // Frees the record but not its filter, so the caller must have released the filter already,
    // and i must be below count.
    ralMemFree(manager->loaded[i]);
    // Closes the gap by shifting: removing position 1 from A, B, C leaves A, C. Load order has to
    // survive because it is the order in which filter_run_all chains the filters.
    for (std::uint32_t k = i + 1; k < manager->count; ++k) manager->loaded[k - 1] = manager->loaded[k];
    --manager->count;
    // The last removal frees the array outright, since a realloc to size 0 has no dependable
    // result. The null pointer left behind lets the next load's realloc act as a first allocation.
    if (manager->count == 0) {
        std::free(manager->loaded);
        manager->loaded = nullptr;
        return;
    }
    // Shrinking cannot fail in a way that matters: on refusal the larger
    // block stays in use.
    void* smaller = std::realloc(manager->loaded, manager->count * sizeof(LoadedFilter*));
    if (smaller != nullptr) manager->loaded = static_cast<LoadedFilter**>(smaller);
}

}  // namespace

FilterManager* filter_manager_init(void* memory, FilterHost* owner) {
    if (memory == nullptr) return nullptr;
    FilterManager* manager = new (memory) FilterManager(owner);
    manager->host = host_services_create(owner);
    if (!manager->lock.made() || manager->host == nullptr) {
        host_services_destroy(manager->host);
        // The object was built by placement new in the caller's memory, so it is ended by an
        // explicit destructor call and the memory itself is left alone.
        manager->~FilterManager();
        return nullptr;
    }
    return manager;
}

void filter_manager_fini(FilterManager* manager) {
    if (manager == nullptr) return;
    Mutex& process_lock = filter_manager_mutex();
    const bool process_held = process_lock.wait();
    {
        // This inner scope ends before the manager is destroyed, because the guard's destructor
        // still has to release a lock that lives inside the manager.
        ManagerLock hold(manager);
        for (std::uint32_t i = 0; i < manager->count; ++i) {
            // The filter goes before its record, which holds the pointer to it, and before the
            // host services, which filters above version 6.6 were given through setHost.
            manager->loaded[i]->filter->release();
            ralMemFree(manager->loaded[i]);
        }
        std::free(manager->loaded);
        manager->loaded = nullptr;
        manager->count = 0;
        // Nothing can reach the registrations once the manager is gone.
        while (manager->registry != nullptr) {
            // The link is read before its node is freed.
            FilterRegistration* next = manager->registry->next;
            ralMemFree(manager->registry);
            manager->registry = next;
        }
        host_services_destroy(manager->host);
        manager->host = nullptr;
    }
    manager->~FilterManager();
    if (process_held) process_lock.release();
}

int filter_register(FilterManager* manager, FilterInfo* info, std::uint32_t index,
                    const FilterFactory* factory, std::uint8_t auto_flag) {
    // The checks run left to right, so factory is known to be non-null before it is dereferenced.
    if (manager == nullptr || info == nullptr || factory == nullptr || index >= kFilterIndexCount ||
        *factory == nullptr) {
        return kFilterBadArgument;
    }
    void* place = nullptr;
    if ((*factory)(kFilterFactoryMake, &place) == 0 || place == nullptr) return kFilterBadArgument;
    FilterInterface* probe = static_cast<FilterInterface*>(place);

    // info is filled before the lock is taken and before the duplicate check, so a caller answered
    // with kFilterAlreadyRegistered still learns the kind's language and name.
    info->language = probe->language();
    copy_name(info->name, sizeof info->name, probe->description());
    int answer = kFilterDone;
    {
        ManagerLock hold(manager);
        if (!hold.held()) {
            answer = kFilterBadArgument;
        } else if (find_registration(manager, info->language, index) != nullptr) {
            // The language in the key comes from the probe, not from the caller, so the same
            // factory registered twice under one index meets itself here.
            answer = kFilterAlreadyRegistered;
        } else if (void* memory = ralMemAlloc(sizeof(FilterRegistration)); memory == nullptr) {
            answer = kFilterBadArgument;
        } else {
            // Value initialization leaves next null, which ends the list once the node is
            // appended.
            FilterRegistration* node = new (memory) FilterRegistration{};
            std::memcpy(node->name, info->name, sizeof node->name);
            node->language = info->language;
            node->index = index;
            node->factory = *factory;
            node->flags = probe->flags();
            node->auto_flag = auto_flag;
            // Walks the links rather than the nodes: for an empty list tail still points at
            // registry, so the first node and later ones are stored by the same assignment.
            FilterRegistration** tail = &manager->registry;
            while (*tail != nullptr) tail = &(*tail)->next;
            *tail = node;
            std::memcpy(info->name, node->name, sizeof info->name);
        }
    }
    // The flags are read from the probe above, so it can be released only after the registration
    // is filled.
    probe->release();
    return answer;
}

int filter_unregister(FilterManager* manager, const FilterInfo* info, std::uint32_t index) {
    if (manager == nullptr || info == nullptr || index >= kFilterIndexCount) return kFilterBadArgument;
    ManagerLock hold(manager);
    if (!hold.held()) return kFilterBadArgument;
    // link addresses the pointer that leads to the current node, so unlinking the head needs no
    // separate case.
    FilterRegistration** link = &manager->registry;
    while (*link != nullptr && !((*link)->language == info->language && (*link)->index == index)) {
        link = &(*link)->next;
    }
    // This test precedes the in-use test, so an unregistered pair answers 5 even when a filter
    // with that index is loaded.
    if (*link == nullptr) return kFilterAlreadyRegistered;
    for (std::uint32_t i = 0; i < manager->count; ++i) {
        // Only the index is compared: a loaded filter of language 0 and index 3 blocks the
        // unregistration of index 3 for other languages too.
        if (manager->loaded[i]->index == index) return kFilterBadArgument;
    }
    FilterRegistration* node = *link;
    *link = node->next;
    ralMemFree(node);
    return kFilterDone;
}

int filter_load(FilterManager* manager, std::uint32_t language, std::uint32_t index,
                FilterInterface** place) {
    if (manager == nullptr || place == nullptr) return kFilterLoadFailed;
    ManagerLock hold(manager);
    if (!hold.held()) return kFilterLoadFailed;
    // A repeated load hands back the same filter in its present state. The lock is held from this
    // search to the append, so two threads cannot both make a filter for one pair.
    if (LoadedFilter* record = find_loaded_at(manager, language, index); record != nullptr) {
        *place = record->filter;
        return kFilterDone;
    }
    const FilterRegistration* registration = find_registration(manager, language, index);
    if (registration == nullptr) return kFilterLoadFailed;

    // The factory fills a place of our own: a stale pointer in the caller's
    // place must not pass for a filter made now.
    void* made = nullptr;
    if (registration->factory(kFilterFactoryMake, &made) == 0 || made == nullptr) {
        return kFilterLoadFailed;
    }
    FilterInterface* filter = static_cast<FilterInterface*>(made);

    void* memory = ralMemAlloc(sizeof(LoadedFilter));
    void* grown = memory == nullptr
                      ? nullptr
                      : std::realloc(manager->loaded, (manager->count + 1) * sizeof(LoadedFilter*));
    // A refused realloc leaves the old array valid and still owned by the manager, so undoing the
    // new record and filter restores the state before the call.
    if (grown == nullptr) {
        ralMemFree(memory);
        filter->release();
        return kFilterLoadFailed;
    }
    // The old array pointer may be dead once realloc succeeds, so the new one is stored at once.
    manager->loaded = static_cast<LoadedFilter**>(grown);
    LoadedFilter* record = new (memory) LoadedFilter{};
    record->filter = filter;
    record->language = language;
    record->index = index;
    filter->version(&record->version);
    if (filter_version_wants_host(record->version)) filter->setHost(manager->host);
    manager->loaded[manager->count++] = record;
    *place = filter;
    return kFilterDone;
}

int filter_activate(FilterManager* manager, FilterInterface* filter) {
    ManagerLock hold(manager);
    // held() is tested first because find_loaded dereferences the manager. A result equal to count
    // means the filter is not in the array.
    if (!hold.held() || filter == nullptr || find_loaded(manager, filter) == manager->count) {
        return kFilterLoadFailed;
    }
    filter->activate();
    return kFilterDone;
}

int filter_deactivate(FilterManager* manager, FilterInterface* filter) {
    ManagerLock hold(manager);
    if (!hold.held() || filter == nullptr || find_loaded(manager, filter) == manager->count) {
        return kFilterLoadFailed;
    }
    filter->deactivate();
    return kFilterDone;
}

void filter_activate_index(FilterManager* manager, std::uint32_t index, std::uint8_t global) {
    ManagerLock hold(manager);
    if (!hold.held()) return;
    for (std::uint32_t i = 0; i < manager->count; ++i) {
        if (picked_by_index(manager, manager->loaded[i], index, global)) {
            manager->loaded[i]->filter->activate();
        }
    }
}

void filter_deactivate_index(FilterManager* manager, std::uint32_t index, std::uint8_t global) {
    ManagerLock hold(manager);
    if (!hold.held()) return;
    for (std::uint32_t i = 0; i < manager->count; ++i) {
        if (picked_by_index(manager, manager->loaded[i], index, global)) {
            // Stops at the first match even if that filter was already inactive.
            manager->loaded[i]->filter->deactivate();
            return;
        }
    }
}

int filter_suspend_all(FilterManager* manager) {
    ManagerLock hold(manager);
    if (!hold.held()) return 0;
    for (std::uint32_t i = 0; i < manager->count; ++i) {
        LoadedFilter* record = manager->loaded[i];
        if (record->language == 0) continue;
        // The flag must be read before deactivate clears it. A second call finds the filter
        // inactive and leaves an earlier mark in place.
        if (record->filter->isActive() != 0) record->suspended = 1;
        record->filter->deactivate();
    }
    return 0;
}

int filter_unload(FilterManager* manager, FilterInterface* filter) {
    ManagerLock hold(manager);
    if (!hold.held() || filter == nullptr) return 0;
    const std::uint32_t i = find_loaded(manager, filter);
    if (i == manager->count) return 0;
    // The filter pointer is dead after this call, which is why the position was looked up
    // beforehand.
    filter->release();
    remove_loaded(manager, i);
    return 0;
}

int filter_unload_index(FilterManager* manager, std::uint32_t language, std::uint32_t index) {
    ManagerLock hold(manager);
    if (!hold.held()) return 0;
    const LoadedFilter* record = find_loaded_at(manager, language, index);
    if (record == nullptr) return 0;
    // filter_unload takes the lock again on the same thread, which works because the lock is
    // recursive. Keeping it held here stops another thread from unloading the record in between.
    return filter_unload(manager, record->filter);
}

const char* filter_run_one(FilterManager* manager, FilterInterface* filter, const char* text) {
    if (filter == nullptr) return text;
    ManagerLock hold(manager);
    const char* output = nullptr;
    // The force argument of 1 makes the filter rewrite even while it is inactive.
    filter->process(text, &output, 1);
    return output;
}

const char* filter_run_all(FilterManager* manager, const char* text, std::uint32_t language) {
    if (text == nullptr) return nullptr;
    ManagerLock hold(manager);
    if (!hold.held()) return text;
    const char* current = text;
    for (std::uint32_t i = 0; i < manager->count; ++i) {
        const LoadedFilter* record = manager->loaded[i];
        // The match is exact: a run for 0x70000 skips filters of language 0, which need a run of
        // their own.
        if (record->filter->isActive() == 0 || record->language != language) continue;
        // The input pointer is passed by value, so storing the output in the same variable does
        // not disturb it. A filter that stores nothing leaves current unchanged, and the next
        // filter reads the same text.
        record->filter->process(current, &current, 0);
    }
    return current;
}

void filter_list_indexes(FilterManager* manager, std::uint32_t language, std::int32_t* indexes,
                         std::uint32_t* count) {
    if (count == nullptr) return;
    ManagerLock hold(manager);
    std::uint32_t written = 0;
    if (hold.held() && indexes != nullptr) {
        for (std::uint32_t index = 0; index < kFilterIndexCount; ++index) {
            if (find_registration(manager, language, index) == nullptr) continue;
            // The capacity is checked only once another registered index is found. With indexes 3,
            // 5 and 9 registered and a capacity of 2, it writes 3 and 5 and stops at 9.
            if (written == *count) break;
            indexes[written++] = static_cast<std::int32_t>(index);
        }
    }
    *count = written;
}

int filter_describe(FilterManager* manager, std::uint32_t language, std::uint32_t index, char* out) {
    if (out == nullptr) return 0;
    ManagerLock hold(manager);
    const FilterRegistration* r = hold.held() ? find_registration(manager, language, index) : nullptr;
    // The copy is made under the lock, so the registration cannot be freed while its name is read.
    copy_name(out, kFilterDescriptionSize, r != nullptr ? r->name : kUnknownFilterName);
    return 0;
}

std::uint64_t filter_registry_flags(FilterManager* manager, std::uint32_t language,
                                    std::uint32_t index) {
    ManagerLock hold(manager);
    const FilterRegistration* r = hold.held() ? find_registration(manager, language, index) : nullptr;
    // A result of 0 can also come from a registered kind whose flags word is 0.
    return r != nullptr ? r->flags : 0;
}

std::uint8_t filter_auto_flag(FilterManager* manager, std::uint32_t language, std::uint32_t index) {
    ManagerLock hold(manager);
    const FilterRegistration* r = hold.held() ? find_registration(manager, language, index) : nullptr;
    return r != nullptr ? r->auto_flag : 0;
}

FilterInterface* filter_find(FilterManager* manager, std::uint32_t language, std::uint32_t index) {
    ManagerLock hold(manager);
    const LoadedFilter* record = hold.held() ? find_loaded_at(manager, language, index) : nullptr;
    // The lock ends with this return, so the pointer stays usable only until the filter is
    // unloaded.
    return record != nullptr ? record->filter : nullptr;
}

std::uint8_t filter_index_active(FilterManager* manager, std::uint32_t index) {
    ManagerLock hold(manager);
    if (!hold.held()) return 0;
    for (std::uint32_t i = 0; i < manager->count; ++i) {
        // The first record with the index decides: if it is inactive the answer is 0, even when a
        // later one of another language is active.
        if (manager->loaded[i]->index == index) return manager->loaded[i]->filter->isActive();
    }
    return 0;
}

std::uint8_t filter_active(FilterManager* manager, std::uint32_t language, std::uint32_t index) {
    ManagerLock hold(manager);
    const LoadedFilter* record = hold.held() ? find_loaded_at(manager, language, index) : nullptr;
    return record != nullptr ? record->filter->isActive() : 0;
}

int filter_detect(FilterManager* manager, const char* text, std::uint32_t language,
                  std::uint32_t index) {
    if (text == nullptr) return 0;
    FilterFactory factory = nullptr;
    {
        ManagerLock hold(manager);
        const FilterRegistration* r = hold.held() ? find_registration(manager, language, index) : nullptr;
        if (r == nullptr) return 0;
        // The factory pointer is copied out so that the registration is not touched after the lock
        // is released, and the detector then runs without blocking other users of the manager.
        factory = r->factory;
    }
    // Starting from null matters because a factory may answer 1 for a kind it does not know if the
    // place already holds a pointer.
    void* place = nullptr;
    if (factory(kFilterFactoryDetector, &place) == 0 || place == nullptr) return 0;
    return filter_detector_from_place(place)(text);
}

std::int32_t filter_query(FilterManager* manager, FilterInterface* filter, const char* first,
                          std::int32_t flag, const char* second) {
    if (flag == 0 || filter == nullptr) return kFilterBadArgument;
    ManagerLock hold(manager);
    return filter->query(first, second);
}

void filter_language_changed(FilterManager*, std::uint32_t) {}

}  // namespace lorvana
