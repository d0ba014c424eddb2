/*
 * Checks the region allocator and the separate low region: where blocks land, how they split and
 * merge, which requests are refused, and which message ends a process that misuses or damages
 * them. The first allocation makes the region and the tests of one process share it, so tests that
 * depend on exact layout start a new process, through in_fresh_process or a threadsafe death test.
 * Several others hold whatever blocks earlier tests left behind. The randomized test drives the
 * same calls from one or four threads and compares the arena's census with its own records.
 */
#include "platform/region/region.h"
#include "platform/child_check.h"
#include "platform/ral_test_support.h"
#include "sanitizer_build.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace lorvana {
namespace {

// Runs `body` in a freshly started copy of this test program, so that the
// region does not exist yet when it begins.
template <class Body>
void in_fresh_process(Body body) {
    // The threadsafe style starts the program anew instead of only forking, which is what leaves
    // the region unmade. The child ends with status 0 after the body, so a failed EXPECT_ inside
    // it would go unnoticed; bodies use CHILD_CHECK instead.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The 16-byte header sits directly in front of the data, so one ArenaBlock back from the data
// pointer is the block's own header.
const ArenaBlock* header_of(const void* p) { return static_cast<const ArenaBlock*>(p) - 1; }

std::uint32_t usable_size(const void* p) {
    std::uint32_t usable = 0;
    arena_block_info(p, nullptr, &usable);
    return usable;
}

bool is_used_block(const void* p) { return arena_block_info(p, nullptr, nullptr); }

TEST(Region, FirstAllocationsLayOutTheRegion) {
    in_fresh_process([] {
            CHILD_CHECK(region_base() == nullptr);
            void* one = region_malloc(1);
            // Block headers start at offset 16, so the first data lies at 16 + 16 = 32. One byte
            // rounds up to 16, which makes the block 32 bytes and puts the next header at 48.
            CHILD_CHECK(region_value(one) == 32);
            const ArenaBlock* h = header_of(one);
            std::uint32_t tag = 0;
            CHILD_CHECK(arena_block_info(one, &tag, nullptr));
            // In a used block the link field carries the tag of the request; in a free block it is
            // the link to the next free block, 0 at the end of the list.
            CHILD_CHECK(h->mark == 0x514C4D41 && h->size == 32 && h->used == 1 && h->link == tag);
            CHILD_CHECK(tag != 0);
            // The rest of the region is one free block right behind it.
            const auto* rest = reinterpret_cast<const ArenaBlock*>(region_base() + 48);
            CHILD_CHECK(rest->mark == kArenaMark && rest->used == 0 && rest->link == 0);
            CHILD_CHECK(rest->size == region_size() - 48);
            void* seventeen = region_malloc(17);
            // 17 rounds up to 32, plus 16 for the header gives a 48-byte block at 48, with its
            // data at 64.
            CHILD_CHECK(region_value(seventeen) == 64);
            CHILD_CHECK(header_of(seventeen)->size == 48);
        });
}

TEST(Region, SplitsOnlyWhenThirtyTwoBytesRemain) {
    // A freed 80-byte block between used ones is the first fit for each
    // request; it is split only when at least 32 bytes would remain.
    in_fresh_process([] {
            struct Case {
                std::size_t request;
                std::uint32_t handed_out;  // size of the block given
                std::uint32_t remainder;   // free block split off, 0 for none
            };
            // The size needed is the request rounded up to 16, plus the header. For 33 that is 48
            // + 16 = 64, and the 16 bytes left over could not form a block of 32, so all 80 are
            // handed out. For 32 it is 48, which leaves exactly 32.
            const Case cases[] = {
                {64, 80, 0},   // need + 16 == 80
                {49, 80, 0},   // need 64
                {33, 80, 0},   // need 48: 80 is need + 32, too little to split
                {32, 48, 32},  // need 32: 80 is need + 48
                {1, 32, 48},
            };
            for (const Case& c : cases) {
                void* hole = region_malloc(64);
                // The fence keeps the freed hole from merging with the free rest of the region;
                // without it the hole would not stay an 80-byte block.
                void* fence = region_malloc(16);
                region_free(hole);
                void* p = region_malloc(c.request);
                CHILD_CHECK(p == hole);
                CHILD_CHECK(header_of(p)->size == c.handed_out);
                if (c.remainder != 0) {
                    const auto* rest = reinterpret_cast<const ArenaBlock*>(
                        static_cast<char*>(p) - 16 + c.handed_out);
                    CHILD_CHECK(rest->mark == kArenaMark && rest->used == 0 && rest->size == c.remainder);
                }
                CHILD_CHECK(arena_census().sound);
                region_free(p);
                region_free(fence);
                // Releasing p joins it with any remainder, and releasing the fence joins that with
                // the rest. Each case therefore starts from one free block, and the hole is again
                // the lowest fit.
                CHILD_CHECK(arena_census().free_blocks == 1);
            }
        });
}

TEST(Region, FreeMergesWithBothNeighbours) {
    // Neighbours in address order need an arena whose free space is one
    // block: a fresh one, whatever earlier tests left behind.
    in_fresh_process([] {
            void* a = region_malloc(100);
            void* b = region_malloc(100);
            void* c = region_malloc(100);
            void* fence = region_malloc(16);
            // 100 rounds up to 112, and the 16-byte header brings each block to 128, the distance
            // between neighbours.
            CHILD_CHECK(static_cast<char*>(b) == static_cast<char*>(a) + 128);
            CHILD_CHECK(static_cast<char*>(c) == static_cast<char*>(b) + 128);
            region_free(a);
            region_free(c);
            // a and c go first so that this one release has to join three blocks into one of 384
            // bytes, which keeps the header of a, the lowest address.
            region_free(b);  // touches free blocks on both sides
            CHILD_CHECK(!is_used_block(a));
            CHILD_CHECK(header_of(a)->size == 3u * 128);
            CHILD_CHECK(arena_census().sound);
            region_free(fence);
            CHILD_CHECK(arena_census().sound);
        });
}

TEST(Region, MallocAndCallocRefuseEmptyAndOverflowingRequests) {
    EXPECT_EQ(region_malloc(0), nullptr);
    EXPECT_EQ(region_calloc(0, 8), nullptr);
    EXPECT_EQ(region_calloc(8, 0), nullptr);
    // The product does not fit in 64 bits, so the multiplication itself has to be guarded, not
    // just the size that comes out of it.
    EXPECT_EQ(region_calloc(SIZE_MAX / 2, 4), nullptr);
    // 2^40 does not fit the 32-bit size of a block header; cut to 32 bits it would be 0.
    EXPECT_EQ(region_malloc(std::size_t{1} << 40), nullptr);
    EXPECT_TRUE(arena_census().sound);
}

TEST(Region, CallocZeroFillsAReusedBlock) {
    auto* dirty = static_cast<unsigned char*>(region_malloc(256));
    std::memset(dirty, 0xAB, 256);
    region_free(dirty);
    // 16 times 16 is the same 256 bytes, so first fit returns to the block just filled with 0xAB,
    // and stale bytes would show.
    auto* clean = static_cast<unsigned char*>(region_calloc(16, 16));
    ASSERT_NE(clean, nullptr);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(clean[i], 0) << i;
    region_free(clean);
}

TEST(Region, StrdupCopiesWithTerminator) {
    // The text takes 16 bytes in UTF-8 because of the accented letter, so the terminator is the
    // 17th byte and does not fit in a 16-byte data area.
    char* s = region_strdup("ponto e vírgula");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "ponto e vírgula");
    EXPECT_NE(region_value(s), 0u);
    region_free(s);
    EXPECT_EQ(region_strdup(nullptr), nullptr);
}

TEST(Region, ReallocKeepsFitsAndMovesGrowth) {
    auto* p = static_cast<char*>(region_malloc(40));  // usable 48
    for (int i = 0; i < 40; ++i) p[i] = static_cast<char>(i);
    EXPECT_EQ(region_realloc(p, 8), p);   // shrink
    EXPECT_EQ(region_realloc(p, 48), p);  // still fits the usable size
    EXPECT_EQ(usable_size(p), 48u);

    auto* grown = static_cast<char*>(region_realloc(p, 4000));
    ASSERT_NE(grown, nullptr);
    // Growth past the usable size takes a new block even if the space behind the old one is free,
    // so callers must not keep the old pointer.
    EXPECT_NE(grown, p);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(grown[i], static_cast<char>(i));
    EXPECT_FALSE(is_used_block(p));  // the old block was given back
    EXPECT_GE(usable_size(grown), 4000u);

    // A grow that cannot be met answers null and keeps the old block.
    EXPECT_EQ(region_realloc(grown, std::size_t{1} << 31), nullptr);
    EXPECT_TRUE(is_used_block(grown));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(grown[i], static_cast<char>(i));

    // Null here means the block was released, unlike the null of a failed grow above, after which
    // the caller still owns the block.
    EXPECT_EQ(region_realloc(grown, 0), nullptr);
    EXPECT_FALSE(is_used_block(grown));
    void* fresh = region_realloc(nullptr, 24);
    EXPECT_TRUE(is_used_block(fresh));
    region_free(fresh);
    EXPECT_TRUE(arena_census().sound);
}

TEST(Region, ValueOfAddresses) {
    EXPECT_EQ(region_value(nullptr), 0u);
    void* p = region_malloc(8);
    char* base = region_base();
    // A value is the byte offset from the region's base. Offset 0 stands for null, so the base
    // address itself has no value, and the largest one is region_size() - 1.
    EXPECT_EQ(region_value(p), static_cast<std::uint32_t>(static_cast<char*>(p) - base));
    EXPECT_EQ(region_address(region_value(p)), p);
    EXPECT_EQ(region_address(0), nullptr);
    EXPECT_EQ(region_value(base + region_size() - 1), region_size() - 1);
    region_free(p);
}

TEST(RegionDeathTest, ValuesOutsideTheRegionStop) {
    region_free(region_malloc(1));  // the region exists
    char* base = region_base();
    int local = 0;
    EXPECT_DEATH(region_value(base), "qlm: 0x[0-9a-f]+ is not in the region, so it cannot be a value\n");
    // One past the last byte is already outside, the counterpart of the last valid offset accepted
    // in ValueOfAddresses.
    EXPECT_DEATH(region_value(base + region_size()), "is not in the region, so it cannot be a value");
    EXPECT_DEATH(region_value(&local), "is not in the region, so it cannot be a value");
}

TEST(RegionDeathTest, ForeignAndRepeatedReleasesStop) {
    int local = 0;
    EXPECT_DEATH(region_free(&local), "qlm: 0x[0-9a-f]+ was given back to the arena and did not come from it\n");
    EXPECT_DEATH(region_realloc(&local, 64),
                 "qlm: 0x[0-9a-f]+ was handed to the arena to grow and did not come from it\n");
    // Allocated and released once in the parent, so that the release inside the death test is the
    // second one.
    void* p = region_malloc(64);
    region_free(p);
    EXPECT_DEATH(region_free(p), "qlm: 0x[0-9a-f]+ was given back to the arena and is already free\n");
}

TEST(RegionDeathTest, DamagedHeaderIsReportedWithTheBlockInFront) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Fresh process: the front block is the first one, the victim follows.
    EXPECT_DEATH(
        {
            region_malloc(32);
            void* victim = region_malloc(32);
            const_cast<ArenaBlock*>(header_of(victim))->mark = 0x12345678;
            region_free(victim);
        },
        "qlm: arena block at 0x[0-9a-f]+ has lost its mark \\(mark=12345678 size=48 used=1\\)\n"
        "qlm: the block in front is at 0x[0-9a-f]+, 48 bytes, in use, asked for from [0-9a-f]{8}\n");
    // The front block is released before the damage, so the report calls it free and names no
    // requester. A size of 40 is impossible because block sizes are multiples of 16.
    EXPECT_DEATH(
        {
            void* front = region_malloc(32);
            void* victim = region_malloc(32);
            region_malloc(32);
            region_free(front);
            const_cast<ArenaBlock*>(header_of(victim))->size = 40;
            region_free(victim);
        },
        "qlm: arena block at 0x[0-9a-f]+ has an impossible size \\(mark=514c4d41 size=40 used=1\\)\n"
        "qlm: the block in front is at 0x[0-9a-f]+, 48 bytes, free\n");
    // A free block whose mark is lost stops the next allocation that walks it.
    EXPECT_DEATH(
        {
            void* first = region_malloc(32);
            region_malloc(32);
            region_free(first);
            const_cast<ArenaBlock*>(header_of(first))->mark = 0;
            region_malloc(8);
        },
        "qlm: arena block at 0x[0-9a-f]+ has lost its mark \\(mark=00000000 size=48 used=0\\)\n");
}

