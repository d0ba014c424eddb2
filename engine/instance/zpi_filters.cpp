// The instance's filter methods: thin forwards to its FilterManager, the
// worker's filter switch command (2008), the filter run of the text
// command, and what the manager reads of the instance.
#include "engine/instance/zpi_filters.h"

#include "engine/instance/param_block.h"
#include "engine/instance/ssml_engine_services.h"
#include "engine/instance/zpi_instance.h"
#include "platform/ral/ral.h"

namespace lorvana {

// Works in two steps: a raw block first, then filter_manager_init builds the manager inside it.
// When the second step answers null the block is given back here, so a failed call keeps no
// memory.
FilterManager* filter_manager_new(FilterHost* owner) {
    void* memory = ralMemAlloc(sizeof(FilterManager));
    if (memory == nullptr) return nullptr;
    FilterManager* manager = filter_manager_init(memory, owner);
    if (manager == nullptr) ralMemFree(memory);
    return manager;
}

// The manager's parts are ended while its block still exists; the block follows.
void filter_manager_delete(FilterManager* manager) {
    if (manager == nullptr) return;
    filter_manager_fini(manager);
    ralMemFree(manager);
}

// Without a manager the caller's own pointer comes back, so the answer must not be taken for a
// separate buffer.
const char* ZPIInstance::runFilters(const char* text, std::uint32_t code) {
    if (filter_manager_ == nullptr) return text;
    return filter_run_all(filter_manager_, text, code);
}

// The current filter moves when the load answers kFilterDone and the caller gave a place for the
// pointer. After a failed load the earlier filter stays current, so a caller has to look at the
// answer before it acts on the current filter.
std::int32_t ZPIInstance::loadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) {
    if (filter_manager_ == nullptr) return kFilterLoadFailed;
    const std::int32_t answer = filter_load(filter_manager_, language, index, out);
    if (answer == kFilterDone && out != nullptr) current_filter_ = *out;
    return answer;
}

// The filters are compared by pointer: unloading another filter leaves the current one in place.
std::int32_t ZPIInstance::unloadFilter(FilterInterface* filter) {
    if (filter_manager_ == nullptr) return 0;
    if (filter == current_filter_) current_filter_ = nullptr;  // it is about to go
    return filter_unload(filter_manager_, filter);
}

std::int32_t ZPIInstance::activateFilter(FilterInterface* filter) {
    return filter_manager_ == nullptr ? 0 : filter_activate(filter_manager_, filter);
}

std::int32_t ZPIInstance::deactivateFilter(FilterInterface* filter) {
    return filter_manager_ == nullptr ? 0 : filter_deactivate(filter_manager_, filter);
}

// The short forms pass 0 for every_language.
std::int32_t ZPIInstance::activateFilterIndex(std::uint32_t index) { return activateFilterIndexFor(index, 0); }

std::int32_t ZPIInstance::deactivateFilterIndex(std::uint32_t index) {
    return deactivateFilterIndexFor(index, 0);
}

// Answers 0 with or without a manager, so the caller cannot tell from it whether a filter was
// switched.
std::int32_t ZPIInstance::activateFilterIndexFor(std::uint32_t index, std::uint8_t every_language) {
    if (filter_manager_ != nullptr) filter_activate_index(filter_manager_, index, every_language);
    return 0;
}

std::int32_t ZPIInstance::deactivateFilterIndexFor(std::uint32_t index, std::uint8_t every_language) {
    if (filter_manager_ != nullptr) filter_deactivate_index(filter_manager_, index, every_language);
    return 0;
}

// The index is turned into a filter before the unload, because afterwards there would be nothing
// left to compare with the current filter.
std::int32_t ZPIInstance::unloadFilterIndex(std::uint32_t language, std::uint32_t index) {
    if (filter_manager_ == nullptr) return 0;
    // The current filter may be the one that goes.
    if (current_filter_ != nullptr && filter_find(filter_manager_, language, index) == current_filter_) {
        current_filter_ = nullptr;
    }
    return filter_unload_index(filter_manager_, language, index);
}

std::int32_t ZPIInstance::suspendFilters() {
    if (filter_manager_ != nullptr) filter_suspend_all(filter_manager_);
    return 0;
}

std::int32_t ZPIInstance::filterIsActive(std::uint32_t index) {
    return filter_manager_ == nullptr ? 0 : filter_index_active(filter_manager_, index);
}

std::int32_t ZPIInstance::filterQuery(FilterInterface* filter, const char* first, std::int32_t flag,
                                      const char* second) {
    if (filter_manager_ != nullptr) filter_query(filter_manager_, filter, first, flag, second);
    return 0;
}

// Without a manager the count becomes 0 and the index array is left untouched; a null count is
// accepted on that path.
void ZPIInstance::listFilters(std::uint32_t language, std::int32_t* indexes, std::uint32_t* count) {
    if (filter_manager_ == nullptr) {
        if (count != nullptr) *count = 0;
        return;
    }
    filter_list_indexes(filter_manager_, language, indexes, count);
}

// Unlike the forwards around it, this one hands even a null manager on and leaves the answer to
// filter_describe.
std::int32_t ZPIInstance::filterDescription(std::uint32_t language, std::uint32_t index, char* out) {
    return filter_describe(filter_manager_, language, index, out);  // "Unknown Filter" without one
}

std::uint8_t ZPIInstance::filterAutoFlag(std::uint32_t language, std::uint32_t index) {
    return filter_manager_ == nullptr ? 0 : filter_auto_flag(filter_manager_, language, index);
}

void ZPIInstance::filtersLanguageChanged(std::uint32_t code) {
    if (filter_manager_ != nullptr) filter_language_changed(filter_manager_, code);
}

std::uint32_t ZPIInstance::filterCurrentLanguage() { return dialect_.code; }

// Without a parameter block the place receives -1 and the answer is kParamBadCode; without a place
// to write to, the answer is kParamNoOut.
int ZPIInstance::filterParamGet(int kind, int number, std::int32_t* place) {
    if (params_ == nullptr) {
        if (place == nullptr) return kParamNoOut;
        *place = -1;
        return kParamBadCode;
    }
    return param_get(params_, kind, number, place);
}

SsmlEngineServices* ZPIInstance::filterSsmlServices() { return engine_ssml_services(); }

// 2008: on = 1 loads the filter (of language 0 for every language, else of
// the current language) as the current filter and switches it on; else the
// current filter is switched off and unloaded.
void ZPIInstance::filterHandler(std::uint32_t number, std::uint32_t on, std::uint8_t every_language,
                                std::uint32_t) {
    beforeSetting();
    if (on == 1) {
        FilterInterface* loaded = nullptr;
        // A failed load must not switch on an earlier current filter.
        if (loadFilter(every_language != 0 ? 0 : dialect_.code, number, &loaded) == kFilterDone) {
            activateFilter(loaded);
        }
    } else if (current_filter_ != nullptr) {
        // The order matters: unloadFilter clears current_filter_, so a switch-off placed after it
        // would be handed null. The command's number plays no part on this branch.
        deactivateFilter(current_filter_);
        unloadFilter(current_filter_);
    }
    // setFilter posted the command with a count of 1, so 1 comes off on every path, also after a
    // failed load. Otherwise the count would stay above zero and the end of the request would not
    // be reported.
    lowerPending(1);
}

}  // namespace lorvana
