// FilterCommandHandle: the command interface's handle as the filters see it.
//
// The engine's command-interface handle (ZPIHandle) implements this
// interface: each operation is the entry point of the same name, which
// unwraps the handle to its ZPIInstance and forwards to the instance's
// filter method (and from there to its FilterManager). The filter steps of
// added text (filters/added_text.h) and filter kinds that register
// themselves at instance creation reach the command interface only through
// it.
//
// Threads: the caller's thread (the main thread in this system), as the
// entry points are called. Locks: as the entry points (the filter manager's
// operations take the manager's own Mutex, filters/filter_manager.h).
#pragma once

#include <cstdint>

namespace lorvana {

class FilterInterface;

class FilterCommandHandle {
public:
    // cmd_list_filters: the indexes registered for `language` (capacity in
    // *count, count out), as filter_list_indexes.
    virtual void cmdListFilters(std::uint32_t language, std::int32_t* indexes,
                                std::uint32_t* count) = 0;
    // cmd_filter_description: as filter_describe (256-byte output).
    virtual int cmdFilterDescription(std::uint32_t language, std::uint32_t index, char* out) = 0;
    // cmd_load_filter: as filter_load; 0, or -3 (also without a manager).
    virtual int cmdLoadFilter(std::uint32_t language, std::uint32_t index,
                              FilterInterface** out) = 0;
    // cmd_unload_filter, cmd_activate_filter, cmd_deactivate_filter: as
    // filter_unload, filter_activate, filter_deactivate.
    virtual int cmdUnloadFilter(FilterInterface* filter) = 0;
    virtual int cmdActivateFilter(FilterInterface* filter) = 0;
    virtual int cmdDeactivateFilter(FilterInterface* filter) = 0;
    // cmd_filter_query: filter_query with the first text's length as its
    // flag; answers 0.
    virtual int cmdFilterQuery(FilterInterface* filter, const char* first,
                               std::int32_t first_length, const char* second,
                               std::int32_t second_length, std::uint32_t dialect) = 0;
    // cmd_is_busy: the command interface's state; 3 while a synthesis request
    // is in progress.
    virtual int cmdIsBusy() = 0;
    // cmd_synthesize: queues the end of the pending synthesis request.
    virtual int cmdSynthesize() = 0;
    // cmd_wait: waits until that request has been processed.
    virtual int cmdWait() = 0;

protected:
    FilterCommandHandle() = default;
    ~FilterCommandHandle() = default;
    FilterCommandHandle(const FilterCommandHandle&) = default;
    FilterCommandHandle& operator=(const FilterCommandHandle&) = default;
};

// The status of cmd_is_busy while a synthesis request is in progress.
inline constexpr int kCommandStateSynthesizing = 3;

}  // namespace lorvana
