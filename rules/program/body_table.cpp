#include "rules/program/body_table.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

#include "rules/program/procedure_table.h"
#include "rules/program/rule_body.h"
#include "rules/program/symbol_rows.h"
#include "rules/runtime/dispatch/rule_placeholders.h"

namespace lorvana {
namespace {

inline constexpr std::int32_t kFailed = 94;

// Once-flags of the placeholders' trace line, one per procedure.
std::array<std::atomic<bool>, kProcedureCount> g_placeholder_said{};

using Needs = std::array<std::uint32_t, kMostNeededProcedures>;

constexpr Needs no_needs() {
    Needs none{};
    none.fill(kProcedureCount);
    return none;
}

struct WrittenBody {
    std::uint32_t number;
    BodyFunction body;
    const char* file;  // where its registration line is, from the source root
    int line;
    // A guarded body's needed procedures, then kProcedureCount.
    Needs needs = no_needs();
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
    Needs needs = no_needs();
};

constexpr std::array<BodyEntry, kProcedureCount> make_written() {
    std::array<BodyEntry, kProcedureCount> bodies{};
    for (const WrittenBody& w : kWrittenBodyRows) {
        if (w.number < kProcedureCount) bodies[w.number] = {w.body, true, w.file, w.line, w.needs};
    }
    return bodies;
}

constexpr std::array<BodyEntry, kProcedureCount> kWritten = make_written();

constexpr bool guarded(std::uint32_t p) { return kWritten[p].needs[0] != kProcedureCount; }

// A guarded body needs procedures whose own bodies always take effect:
// one guarded in its turn (or the body itself) would make the guard's
// opening depend on another guard.
constexpr bool needs_unguarded() {
    for (std::uint32_t p = 0; p < kProcedureCount; ++p) {
        for (const std::uint32_t n : kWritten[p].needs) {
            if (n < kProcedureCount && guarded(n)) return false;
        }
    }
    return true;
}
static_assert(needs_unguarded(), "a guarded body needs a procedure whose body is guarded too");

// The procedures procedure p's guarded body needs that have no written
// body: each must have a test's stand-in while the body runs. None once
// they are all written, and the guard is gone.
struct Waiting {
    Needs numbers;
    std::size_t count;
};
constexpr Waiting waiting_for(std::uint32_t p) {
    Waiting w{no_needs(), 0};
    for (const std::uint32_t n : kWritten[p].needs) {
        if (n < kProcedureCount && !kWritten[n].written) w.numbers[w.count++] = n;
    }
    return w;
}

// Bodies that tests put in place of a procedure's own, one per procedure.
std::array<std::atomic<BodyFunction>, kProcedureCount> g_test_bodies{};

// Whether each procedure P's guarded body waits for has its stand-in now.
template <std::uint32_t P>
bool stood_in_for_all() {
    constexpr Waiting waiting = waiting_for(P);
    for (std::size_t k = 0; k < waiting.count; ++k) {
        if (g_test_bodies[waiting.numbers[k]].load(std::memory_order_acquire) == nullptr) return false;
    }
    return true;
}

// The placeholder of procedure P: it fails, saying so the first time.
template <std::uint32_t P>
std::int32_t placeholder() {
    if (!g_placeholder_said[P].exchange(true, std::memory_order_relaxed)) {
        note_unwritten_body(&kProcedureTable[P]);
    }
    return kFailed;
}

template <std::uint32_t P>
std::int32_t placeholder_entry(RuleContext*, const std::uint32_t*, std::int32_t) {
    return placeholder<P>();
}

// What the dispatcher runs for procedure P: a test's stand-in when one is
// set, else the written body (a guarded one only while every procedure it
// needs has a body), else the placeholder, which fails.
template <std::uint32_t P>
std::int32_t procedure_entry(RuleContext* ctx, const std::uint32_t* args, std::int32_t count) {
    if (const BodyFunction test_body = g_test_bodies[P].load(std::memory_order_acquire)) {
        return test_body(ctx, args, count);
    }
    if constexpr (kWritten[P].written) {
        if constexpr (waiting_for(P).count > 0) {
            if (!stood_in_for_all<P>()) return placeholder<P>();
        }
        return kWritten[P].body(ctx, args, count);
    } else {
        return placeholder<P>();
    }
}

template <std::size_t... P>
constexpr std::array<BodyFunction, kProcedureCount> make_bodies(std::index_sequence<P...>) {
    return {{&procedure_entry<P>...}};
}

constexpr std::array<BodyFunction, kProcedureCount> kBodies =
    make_bodies(std::make_index_sequence<kProcedureCount>{});

template <std::size_t... P>
constexpr std::array<BodyFunction, kProcedureCount> make_placeholders(std::index_sequence<P...>) {
    return {{&placeholder_entry<P>...}};
}

constexpr std::array<BodyFunction, kProcedureCount> kPlaceholders =
    make_placeholders(std::make_index_sequence<kProcedureCount>{});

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

BodyFunction placeholder_body(std::uint32_t number) {
    return number < kProcedureCount ? kPlaceholders[number] : nullptr;
}

bool body_written(std::uint32_t number) {
    return number < kProcedureCount && kWritten[number].written;
}

bool body_in_effect(std::uint32_t number) {
    if (!body_written(number)) return false;
    for (const std::uint32_t n : kWritten[number].needs) {
        if (n < kProcedureCount && !kWritten[n].written &&
            g_test_bodies[n].load(std::memory_order_acquire) == nullptr) {
            return false;
        }
    }
    return true;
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