TEST(RegionDeathTest, FallsBackToASmallerRegionWhenAddressSpaceIsShort) {
    if (test::kSanitized) GTEST_SKIP() << "sanitizers reserve more address space than a limit allows";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Must run before the child's first allocation, since that call makes the region. The first
    // number in statm is the process's total size in pages, so the limit becomes what is already
    // mapped plus spare. Exit codes 2 and 3 tell a failed setup from a failed check.
    auto limit_address_space = [](unsigned long spare) {
        unsigned long pages = 0;
        FILE* f = std::fopen("/proc/self/statm", "r");
        if (f == nullptr || std::fscanf(f, "%lu", &pages) != 1) _exit(2);
        std::fclose(f);
        const rlim_t limit = pages * static_cast<unsigned long>(sysconf(_SC_PAGESIZE)) + spare;
        const rlimit rl{limit, limit};
        if (setrlimit(RLIMIT_AS, &rl) != 0) _exit(3);
    };
    EXPECT_EXIT(
        {
            setenv("QLM_ARENA_TRACE", "", 1);
            limit_address_space(100ul << 20);  // room for 64 MiB, not 128
            CHILD_CHECK(region_malloc(1) != nullptr);
            CHILD_CHECK(region_size() == 67108864);
            _exit(0);
        },
        testing::ExitedWithCode(0), "qlm: arena at 0x[0-9a-f]+, 67108864 bytes\n");
    // 16 MiB is too little even for the 64 MiB fallback. The anchored pattern requires this
    // message to be the whole of the child's error output.
    EXPECT_DEATH(
        {
            limit_address_space(16ul << 20);
            region_malloc(1);
        },
        "^qlm: no room anywhere for the region; the engine cannot run on this machine\n$");
}

