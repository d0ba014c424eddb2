/*
 * Passes the rule program's two dictionary calls on to a table of operations installed at run
 * time. Both calls share one path, which unpacks the variable cells and differs only in the table
 * member it picks.
 */
#include "rules/runtime/dictionaries/user_dictionary_calls.h"

#include <atomic>

#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/output/output_record.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/values/resolve_ref.h"

namespace lorvana {
namespace {

// The release store and acquire loads pair up, so a thread that sees a new table pointer also sees
// the contents written before it was installed.
std::atomic<const UserDictionaryCalls*> g_calls{nullptr};

using Operation = std::int32_t (*)(RuleContext*, std::int32_t, std::uint32_t, std::uint32_t);

// Reads the cells and hands them on; 1 when anything is missing.
std::int32_t forward(Operation UserDictionaryCalls::*which, RuleContext* ctx, void* volume, void* left,
                     void* right) {
    // Loaded once, so the null tests and the call use the same table even if another is installed
    // meanwhile.
    const UserDictionaryCalls* calls = g_calls.load(std::memory_order_acquire);
    if (calls == nullptr || calls->*which == nullptr || ctx == nullptr || volume == nullptr || left == nullptr ||
        right == nullptr) {
        return 1;
    }
    const std::int32_t n = cell_read16(static_cast<const std::uint8_t*>(volume) + kCellShortAt);
    if (n < 0 || n >= kUserDictVolumes) return 1;
    // Any nonzero answer of the operation becomes 1.
    return (calls->*which)(ctx, n, pointer_cell_unit(left), pointer_cell_unit(right)) == 0 ? 0 : 1;
}

}  // namespace

void install_user_dictionary_calls(const UserDictionaryCalls* calls) {
    g_calls.store(calls, std::memory_order_release);
}

const UserDictionaryCalls* user_dictionary_calls() { return g_calls.load(std::memory_order_acquire); }

std::int32_t callUserDictLookup(RuleContext* ctx, void* volume, void* left, void* right) {
    return forward(&UserDictionaryCalls::lookup, ctx, volume, left, right);
}

std::int32_t callInsertLastDictString(RuleContext* ctx, void* volume, void* left, void* right) {
    return forward(&UserDictionaryCalls::insert_last, ctx, volume, left, right);
}

}  // namespace lorvana
