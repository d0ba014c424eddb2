// FilterManager: an engine instance's registry of filter kinds and its array
// of loaded filters.
//
// Filters are named by a language code (0 = every language) and an index 0
// to 19. A kind is registered once per (language, index) with its factory;
// loading makes one filter of a registered kind per (language, index).
// filter_run_all runs the active filters loaded for exactly one language, in
// load order, each on the previous one's output: the command interface runs
// language 0 on the caller's thread when a text is added, the worker's text
// command runs the instance's current language.
//
// Answer codes: registration and unregistration 0 done, 5 already (or not)
// registered, 6 bad argument or in use; loading and the per-filter switches
// 0 done, -3 bad argument, unregistered kind or exhausted memory.
//
// Memory: the manager itself, its registrations, loaded records and host
// services are engine memory (ralMemAlloc); the loaded array is on the
// ordinary heap and grows and shrinks by one entry per load and unload.
//
// Threads and locks: the main thread (command-interface entry points, the
// language-0 run at text add) and the instance's worker (the text command's
// run, the filter switch command, the language switch) both use a manager.
// Every operation below, unless it says otherwise, takes the manager's own
// recursive `lock` for its whole run, so that a list change never meets a
// walk and an unload cannot free a filter that is running. Order: the
// instance mutex, when a caller holds it, comes before the manager's lock;
// nothing under the manager's lock takes the instance mutex or waits on a
// Mailbox. Under it, filters may take the ParamBlock's Mutex (through
// HostServices) and the SSML Mutex, and every allocation the arena lock
// (innermost). filter_manager_fini takes the process-wide filter-manager
// Mutex (filters/filter_manager_mutex.h) first and then the manager's lock.
//
// A text answered by filter_run_all or filter_run_one belongs to the last
// filter that ran and stays valid until that filter runs again or is
// unloaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/filter_host.h"
#include "filters/filter_interface.h"
#include "filters/host_services.h"
#include "platform/sync/mutex.h"

namespace lorvana {

inline constexpr std::uint32_t kFilterIndexCount = 20;     // indexes 0 to 19
inline constexpr std::size_t kFilterNameSize = 80;         // a registration's name field
inline constexpr std::size_t kFilterDescriptionSize = 256; // filter_describe's output
inline constexpr char kUnknownFilterName[] = "Unknown Filter";

inline constexpr int kFilterDone = 0;
inline constexpr int kFilterAlreadyRegistered = 5;  // also: not registered
inline constexpr int kFilterBadArgument = 6;        // also: in use
inline constexpr int kFilterLoadFailed = -3;

// The caller's record of a registration; filter_register fills both fields.
struct FilterInfo {
    char name[kFilterNameSize];
    std::uint32_t language;
};

// One per registered (language, index), in registration order.
struct FilterRegistration {
    FilterRegistration* next;
    char name[kFilterNameSize];  // the kind's description, NUL-terminated (cut at 79)
    std::uint32_t language;      // 0 = every language
    std::uint32_t index;         // 0 to 19
    FilterFactory factory;
    std::uint64_t flags;         // the kind's flags operation
    std::uint8_t auto_flag;      // may be switched on around a text by annotations
};

// One per loaded (language, index).
struct LoadedFilter {
    FilterVersion version;       // as the filter answered at load; 0.0.0.0 when it wrote none
    FilterInterface* filter;     // never null
    std::uint32_t language;
    std::uint32_t index;
    std::uint8_t suspended;      // switched off by filter_suspend_all while active
};

struct FilterManager {
    explicit FilterManager(FilterHost* owner_instance) : owner(owner_instance) {}
    FilterManager(const FilterManager&) = delete;
    FilterManager& operator=(const FilterManager&) = delete;

