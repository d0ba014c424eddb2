/*
 * Checks the frame stack that each thread has for itself. The first frame_alloc takes a block from
 * the arena, later calls move frame_top up through it, and frame_release moves the top back down
 * to a given frame. The block returns to the arena through thread_runtime_release or when the
 * thread ends. The tests use threads of their own, so each begins without a block and cannot
 * disturb another's top.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/region/region.h"
#include "platform/threads/thread_runtime.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

// Needs a stack that already exists: before the first frame_alloc the top is not yet the address
// which that call returns.
std::ptrdiff_t moved_by(std::size_t n) {
    char* before = thread_runtime().frame_top;
    void* frame = frame_alloc(n);
    EXPECT_EQ(frame, before);
    return thread_runtime().frame_top - before;
}

TEST(FrameStack, FramesAreBumpedInSixteenByteSteps) {
    // Run on a thread of its own so that the stack starts empty.
    std::thread([] {
        // A request for 0 bytes still creates the stack, but leaves the top at its base.
        void* first = frame_alloc(0);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(thread_runtime().frame_limit - thread_runtime().frame_base,
                  static_cast<std::ptrdiff_t>(kFrameStackSize));
        EXPECT_EQ(first, thread_runtime().frame_base);
        const struct {
            std::size_t request;
            std::ptrdiff_t step;
        } cases[] = {{0, 0}, {1, 16}, {16, 16}, {17, 32}, {504, 512}};
        for (const auto& c : cases) EXPECT_EQ(moved_by(c.request), c.step) << c.request;

        void* mark = frame_alloc(64);
        frame_alloc(128);
        frame_alloc(256);
        frame_release(nullptr);  // ignored
        EXPECT_EQ(thread_runtime().frame_top - static_cast<char*>(mark), 64 + 128 + 256);
        frame_release(mark);     // releases every later frame too
        EXPECT_EQ(thread_runtime().frame_top, mark);
        thread_runtime_release();
    }).join();
}

TEST(FrameStack, RequestPastTheLimitFailsAndLeavesTheTop) {
    std::thread([] {
        void* base = frame_alloc(1000);
        ASSERT_NE(base, nullptr);
        char* top = thread_runtime().frame_top;
        EXPECT_EQ(frame_alloc(kFrameStackSize), nullptr);
        // Rounding SIZE_MAX up to a multiple of 16 would wrap round to 0, so it has to be refused
        // and not treated as an empty frame.
        EXPECT_EQ(frame_alloc(SIZE_MAX), nullptr);
        EXPECT_EQ(thread_runtime().frame_top, top);
        // The 1000 bytes above took 1008, so the rest is also a multiple of 16 and rounding adds
        // nothing to it.
        const std::size_t rest = static_cast<std::size_t>(thread_runtime().frame_limit - top);
        EXPECT_EQ(frame_alloc(rest), top);  // exactly up to the limit is fine
        EXPECT_EQ(frame_alloc(1), nullptr);
        frame_release(base);
        EXPECT_NE(frame_alloc(4096), nullptr);
        thread_runtime_release();
    }).join();
}

TEST(FrameStack, EndingThreadGivesItsStackBack) {
    ASSERT_TRUE(test::quiesce());  // earlier tests' threads are done with the arena
    const std::uint64_t baseline = arena_census().used_bytes;
    // No release is called here: the end of the thread alone must return the block.
    std::thread([] { ASSERT_NE(frame_alloc(100), nullptr); }).join();
    EXPECT_EQ(arena_census().used_bytes, baseline);

    std::thread([baseline] {
        char* first = static_cast<char*>(frame_alloc(32));
        ASSERT_NE(first, nullptr);
        EXPECT_GT(arena_census().used_bytes, baseline);
        thread_runtime_release();
        EXPECT_EQ(thread_runtime().frame_base, nullptr);
        EXPECT_EQ(arena_census().used_bytes, baseline);
        thread_runtime_release();  // a second release finds nothing to do
        // The next frame takes a fresh block.
        ASSERT_NE(frame_alloc(32), nullptr);
        EXPECT_NE(thread_runtime().frame_base, nullptr);
    }).join();
    // Covers the second block too, which was taken after the explicit release and returned only by
    // the thread's end.
    EXPECT_EQ(arena_census().used_bytes, baseline);
}

TEST(FrameStack, NoRoomForTheStackIsRetriedLater) {
    std::thread([] {
        // Fill the arena until no 4 MiB block is left.
        std::vector<void*> taken;
        for (void* p; (p = region_malloc(kFrameStackSize)) != nullptr;) taken.push_back(p);
        ASSERT_FALSE(taken.empty());
        EXPECT_EQ(frame_alloc(16), nullptr);
        // The failed attempt leaves the base null, so the next frame_alloc tries for a block
        // again.
        EXPECT_EQ(thread_runtime().frame_base, nullptr);
        // Giving back one block of exactly the stack's size makes room for it.
        region_free(taken.back());
        taken.pop_back();
        EXPECT_NE(frame_alloc(16), nullptr);
        thread_runtime_release();
        for (void* p : taken) region_free(p);
    }).join();
    EXPECT_TRUE(arena_census().sound);
}

}  // namespace
}  // namespace lorvana
