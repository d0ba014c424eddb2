// The arena's indexed searches must place every block where a linear first
// fit over the address-ordered free list places it. The test keeps such a
// walk of its own over a model of the free list and checks every address
// handed out, and from time to time every free header and link, against it.
#include "platform/region/region.h"
#include "platform/child_check.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <random>
#include <vector>

namespace lorvana {
namespace {

// The free list as the walk sees it: region value -> block size.
class FirstFitModel {
public:
    explicit FirstFitModel(std::uint64_t region_size) {
        free_[16] = static_cast<std::uint32_t>(region_size - 16);
    }

    // The region value of the block's data, or 0 when nothing fits.
    std::uint32_t alloc(std::uint64_t n) {
        const std::uint64_t need = (n + 15) & ~std::uint64_t{15};
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            if (it->second < need + 16) continue;
            const std::uint32_t at = it->first;
            const std::uint32_t size = it->second;
            free_.erase(it);
            if (size >= need + 48) {
                free_[static_cast<std::uint32_t>(at + need + 16)] = static_cast<std::uint32_t>(size - need - 16);
                used_[at] = static_cast<std::uint32_t>(need + 16);
            } else {
                used_[at] = size;
            }
            return at + 16;
        }
        return 0;
    }

    void release(std::uint32_t data) {
        const std::uint32_t at = data - 16;
        std::uint32_t size = used_.at(at);
        used_.erase(at);
        auto next = free_.lower_bound(at);
        if (next != free_.end() && next->first == at + size) {
            size += next->second;
            next = free_.erase(next);
        }
        if (next != free_.begin()) {
            auto before = std::prev(next);
            if (before->first + before->second == at) {
                before->second += size;
                return;
            }
        }
        free_[at] = size;
    }

    std::uint32_t usable(std::uint32_t data) const { return used_.at(data - 16) - 16; }

    // Every block header as the model says it must be.
    bool matches(const char* base) const {
        for (auto it = free_.begin(); it != free_.end(); ++it) {
            const auto* h = reinterpret_cast<const ArenaBlock*>(base + it->first);
            const auto next = std::next(it);
            const std::uint32_t link = next == free_.end() ? 0 : next->first;
            if (h->mark != kArenaMark || h->used != 0 || h->size != it->second || h->link != link) return false;
        }
        for (const auto& [at, size] : used_) {
            const auto* h = reinterpret_cast<const ArenaBlock*>(base + at);
            if (h->mark != kArenaMark || h->used != 1 || h->size != size) return false;
        }
        return true;
    }

private:
    std::map<std::uint32_t, std::uint32_t> free_;
    std::map<std::uint32_t, std::uint32_t> used_;
};

// Size mixes: holes of a few sizes that leaves fill and empty, with now and
// then a block far larger than any hole.
struct Mix {
    const char* name;
    std::uint32_t small_max;
    std::uint32_t large_every;  // one request in this many is large
    std::uint32_t large_max;
    std::size_t slots;
};

TEST(ArenaPlacement, IndexedSearchesPlaceAsALinearFirstFit) {
    const Mix mixes[] = {
        {"many small holes", 64, 50, 4096, 3000},
        {"mixed", 600, 8, 40000, 800},
        {"frame-stack sized", 200, 20, 4u << 20, 60},
    };
    for (const Mix& mix : mixes) {
        SCOPED_TRACE(mix.name);
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EXPECT_EXIT(
            {
                void* first = region_malloc(1);  // makes the region
                char* base = region_base();
                FirstFitModel model(region_size());
                CHILD_CHECK(model.alloc(1) == region_value(first));
                std::vector<void*> held(mix.slots, nullptr);
                held[0] = first;
                std::mt19937 rng(77);
                for (int step = 0; step < 40000; ++step) {
                    void*& slot = held[rng() % held.size()];
                    const std::uint64_t n = rng() % mix.large_every == 0 ? 1 + rng() % mix.large_max
                                                                          : 1 + rng() % mix.small_max;
                    if (slot != nullptr && rng() % 4 == 0) {
                        // Grows in place only when it still fits.
                        const std::uint32_t old = region_value(slot);
                        std::uint32_t expected = old;
                        if (model.usable(old) < ((n + 15) & ~std::uint64_t{15})) {
                            expected = model.alloc(n);
                            if (expected != 0) model.release(old);
                        }
                        void* moved = region_realloc(slot, n);
                        CHILD_CHECK(expected != 0 ? moved != nullptr && region_value(moved) == expected
                                                  : moved == nullptr);
                        if (moved != nullptr) slot = moved;
                    } else if (slot != nullptr) {
                        model.release(region_value(slot));
                        region_free(slot);
                        slot = nullptr;
                    } else {
                        const std::uint32_t expected = model.alloc(n);
                        slot = region_malloc(n);
                        CHILD_CHECK(expected != 0 ? slot != nullptr && region_value(slot) == expected
                                                  : slot == nullptr);
                    }
                    if (step % 997 == 0) CHILD_CHECK(model.matches(base) && arena_census().sound);
                }
                for (void*& p : held) {
                    if (p == nullptr) continue;
                    model.release(region_value(p));
                    region_free(p);
                }
                CHILD_CHECK(model.matches(base));
                const ArenaCensus c = arena_census();
                CHILD_CHECK(c.sound && c.used_blocks == 0 && c.free_blocks == 1);
                _exit(0);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(ArenaPlacementDeathTest, ADamagedHoleThatASearchReadsIsReported) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A hole in front of the freed block, in the same stretch of the region:
    // finding the freed block's predecessor reads it.
    EXPECT_DEATH(
        {
            region_malloc(32);
            void* b = region_malloc(32);
            void* c = region_malloc(32);
            region_malloc(32);
            region_free(b);
            const_cast<ArenaBlock*>(static_cast<const ArenaBlock*>(b) - 1)->mark = 0x0BAD0BAD;
            region_free(c);
        },
        "qlm: arena block at 0x[0-9a-f]+ has lost its mark \\(mark=0bad0bad size=48 used=0\\)\n"
        "qlm: the block in front is at 0x[0-9a-f]+, 48 bytes, in use, asked for from [0-9a-f]{8}\n");
}

}  // namespace
}  // namespace lorvana