    FilterHost* owner;                       // the instance: current language, ParamBlock
    FilterRegistration* registry = nullptr;  // head of the list, in registration order
    LoadedFilter** loaded = nullptr;         // heap array of `count` records, in load order
    std::uint32_t count = 0;
    HostServices* host = nullptr;            // given to filters of version above 6.6
    Mutex lock;                              // guards registry, loaded and count
};

// Builds a manager in `memory` (at least sizeof(FilterManager) bytes from the
// engine memory, suitably aligned) for `owner`: empty registry and array,
// host services over the owner. Null when its lock or its host services
// could not be made; `memory` is then unused and stays the caller's.
// Any thread; takes no lock.
FilterManager* filter_manager_init(void* memory, FilterHost* owner);
// Releases every loaded filter, frees every loaded record, the array, every
// registration and the host services, and ends the manager's lifetime; the
// caller then frees its memory. Null is ignored. Takes the process-wide
// filter-manager Mutex, then the manager's lock (no other thread may use the
// manager any more).
void filter_manager_fini(FilterManager* manager);

// Registers the kind made by *factory under (its probe's language, index):
// 6 for a null manager, info or factory reference, a null factory, an index
// above 19, a probe the factory could not make, or no memory for the
// registration; 5 when (language, index) is registered already; else 0. Fills
// info with the probe's description and language. Calls no factory for a
// bad argument; the probe is released on every path after it was made.
int filter_register(FilterManager* manager, FilterInfo* info, std::uint32_t index,
                    const FilterFactory* factory, std::uint8_t auto_flag);
// 6 for a bad index or a null info, 5 when (info->language, index) is not
// registered, 6 when a filter with the index is loaded (of any language);
// else unlinks and frees the registration and answers 0.
int filter_unregister(FilterManager* manager, const FilterInfo* info, std::uint32_t index);

// Stores the filter loaded for (language, index) in *place, making it first
// when none is loaded (inactive; setHost when its version is above 6.6).
// 0, or -3 for a null place, an unregistered kind, a factory that makes
// nothing or exhausted memory (then nothing is kept and *place is left).
int filter_load(FilterManager* manager, std::uint32_t language, std::uint32_t index,
                FilterInterface** place);
// activate / deactivate of a loaded filter: 0, or -3 when it is not loaded.
int filter_activate(FilterManager* manager, FilterInterface* filter);
int filter_deactivate(FilterManager* manager, FilterInterface* filter);
// Activates every loaded filter with the index whose language is the
// owner's current language, and also those of language 0 when `global` is
// set.
void filter_activate_index(FilterManager* manager, std::uint32_t index, std::uint8_t global);
// The same selection, but deactivates only the first such filter in load
// order.
void filter_deactivate_index(FilterManager* manager, std::uint32_t index, std::uint8_t global);
// Deactivates every loaded filter of a language other than 0, marking those
// that were active as suspended; answers 0. Suspended filters stay off until
// they are switched on again.
int filter_suspend_all(FilterManager* manager);
// Releases the loaded filter and drops its record, keeping the order of the
// others; a filter that is not loaded changes nothing. Answers 0.
int filter_unload(FilterManager* manager, FilterInterface* filter);
int filter_unload_index(FilterManager* manager, std::uint32_t language, std::uint32_t index);

// Runs `filter` (forced) over `text` and answers its output (null when it
// stored none); a null filter answers the text. The manager is not
// consulted, but its lock is held while the filter runs when one is given.
const char* filter_run_one(FilterManager* manager, FilterInterface* filter, const char* text);
// Runs the active filters loaded for exactly `language`, in load order, each
// on the previous one's output: null for a null text, the text itself when
// none ran, else the last filter's output.
const char* filter_run_all(FilterManager* manager, const char* text, std::uint32_t language);

// Writes the indexes 0 to 19 registered for `language`, ascending, up to
// the capacity in *count; *count becomes the number written.
void filter_list_indexes(FilterManager* manager, std::uint32_t language, std::int32_t* indexes,
                         std::uint32_t* count);
// Copies the registration's name into the 256 bytes of `out`, the rest NUL;
// "Unknown Filter" when not registered. Answers 0.
int filter_describe(FilterManager* manager, std::uint32_t language, std::uint32_t index, char* out);
// The registration's flags word and auto flag; 0 when not registered.
std::uint64_t filter_registry_flags(FilterManager* manager, std::uint32_t language,
                                    std::uint32_t index);
std::uint8_t filter_auto_flag(FilterManager* manager, std::uint32_t language, std::uint32_t index);
// The filter loaded for (language, index), or null; nothing is made.
FilterInterface* filter_find(FilterManager* manager, std::uint32_t language, std::uint32_t index);
// isActive of the first loaded filter with the index, of any language; 0
// when none.
std::uint8_t filter_index_active(FilterManager* manager, std::uint32_t index);
// isActive of the filter loaded for (language, index); 0 when none.
std::uint8_t filter_active(FilterManager* manager, std::uint32_t language, std::uint32_t index);
// The answer of the registered kind's detector on `text`; 0 when the kind is
// not registered, has no detector, or the text is null.
int filter_detect(FilterManager* manager, const char* text, std::uint32_t language,
                  std::uint32_t index);
// The filter's query(first, second) when `flag` is nonzero and the filter is
// present; else 6. Holds the lock while the filter answers, when a manager
// is given.
std::int32_t filter_query(FilterManager* manager, FilterInterface* filter, const char* first,
                          std::int32_t flag, const char* second);
// Called after every language switch; does nothing. No lock.
void filter_language_changed(FilterManager* manager, std::uint32_t language);

}  // namespace lorvana
