#include "rules/runtime/dispatch/procedure_dispatch.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/threads/landing.h"
#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "rules/runtime/core/context_block.h"
#include "rules/runtime/language/language_in_force.h"
#include "rules/runtime/language/language_record.h"
#include "rules/runtime/dispatch/procedure_frame.h"

namespace lorvana {

namespace procedure_dispatch_detail {
constinit std::atomic<std::int32_t> trace_level{-1};
}  // namespace procedure_dispatch_detail

namespace {

using procedure_dispatch_detail::trace_level;

// Process-wide trace state (one engine runs its rules at a time; the words
// are relaxed atomics only so that concurrent tests stay well defined; the
// level is in procedure_dispatch_detail).
std::atomic<const ProcedureRecord*> g_running{nullptr};
std::atomic<std::int64_t> g_rules_run{0};
std::atomic<std::int64_t> g_steps{0};  // nothing advances it

std::int32_t decide_trace_level() {
    std::int32_t level = trace_level.load(std::memory_order_relaxed);
    if (level >= 0) return level;
    const char* value = std::getenv("RUVEL_RULE_TRACE");
    if (value == nullptr) {
        level = 0;
    } else {
        level = std::strtol(value, nullptr, 10) > 100000 ? 2 : 1;
    }
    std::int32_t unset = -1;
    if (trace_level.compare_exchange_strong(unset, level) && level > 0) std::atexit(print_rule_counts);
    return trace_level.load(std::memory_order_relaxed);
}

void trace_opening(const ProcedureRecord* record, const std::uint32_t* args, std::int32_t count) {
    const ProcedureRecord* running = g_running.load(std::memory_order_relaxed);
    if (running == nullptr || std::strcmp(running->module, record->module) != 0) {
        const std::int64_t n = g_rules_run.fetch_add(1, std::memory_order_relaxed) + 1;
        std::fprintf(stderr, "rule %ld: %s(", static_cast<long>(n), record->name);
        for (std::int32_t i = 0; i < count; ++i) {
            std::fprintf(stderr, "%s%08x", i == 0 ? "" : ", ", static_cast<unsigned>(args[i]));
        }
        std::fputs(")\n", stderr);
    } else {
        std::fprintf(stderr, "# %s\n", record->name);
    }
    std::fflush(stderr);
}

// The language's body cache, made at its first dispatch; null when the
// region has no room for it.
BodyFunction* body_cache(const LanguageRecord& language) {
    if (language.body_cache == nullptr) return nullptr;
    BodyFunction*& cache = *language.body_cache;
    if (cache != nullptr) return cache;
    const std::uint32_t count = language.procedure_count;
    auto* made = static_cast<BodyFunction*>(region_calloc(count, sizeof(BodyFunction)));
    if (made == nullptr) return nullptr;
    for (const BodySlot* const* b = language.body_buckets; b != nullptr && *b != nullptr; ++b) {
        for (const BodySlot* slot = *b; static_cast<std::uint32_t>(slot->index) != 0xFFFFFFFFu; ++slot) {
            const auto index = static_cast<std::uint32_t>(slot->index);
            if (index < count) made[index] = slot->body;
        }
    }
    cache = made;
    return cache;
}

BodyFunction find_body(const LanguageRecord& language, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(language.procedure_count)) return nullptr;
    if (BodyFunction* cache = body_cache(language)) return cache[index];
    for (const BodySlot* const* b = language.body_buckets; b != nullptr && *b != nullptr; ++b) {
        for (const BodySlot* slot = *b; static_cast<std::uint32_t>(slot->index) != 0xFFFFFFFFu; ++slot) {
            if (static_cast<std::uint32_t>(slot->index) == index) return slot->body;
        }
    }
    return nullptr;
}

[[noreturn]] void fatal_no_body(const ProcedureRecord* record) {
    std::fprintf(stderr, "qlm: procedure %s has no compiled body, and there is no bytecode to run it\n",
                 record->name);
    std::fflush(stderr);
    std::abort();
}

// The outermost dispatch on a thread: runs the body below a landing of its
// own, where an abort that no procedure's landing takes ends up; `landed`
// tells the dispatch that it did, with everything set back already. Out
// of line, so that the nested dispatches, which plant nothing, are
// compiled without the landing's constraints.
[[gnu::noinline]] std::int32_t dispatch_outermost(BodyFunction body, RuleContext* ctx, const std::uint32_t* args,
                                                  std::int32_t count, std::int32_t depth,
                                                  const ProcedureRecord* caller, const LanguageRecord* previous,
                                                  bool& landed) {
    ThreadRuntime& rt = thread_runtime();
    // The key is the address of a local of this call, which no
    // procedure's landing key (a region value) can equal.
    volatile std::uint8_t anchor = 0;
    const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&anchor));
    if (landing_save(landing_plant(key)) != 0) {
        landing_clear_enclosing();
        landing_unwind(depth);
        thread_runtime().dispatcher_nesting = 0;
        g_running.store(caller, std::memory_order_relaxed);
        set_language_in_force(previous);
        landed = true;
        // The rules were abandoned before a procedure could answer: that
        // is a failure, not a success.
        return kProcedureFailed;
    }
    landing_set_enclosing(key);
    rt.dispatcher_nesting = 1;
    const std::int32_t answer = body(ctx, args, count);
    rt.dispatcher_nesting = 0;
    landing_clear_enclosing();
    return answer;
}

}  // namespace

