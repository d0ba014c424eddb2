/*
 * Builds and ends one engine handle and forwards its command methods to the cmd_ functions, with
 * the handle as first argument. Both constructors pass the same gates in order: mailbox and lock,
 * instance, dialect. The first gate that fails leaves its code in status and ends the
 * construction, so the destructor must cope with a handle that has no instance.
 */
#include "engine/instance/zpi_handle.h"

#include "engine/instance/command_interface.h"
#include "engine/language/dialect_select.h"
#include "engine/instance/zpi_instance.h"

namespace lorvana {

// The mailbox and the parameter lock are made before the instance: an
// instance whose worker could not post its results would hang the first
// request that waits for them.
bool ZPIHandle::partsMade() const { return callbacks.made() && params.lock.made(); }

ZPIHandle::ZPIHandle(std::uint32_t dialect) {
    // Done ahead of the early returns, because the destructor ends this state whatever the status
    // is.
    text_add_state_init(&prescan);
    if (!partsMade()) {
        status = kZpiNoMemory;
        return;
    }
    instance = zpi_instance_new(&callbacks, &params, dialect);
    if (instance == nullptr) {
        status = kZpiNoMemory;
        return;
    }
    status = dialect_select(&params.owned_block, instance, dialect);
}

ZPIHandle::ZPIHandle(NoStart) {
    text_add_state_init(&prescan);
    if (!partsMade()) {
        status = kZpiNoMemory;
        return;
    }
    instance = zpi_instance_new_no_start(&callbacks, &params);
    if (instance == nullptr) {
        status = kZpiNoMemory;
        return;
    }
    // zpi_instance_new refuses an instance with a bad construction status, but the variant without
    // a start hands it out, so the status is read here before a dialect is selected.
    status = instance->constructionStatus();
    if (status == kZpiOk) status = dialect_select(&params.owned_block, instance, 0);
}

ZPIHandle::~ZPIHandle() {
    // The instance goes first: it holds pointers to the mailbox and the parameters, which are
    // members and end after this body.
    if (instance != nullptr) instance->destroy(1);
    instance = nullptr;
    text_add_state_fini(&prescan);
}

void ZPIHandle::cmdListFilters(std::uint32_t language, std::int32_t* indexes, std::uint32_t* count) {
    cmd_list_filters(this, language, indexes, count);
}

int ZPIHandle::cmdFilterDescription(std::uint32_t language, std::uint32_t index, char* out) {
    return cmd_filter_description(this, language, index, out);
}

int ZPIHandle::cmdLoadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) {
    return cmd_load_filter(this, language, index, out);
}

int ZPIHandle::cmdUnloadFilter(FilterInterface* filter) { return cmd_unload_filter(this, filter); }

int ZPIHandle::cmdActivateFilter(FilterInterface* filter) { return cmd_activate_filter(this, filter); }

int ZPIHandle::cmdDeactivateFilter(FilterInterface* filter) { return cmd_deactivate_filter(this, filter); }

int ZPIHandle::cmdFilterQuery(FilterInterface* filter, const char* first, std::int32_t first_length,
                              const char* second, std::int32_t, std::uint32_t) {
    return cmd_filter_query(this, filter, first, first_length, second);
}

int ZPIHandle::cmdIsBusy() { return cmd_is_busy(this); }

int ZPIHandle::cmdSynthesize() { return cmd_synthesize(this); }

int ZPIHandle::cmdWait() { return cmd_wait(this); }

}  // namespace lorvana
