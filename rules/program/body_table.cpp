#include "rules/program/body_table.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/rule_placeholders.h"

namespace lorvana {
namespace {

inline constexpr std::int32_t kFailed = 94;

// Once-flags of the placeholders' trace line, one per procedure.
std::array<std::atomic<bool>, kProcedureCount> g_placeholder_said{};

struct WrittenBody {
    std::uint32_t number;
    BodyFunction body;
    const char* file;  // where its LORVANA_RULE_BODY line is, from the source root
    int line;
};

}  // namespace

// Made by the build from the bodies' registration lines: the bodies'
// declarations, then kWrittenBodyRows.
#include "rules/program/written_bodies.inc"

namespace {

constexpr bool written_bodies_distinct() {
    std::array<bool, kProcedureCount> seen{};
    for (const WrittenBody& w : kWrittenBodyRows) {
        if (w.number == kProcedureCount) continue;
        if (w.number > kProcedureCount || seen[w.number]) return false;
        seen[w.number] = true;
    }
    return true;
}
static_assert(written_bodies_distinct(), "written bodies: one per procedure");

struct BodyEntry {
    BodyFunction body;
    bool written;
    const char* file;
    int line;
};

constexpr std::array<BodyEntry, kProcedureCount> make_written() {
    std::array<BodyEntry, kProcedureCount> bodies{};
    for (const WrittenBody& w : kWrittenBodyRows) {
        if (w.number < kProcedureCount) bodies[w.number] = {w.body, true, w.file, w.line};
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

BodySource written_body_source(std::uint32_t number) {
    if (!body_written(number)) return {nullptr, 0};
    return {kWritten[number].file, kWritten[number].line};
}

BodyFunction test_body(std::uint32_t number) {
    return number < kProcedureCount ? g_test_bodies[number].load(std::memory_order_acquire) : nullptr;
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
