// ZPIHandle: one engine of the command interface: its instance, the
// mailbox through which the worker's callbacks reach the caller, the
// handle's ParamBlock, the text-add pre-scan state and the construction
// status. The filters reach the command interface through it
// (FilterCommandHandle).
//
// Threads: made, used and destroyed on the client's thread; the instance's
// worker reads the ParamBlock and posts into the mailbox.
#pragma once

#include <cstdint>

#include "engine/instance/param_block.h"
#include "engine/instance/text_add.h"
#include "filters/filter_command_handle.h"
#include "platform/messages/callback_mailbox.h"

namespace lorvana {

class ZPIInstance;

class ZPIHandle final : public FilterCommandHandle {
public:
    // The mailbox, the parameters and the pre-scan state, then the
    // instance with its worker started for `dialect`, then the dialect
    // selected; the result in `status` (-2 when the mailbox, the parameters'
    // lock or the instance cannot be made).
    explicit ZPIHandle(std::uint32_t dialect);
    // The same without starting the worker: the instance's own
    // construction status, and dialect 0 selected when that is 0.
    struct NoStart {};
    explicit ZPIHandle(NoStart);
    // The instance (stopped, its worker joined), then the pre-scan state,
    // the parameters and the mailbox.
    ~ZPIHandle();
    ZPIHandle(const ZPIHandle&) = delete;
    ZPIHandle& operator=(const ZPIHandle&) = delete;

    // FilterCommandHandle: the entry points of the same names.
    void cmdListFilters(std::uint32_t language, std::int32_t* indexes, std::uint32_t* count) override;
    int cmdFilterDescription(std::uint32_t language, std::uint32_t index, char* out) override;
    int cmdLoadFilter(std::uint32_t language, std::uint32_t index, FilterInterface** out) override;
    int cmdUnloadFilter(FilterInterface* filter) override;
    int cmdActivateFilter(FilterInterface* filter) override;
    int cmdDeactivateFilter(FilterInterface* filter) override;
    int cmdFilterQuery(FilterInterface* filter, const char* first, std::int32_t first_length, const char* second,
                       std::int32_t second_length, std::uint32_t dialect) override;
    int cmdIsBusy() override;
    int cmdSynthesize() override;
    int cmdWait() override;

    ZPIInstance* instance = nullptr;  // owned
    CallbackMailbox callbacks;
    ParamBlock params;                // its owned block is the handle's DialectKey
    TextAddState prescan{};
    std::int32_t status = 0;          // 0 when the handle is usable

private:
    bool partsMade() const;
};

}  // namespace lorvana
