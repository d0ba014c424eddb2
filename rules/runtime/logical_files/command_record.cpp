/*
 * Manages the lifetime of a context's command record and gives access to its error code and status
 * words. createCommandRecord must succeed before the accessors run, since they use the record
 * unchecked, while freeCommandRecord accepts a context without one. The error code is read and
 * written atomically; the status words are plain.
 */
#include "rules/runtime/logical_files/command_record.h"

#include <atomic>
#include <cstring>

#include "rules/runtime/core/rule_abort.h"

namespace lorvana {

int createCommandRecord(RuleContext* ctx) {
    auto* record = static_cast<CommandRecord*>(region_malloc(sizeof(CommandRecord)));
    if (record == nullptr) {
        ctx->command = 0;
        return -2;
    }
    std::memset(static_cast<void*>(record), 0, sizeof(CommandRecord));
    // Must follow the memset, which would wipe both devices.
    initBufferDevices(&record->pair_device, &record->own_buffer_device);
    ctx->command = region_value(record);
    return 0;
}

void freeCommandRecord(RuleContext* ctx) {
    CommandRecord* record = command_of(ctx);
    if (record == nullptr) return;
    // This also erases the buffer pair pointers without freeing the pairs, so those must be
    // released beforehand.
    std::memset(static_cast<void*>(record), 0, sizeof(CommandRecord));
    region_free(record);
    ctx->command = 0;
}

void initBufferDevices(LogicalDevice* pair, LogicalDevice* own_buffer) {
    *pair = pair_device();
    *own_buffer = own_buffer_device();
}

// The engine's stop reads the code on the client's thread while a text
// method on the worker may set it.
namespace {
std::atomic_ref<std::int32_t> error_word(RuleContext* ctx) {
    return std::atomic_ref<std::int32_t>(command_of(ctx)->error_code);
}
}  // namespace

// Relaxed order keeps the word itself whole but orders no other memory between threads.
void setErrorCode(RuleContext* ctx, std::int32_t code) { error_word(ctx).store(code, std::memory_order_relaxed); }
std::int32_t getErrorCode(RuleContext* ctx) { return error_word(ctx).load(std::memory_order_relaxed); }
int hasErrorCode(RuleContext* ctx) { return getErrorCode(ctx) != 0 ? 1 : 0; }
void clearErrorCode(RuleContext* ctx) { setErrorCode(ctx, 0); }

void resetRunState(RuleContext* ctx) {
    clearErrorCode(ctx);
    clear_abort_flag(ctx);
}

void setStatusPair(RuleContext* ctx, std::int32_t first, std::int32_t second) {
    command_of(ctx)->status_words[0] = first;
    command_of(ctx)->status_words[1] = second;
}

// A null pointer skips that word, so a caller can ask for just one.
void getStatusPair(RuleContext* ctx, std::int32_t* first, std::int32_t* second) {
    if (first != nullptr) *first = command_of(ctx)->status_words[0];
    if (second != nullptr) *second = command_of(ctx)->status_words[1];
}

}  // namespace lorvana
