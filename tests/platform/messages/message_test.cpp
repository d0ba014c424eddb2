// MessageBase: reference counting under its own lock, with the handle
// table well past its first page, and messages whose lock cannot be made.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/messages/message.h"
#include "platform/sync/mutex.h"
#include "platform/ral/ral.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using test::Tally;
using test::TallyMessage;

TEST(MessageBase, CountStaysExactUnderContentionWithManyLocksAlive) {
    // Thousands of other locks alive, as during a long utterance: the
    // message's own lock sits past the first page of the table.
    std::vector<std::unique_ptr<Mutex>> others;
    for (int i = 0; i < 3 * kRalPageSlots; ++i) others.push_back(std::make_unique<Mutex>());
    Tally tally;
    TallyMessage* m = TallyMessage::make(&tally, 1);
    ASSERT_NE(m, nullptr);
    EXPECT_GT(ralHandleCensus().slots, kRalPageSlots);

    constexpr int kThreads = 6;
    constexpr int kRounds = 4000;
    std::atomic<int> ready{0};
    {
        std::vector<std::unique_ptr<RalTestThread>> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.push_back(std::make_unique<RalTestThread>([&] {
                ready += 1;
                while (ready.load() < kThreads) {
                }
                for (int i = 0; i < kRounds; ++i) {
                    m->addRef();
                    m->addRef();
                    m->release();
                    m->release();
                }
            }));
        }
    }
    EXPECT_EQ(m->referenceCount(), 1);
    EXPECT_EQ(tally.destructions(1), 0);
    EXPECT_EQ(m->release(), 0);
    EXPECT_EQ(tally.destructions(1), 1);
}

// In a fresh process whose handle table is full: exit status 0 when no
// message is made without its lock.
[[noreturn]] void message_in_a_full_table() {
    test::fill_handle_table();
    Tally tally;
    std::exit(TallyMessage::make(&tally, 1) == nullptr && tally.destructions(1) == 1 ? 0 : 1);
}

TEST(MessageBase, NoMessageIsMadeWithoutItsLock) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(message_in_a_full_table(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace lorvana
