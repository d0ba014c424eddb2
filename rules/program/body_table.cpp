#include "rules/program/body_table.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "rules/procedures/dictionaries/portuguese_setup.h"
#include "rules/procedures/driver/language_hooks.h"
#include "rules/procedures/driver/number_conversion.h"
#include "rules/procedures/driver/platform_io.h"
#include "rules/procedures/driver/registration.h"
#include "rules/procedures/driver/rule_variables.h"
#include "rules/procedures/driver/sentence_loop.h"
#include "rules/procedures/driver/stress_marking.h"
#include "rules/procedures/driver/unit_utilities.h"
#include "rules/procedures/driver/word_drivers.h"
#include "rules/procedures/text_input/normalization_driver.h"
#include "rules/procedures/text_input/sentence_structure.h"
#include "rules/procedures/text_input/text_input.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/rule_placeholders.h"

namespace lorvana {
namespace {

inline constexpr std::int32_t kFailed = 94;

// Once-flags of the placeholders' trace line, one per procedure.
std::array<std::atomic<bool>, kProcedureCount> g_placeholder_said{};

struct WrittenBody {
    std::uint32_t number;
    BodyFunction body;
};

constexpr WrittenBody kWrittenBodies[] = {
#include "rules/program/written_bodies.inc"
    {kProcedureCount, nullptr},  // end of the list
};

// (Whether each body is there is not asked here: a body that is an inline
// template's address does not compare with null at compile time in the
// sanitizer builds. The tests ask it of every written body.)
constexpr bool written_bodies_ascend() {
    for (std::size_t i = 0; i + 1 < std::size(kWrittenBodies); ++i) {
        if (kWrittenBodies[i].number >= kWrittenBodies[i + 1].number) return false;
    }
    return true;
}
static_assert(written_bodies_ascend(), "written bodies: ascending numbers below the count");

struct BodyEntry {
    BodyFunction body;
    bool written;
};

constexpr std::array<BodyEntry, kProcedureCount> make_written() {
    std::array<BodyEntry, kProcedureCount> bodies{};
    for (const WrittenBody& w : kWrittenBodies) {
        if (w.number < kProcedureCount) bodies[w.number] = {w.body, true};
    }
    return bodies;
}

constexpr std::array<BodyEntry, kProcedureCount> kWritten = make_written();

// Bodies that tests put in place of a procedure's own, one per procedure.
std::array<std::atomic<BodyFunction>, kProcedureCount> g_test_bodies{};

// What the dispatcher runs for procedure P: a test's stand-in when one is
// set, else the written body, else the placeholder, which fails.
template <std::uint32_t P>
std::int32_t procedure_entry(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    if (const BodyFunction test_body = g_test_bodies[P].load(std::memory_order_acquire)) {
        return test_body(ctx, args, count);
    }
    if constexpr (kWritten[P].written) {
        return kWritten[P].body(ctx, args, count);
    } else {
        if (!g_placeholder_said[P].exchange(true, std::memory_order_relaxed)) {
            note_unwritten_body(&kProcedureTable[P]);
        }
        return kFailed;
    }
}

template <std::size_t... P>
constexpr std::array<BodyFunction, kProcedureCount> make_bodies(std::index_sequence<P...>) {
    return {{&procedure_entry<P>...}};
}

constexpr std::array<BodyFunction, kProcedureCount> kBodies =
    make_bodies(std::make_index_sequence<kProcedureCount>{});

// Procedure n stands in bucket n % 32: 17 buckets of 25 and 15 of 24, each
// ascending. The buckets lie one after the other in one slot array, each
// closed by its end slot.
constexpr std::uint32_t bucket_size(std::uint32_t b) {
    return (kProcedureCount - b + kBucketCount - 1) / kBucketCount;
}

constexpr std::uint32_t bucket_start(std::uint32_t b) {
    std::uint32_t start = 0;
    for (std::uint32_t i = 0; i < b; ++i) start += bucket_size(i) + 1;
    return start;
}

constexpr std::size_t kSlotCount = kProcedureCount + kBucketCount;

constexpr std::array<BodySlot, kSlotCount> make_slots() {
    std::array<BodySlot, kSlotCount> slots{};
    std::size_t k = 0;
    for (std::uint32_t b = 0; b < kBucketCount; ++b) {
        for (std::uint32_t n = b; n < kProcedureCount; n += kBucketCount) slots[k++] = {n, kBodies[n]};
        slots[k++] = {kBucketEnd, nullptr};
    }
    return slots;
}

constexpr std::array<BodySlot, kSlotCount> kSlots = make_slots();

template <std::size_t... B>
constexpr BucketList make_bucket_list(std::index_sequence<B...>) {
    return {{&kSlots[bucket_start(B)]..., nullptr}};
}

static_assert(bucket_size(0) == 25 && bucket_size(kBucketCount - 1) == 24);
static_assert(bucket_start(kBucketCount) == kSlotCount);

}  // namespace

constexpr BucketList kBucketList = make_bucket_list(std::make_index_sequence<kBucketCount>{});

BodyFunction procedure_body(std::uint32_t number) {
    return number < kProcedureCount ? kBodies[number] : nullptr;
}

bool body_written(std::uint32_t number) {
    return number < kProcedureCount && kWritten[number].written;
}

bool set_test_body(std::uint32_t number, BodyFunction body) {
    if (number >= kProcedureCount) return false;
    g_test_bodies[number].store(body, std::memory_order_release);
    return true;
}

std::uint32_t written_bodies_in_module(std::uint32_t module) {
    if (module >= kRuleModules.size()) return 0;
    const RuleModule& m = kRuleModules[module];
    std::uint32_t written = 0;
    for (std::uint32_t n = m.first; n < m.first + m.count; ++n) written += kWritten[n].written ? 1 : 0;
    return written;
}

void print_body_progress(std::FILE* out) {
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < kRuleModules.size(); ++i) {
        const std::uint32_t written = written_bodies_in_module(i);
        std::fprintf(out, "%s %u/%u\n", kRuleModules[i].name, written, kRuleModules[i].count);
        total += written;
    }
    std::fprintf(out, "total %u/%u\n", total, kProcedureCount);
}

}  // namespace lorvana