TEST(LowRegion, HoldsOneFullBlockBelowTwoGigabytes) {
    in_fresh_process([] {
            CHILD_CHECK(low_alloc(0) == nullptr);
            // 65512 bytes of data and a 24-byte header make 65536 bytes, so one byte more cannot
            // fit and one full-sized block leaves room for nothing else.
            CHILD_CHECK(low_alloc(65513) == nullptr);
            char* whole = static_cast<char*>(low_alloc(65512));
            CHILD_CHECK(whole != nullptr);
            CHILD_CHECK(reinterpret_cast<std::uintptr_t>(whole) + 65512 <= 0x80000000u);
            CHILD_CHECK(low_alloc(1) == nullptr);
            low_free(whole);
            // Reused and split once it is free again.
            char* a = low_strdup("marca 7");
            char* b = static_cast<char*>(low_alloc(3));
            CHILD_CHECK(a == whole && std::strcmp(a, "marca 7") == 0);
            // The text and its terminator fill 8 bytes, and the header of the next block takes 24,
            // so b starts 32 bytes after a.
            CHILD_CHECK(b == a + 8 + 24);
            CHILD_CHECK(reinterpret_cast<std::uintptr_t>(b) % 8 == 0);
            low_free(a);
            CHILD_CHECK(low_alloc(5) == a);  // the freed block fits again
        });
}