const ProcedureRecord* running_procedure() { return g_running.load(std::memory_order_relaxed); }

std::int32_t dispatch_procedure(RuleContext* ctx, const ProcedureRecord* record,
                                const std::uint32_t* args, std::int32_t count) {
    const LanguageRecord* previous = language_in_force();
    if (previous == nullptr) fatal_no_language();
    const LanguageRecord* language = context_language(ctx);
    if (language == nullptr) language = previous;
    if (language != previous) set_language_in_force(language);

    const std::int64_t index = record - language->procedures;
    const std::int32_t level = decide_trace_level();
    if (level >= 1) trace_opening(record, args, count);

    const ProcedureRecord* const caller = g_running.load(std::memory_order_relaxed);
    g_running.store(record, std::memory_order_relaxed);

    const BodyFunction body = find_body(*language, index);
    if (body == nullptr) fatal_no_body(record);

    ThreadRuntime& rt = thread_runtime();
    const std::int32_t depth = rt.depth;  // landing_depth()
    const std::int32_t nesting = rt.dispatcher_nesting;
    std::int32_t answer;
    if (nesting != 0) {
        rt.dispatcher_nesting = nesting + 1;
        answer = body(ctx, args, count);
        // Set back rather than counted down: an abort may have jumped over
        // the dispatches in between, which never counted down.
        rt.dispatcher_nesting = nesting;
    } else {
        bool landed = false;
        answer = dispatch_outermost(body, ctx, args, count, depth, caller, previous, landed);
        if (landed) return answer;
    }
    landing_unwind(depth);
    g_running.store(caller, std::memory_order_relaxed);
    if (level >= 1) {
        std::fprintf(stderr, "# %s left with %08x\n", record->name, static_cast<unsigned>(answer));
        std::fflush(stderr);
    }
    set_language_in_force(previous);
    return answer;
}

const ProcedureRecord* find_procedure(const char* name) {
    const LanguageRecord& language = required_language();
    if (name == nullptr || language.procedures == nullptr) return nullptr;
    for (std::uint32_t i = 0; i < language.procedure_count; ++i) {
        if (std::strcmp(language.procedures[i].name, name) == 0) return &language.procedures[i];
    }
    return nullptr;
}

void print_rule_counts() {
    if (trace_level.load(std::memory_order_relaxed) <= 0) return;
    std::fprintf(stderr, "rules run: %ld, steps: %ld\n",
                 static_cast<long>(g_rules_run.load(std::memory_order_relaxed)),
                 static_cast<long>(g_steps.load(std::memory_order_relaxed)));
    std::fflush(stderr);
}

}  // namespace lorvana
