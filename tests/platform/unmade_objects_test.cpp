// Objects whose locks or events the handle table refused: each says it was
// not made, refuses its work, and never runs unlocked or spins.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/messages/callback_mailbox.h"
#include "platform/messages/command_queue_thread.h"
#include "platform/sync/event_semaphore.h"
#include "platform/messages/shared_object_cache.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

class Idle : public CommandQueueThread {};

// In a fresh process with a full table: exit status 0 when every object
// reports itself not made and refuses.
[[noreturn]] void objects_in_a_full_table() {
    test::fill_handle_table();
    bool ok = true;
    CallbackMailbox box;
    ok &= !box.made();
    ok &= !box.postCallback(1, 2);
    box.setAwaitedSync(5);
    ok &= box.waitSync() == kSyncFailed;  // once spun here for ever
    ok &= box.pollSync() == kSyncFailed;

    SharedObjectCache cache;
    ok &= !cache.made();
    SharedObjectEntry* entry = nullptr;
    ok &= cache.create(nullptr, &entry) == kCacheNoMemory && entry == nullptr;

    EventSemaphore semaphore(0);
    ok &= !semaphore.made();
    ok &= semaphore.wait();  // neither counts nor waits

    Idle* worker = arena_new<Idle>();
    ok &= worker != nullptr && !worker->made();
    ok &= worker->start(0) == 0 && worker->state() == kThreadStartFailed;
    worker->destroy(1);
    std::exit(ok ? 0 : 1);
}

TEST(UnmadeObjects, ReportThemselvesAndRefuseTheirWork) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(objects_in_a_full_table(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lorvana