TEST(LowRegionDeathTest, ArenaAddressIsRefused) {
    void* arena = region_malloc(16);
    // Makes sure the low region exists, so the refusal below concerns the address and not a region
    // that was never made.
    low_free(low_alloc(8));
    EXPECT_DEATH(low_free(arena), "qlm: 0x[0-9a-f]+ was given back to the low region and did not come from it\n");
    region_free(arena);
}

// Random malloc/calloc/realloc/free from several threads. After every step
// the arena must be sound; alone, its used bytes must also match a shadow
// count of what the test holds, and with threads they must once all joined.
class RegionRandomized : public testing::TestWithParam<int> {};

// One slot of the randomized test: a null p means empty; otherwise the first n bytes at p all hold
// fill, so a write from another block shows up as a mismatch.
struct Held {
    unsigned char* p = nullptr;
    std::size_t n = 0;
    unsigned char fill = 0;
};

bool intact(const Held& h) {
    for (std::size_t i = 0; i < h.n; ++i) {
        if (h.p[i] != h.fill) return false;
    }
    return true;
}

// Reads the whole block's size, header included, from the header, because a block may be larger
// than the rounded request when the leftover was too small to split off.
std::uint64_t block_bytes(const void* p) { return header_of(p)->size; }

TEST_P(RegionRandomized, KeepsItsInvariants) {
    const int threads = GetParam();
    // A thread still finishing could release blocks after the baseline is read, and the
    // comparisons with it would then fail.
    ASSERT_TRUE(test::quiesce());  // earlier tests' threads are done with the arena
    const std::uint64_t baseline = arena_census().used_bytes;
    auto worker = [threads, baseline](unsigned seed, bool* ok) {
        std::mt19937 rng(seed);
        std::vector<Held> slots(64);
        std::uint64_t shadow = 0;
        for (int step = 0; step < 3000 && *ok; ++step) {
            Held& h = slots[rng() % slots.size()];
            const std::size_t n = (rng() % 8 == 0) ? 1 + rng() % 20000 : 1 + rng() % 300;
            if (h.p != nullptr && !intact(h)) *ok = false;
            // The old size leaves the shadow count before the operation, while its header still
            // describes this block; the new size is added once the operation is over.
            if (h.p != nullptr) shadow -= block_bytes(h.p);
            switch (rng() % 4) {
                case 0:
                    region_free(h.p);
                    h = {};
                    break;
                case 1: {
                    auto* q = static_cast<unsigned char*>(region_realloc(h.p, n));
                    if (q == nullptr) {
                        *ok = false;
                        break;
                    }
                    // Checks all h.n old bytes even when n is smaller: a shrink stays in the same
                    // block, so they still lie inside it, and a grow has to copy them.
                    if (h.p != nullptr && !intact({q, h.n, h.fill})) *ok = false;
                    h.p = q;
                    break;
                }
                default:
                    // Empty slots reach this with a null pointer, so the test relies on
                    // region_free accepting null, here as in the final loop.
                    region_free(h.p);
                    h.p = static_cast<unsigned char*>(rng() % 2 ? region_malloc(n) : region_calloc(n, 1));
                    if (h.p == nullptr) *ok = false;
                    break;
            }
            if (h.p != nullptr) {
                h.n = n;
                h.fill = static_cast<unsigned char>(rng());
                std::memset(h.p, h.fill, n);
                shadow += block_bytes(h.p);
            }
            const ArenaCensus c = arena_census();
            if (!c.sound) *ok = false;
            // With several threads the census also counts the blocks the others hold, so the exact
            // comparison is made only when running alone.
            if (threads == 1 && c.used_bytes != baseline + shadow) *ok = false;
        }
        for (Held& h : slots) {
            if (h.p != nullptr && !intact(h)) *ok = false;
        }
        for (Held& h : slots) region_free(h.p);
    };
    // Elements are char because each thread writes its own one at the same time; vector<bool>
    // packs its elements into shared words, and those writes would race.
    std::vector<char> ok(threads, 1);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        // t is captured by value, since the loop changes it while the thread may not have read it
        // yet.
        pool.emplace_back([&, t] {
            bool fine = true;
            worker(1234u + t, &fine);
            ok[t] = fine;
        });
    }
    for (auto& th : pool) th.join();
    for (int t = 0; t < threads; ++t) EXPECT_TRUE(ok[t]) << "thread " << t;
    const ArenaCensus end = arena_census();
    EXPECT_TRUE(end.sound);
    // Each worker releases all its slots before it ends, so after the joins the used bytes must be
    // back at the baseline for any number of threads.
    EXPECT_EQ(end.used_bytes, baseline);
}

INSTANTIATE_TEST_SUITE_P(Threads, RegionRandomized, testing::Values(1, 4));

// In a fresh process (nothing of the region in use, no other thread):
// exit status 0 when destroying forgets the region and the next
// allocation lays out a new one.
[[noreturn]] void destroy_and_begin_again() {
    void* p = region_malloc(100);
    bool ok = p != nullptr && region_base() != nullptr;
    region_free(p);
    region_destroy();
    ok &= region_base() == nullptr && region_size() == 0;
    // p is now an address from a region that is gone; the query must answer false for it.
    ok &= !arena_block_info(p, nullptr, nullptr);
    region_destroy();  // nothing left: a second one does nothing
    void* q = region_malloc(100);
    const ArenaCensus c = arena_census();
    // One used and one free block show that the new region holds only q and the undivided rest,
    // with nothing carried over from the old one.
    ok &= q != nullptr && region_base() != nullptr && c.sound && c.used_blocks == 1 && c.free_blocks == 1;
    // Unlike _exit, std::exit runs the exit handlers, here with q still allocated.
    std::exit(ok ? 0 : 1);
}

TEST(RegionDeathTest, DestroyForgetsTheRegionAndTheNextAllocationMakesANewOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(destroy_and_begin_again(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lorvana
