/*
 * Keeps a hash table of landings by key for each thread, plus an array of slots that records which
 * landing was planted at which depth. landing_plant hands out the context to save into,
 * landing_find the one to jump to, and landing_unwind takes back the marks of the levels being
 * left. Unplanting clears only a mark, so nodes and their context pointers stay valid until
 * landing_clear_all frees them.
 */
#include "platform/threads/landing.h"

#include <cstdlib>

#include "platform/fatal.h"
#include "platform/threads/thread_runtime.h"

namespace lorvana {

namespace {

// Bits 4 to 11 of the key choose one of 256 buckets: key 0x1230 gives 0x23, bucket 35. Keys that
// differ only in other bits share a chain, so lookup compares the whole key.
LandingPlace*& bucket_of(ThreadRuntime& rt, std::uint64_t key) { return rt.buckets[(key >> 4) & 255]; }

LandingPlace* lookup(ThreadRuntime& rt, std::uint64_t key) {
    for (LandingPlace* node = bucket_of(rt, key); node != nullptr; node = node->next) {
        if (node->key == key) return node;
    }
    return nullptr;
}

}  // namespace

LandingContext* landing_plant(std::uint64_t key) {
    ThreadRuntime& rt = thread_runtime();
    LandingPlace* node = lookup(rt, key);
    if (node == nullptr) {
        node = static_cast<LandingPlace*>(std::calloc(1, sizeof(LandingPlace)));
        if (node == nullptr) qlm_fatal("qlm: no room for a landing place\n");
        node->key = key;
        LandingPlace*& head = bucket_of(rt, key);
        node->next = head;
        head = node;
    }
    node->planted = 1;
    if (rt.depth >= 0 && rt.depth < kLandingDepthSlots) rt.depth_slots[rt.depth] = node;
    // Counted even when no slot recorded the plant; landing_unwind skips the same levels, so both
    // stay in step.
    ++rt.depth;
    return &node->context;
}

LandingContext* landing_find(std::uint64_t key) {
    ThreadRuntime& rt = thread_runtime();
    LandingPlace* node = lookup(rt, key);
    if (node != nullptr && node->planted) return &node->context;
    // An equal enclosing key has just failed the same lookup, so it is not tried twice.
    if (rt.enclosing_flag && rt.enclosing_key != key) {
        node = lookup(rt, rt.enclosing_key);
        if (node != nullptr && node->planted) return &node->context;
    }
    qlm_fatal("qlm: landing 0x%lx was never planted on this thread and nothing encloses it, "
              "so there is nowhere to jump to\n",
              static_cast<unsigned long>(key));
}

std::int32_t landing_depth() { return thread_runtime().depth; }

void landing_unwind(std::int32_t d) {
    ThreadRuntime& rt = thread_runtime();
    if (d >= rt.depth) return;
    // Depth 5 unwound to 3 clears slots 4 and 3 and leaves 0 to 2 alone.
    for (std::int32_t level = rt.depth - 1; level >= d; --level) {
        if (level < 0 || level >= kLandingDepthSlots) continue;
        if (LandingPlace* node = rt.depth_slots[level]) {
            node->planted = 0;
            rt.depth_slots[level] = nullptr;
        }
    }
    rt.depth = d;
}

void landing_set_enclosing(std::uint64_t key) {
    ThreadRuntime& rt = thread_runtime();
    rt.enclosing_flag = 1;
    rt.enclosing_key = key;
}

void landing_clear_enclosing() { thread_runtime().enclosing_flag = 0; }

void landing_unplant_range(std::uint64_t low, std::uint64_t high) {
    ThreadRuntime& rt = thread_runtime();
    for (LandingPlace* head : rt.buckets) {
        for (LandingPlace* node = head; node != nullptr; node = node->next) {
            if (node->key >= low && node->key < high) node->planted = 0;
        }
    }
}

void landing_clear_all() {
    ThreadRuntime& rt = thread_runtime();
    for (LandingPlace*& head : rt.buckets) {
        while (head != nullptr) {
            LandingPlace* next = head->next;
            std::free(head);
            head = next;
        }
    }
    for (LandingPlace*& slot : rt.depth_slots) slot = nullptr;
    rt.depth = 0;
    rt.enclosing_flag = 0;
}

}  // namespace lorvana
