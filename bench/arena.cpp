// Arena allocation and frame-stack costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"

namespace {

void BM_RegionMallocFree(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        void* p = lorvana::region_malloc(size);
        benchmark::DoNotOptimize(p);
        lorvana::region_free(p);
    }
}
BENCHMARK(BM_RegionMallocFree)->Arg(16)->Arg(256)->Arg(4096)->Threads(1)->Threads(4);

// A malloc/free pair with range(0) blocks alive in front of the free space:
// first fit passes the holes between them (every other block is free, each
// too small for the request).
void BM_RegionPairWithLiveBlocks(benchmark::State& state) {
    std::vector<void*> live(static_cast<std::size_t>(state.range(0)) * 2);
    for (void*& p : live) p = lorvana::region_malloc(32);
    for (std::size_t i = 0; i < live.size(); i += 2) {
        lorvana::region_free(live[i]);
        live[i] = nullptr;
    }
    for (auto _ : state) {
        void* p = lorvana::region_malloc(256);
        benchmark::DoNotOptimize(p);
        lorvana::region_free(p);
    }
    for (void* p : live) lorvana::region_free(p);
}
BENCHMARK(BM_RegionPairWithLiveBlocks)->Arg(100)->Arg(10000);

// Many live blocks: the free list gets longer and first fit walks it.
void BM_RegionChurn(benchmark::State& state) {
    std::vector<void*> live(static_cast<std::size_t>(state.range(0)));
    for (std::size_t i = 0; i < live.size(); ++i) live[i] = lorvana::region_malloc(32 + (i % 7) * 48);
    for (std::size_t i = 0; i < live.size(); i += 2) {
        lorvana::region_free(live[i]);
        live[i] = nullptr;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        void*& slot = live[i];
        if (slot) {
            lorvana::region_free(slot);
            slot = nullptr;
        } else {
            slot = lorvana::region_malloc(32 + (i % 5) * 64);
        }
        i = (i + 7919) % live.size();
    }
    for (void* p : live) lorvana::region_free(p);
}
BENCHMARK(BM_RegionChurn)->Arg(100)->Arg(10000);

void BM_FrameAllocRelease(benchmark::State& state) {
    for (auto _ : state) {
        void* frame = lorvana::frame_alloc(256);
        benchmark::DoNotOptimize(frame);
        lorvana::frame_release(frame);
    }
}
BENCHMARK(BM_FrameAllocRelease);

}  // namespace
