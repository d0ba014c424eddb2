// Mailbox: posting, sending, receiving, closing and flushing, with every
// message accounted for.
#include "platform/messages/mailbox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "platform/mailbox_test_support.h"
#include "platform/sys/sys.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

using test::RalTestThread;
using test::Tally;
using test::TallyMessage;
using test::wait_until;

// Receives one message, runs it, marks it handled, completes and releases
// it: what a worker does.
void consume_one(Mailbox& box, bool& executed_before_complete) {
    MessageBase* m = nullptr;
    ASSERT_EQ(box.receive(&m, 0, nullptr), 1);
    ASSERT_NE(m, nullptr);
    m->execute();
    m->setHandled(true);
    // Set before complete(), because complete() is what lets a waiting sender return.
    executed_before_complete = true;
    box.complete(m);
    // This drops the queue's reference, which receive() handed over along with the message. If the
    // creator has already released its own, the message dies here.
    m->release();
}

using MailboxTest = test::MessageTest;

// A ring of 64 slots takes 63 messages; the 64th post is the one that doubles it to 128. Growth
// must neither lose nor reorder what is already queued, so the ids are checked one by one
// afterwards.
TEST_F(MailboxTest, SixtyFourPostsGrowTheRingTo128AndComeOutInOrder) {
    {
        // The inner block ends the mailbox before the tally is checked, so a message it still held
        // at the end is counted as well.
        Mailbox box;
        EXPECT_EQ(box.ringCapacity(), 64u);
        std::vector<TallyMessage*> sent;
        for (int id = 0; id < 64; ++id) {
            TallyMessage* m = TallyMessage::make(&tally_, id);
            ASSERT_NE(m, nullptr);
            ASSERT_EQ(box.post(m), kMailboxDone);
            sent.push_back(m);
        }
        EXPECT_EQ(box.ringCapacity(), 128u);
        EXPECT_EQ(box.queued(), 64u);
        EXPECT_EQ(sent[10]->referenceCount(), 2);  // creator and queue
        for (TallyMessage* m : sent) m->release();  // the queue keeps them alive
        EXPECT_EQ(tally_.destructions(0), 0);

        for (int id = 0; id < 64; ++id) {
            MessageBase* m = nullptr;
            ASSERT_EQ(box.receive(&m, 0, nullptr), 1);
            ASSERT_NE(m, nullptr);
            // The downcast holds because nothing but TallyMessage objects was posted to this box.
            EXPECT_EQ(static_cast<TallyMessage*>(m)->id(), id);
            box.complete(m);
            m->release();
        }
        // Starts as a non-null junk pointer, so the nullptr expected below proves that receive()
        // wrote it.
        MessageBase* none = reinterpret_cast<MessageBase*>(1);
        // An empty queue still answers 1, with a null message, once the wait of 1 runs out. The
        // receives that pass 0 count on getting a message, even if the consumer arrives before the
        // sender.
        EXPECT_EQ(box.receive(&none, 1, nullptr), 1);
        EXPECT_EQ(none, nullptr);
    }
    tally_.expect_each_destroyed_once(64);
}

TEST_F(MailboxTest, AClosedMailboxRefusesPostsAndSendsAtOnceUntilOpened) {
    {
        Mailbox box;
        TallyMessage* m = TallyMessage::make(&tally_, 0);
        box.close();
        EXPECT_TRUE(box.isClosed());
        EXPECT_EQ(box.post(m), kMailboxClosed);
        EXPECT_EQ(m->referenceCount(), 1);  // no reference taken
        EXPECT_EQ(box.send(m), kMailboxClosed);  // no consumer: waiting would hang
        EXPECT_EQ(m->referenceCount(), 1);
        box.open();
        EXPECT_EQ(box.post(m), kMailboxDone);
        EXPECT_EQ(m->referenceCount(), 2);
        // The queue now holds the last reference, so the flush in close() has to destroy the
        // message.
        m->release();
        box.close();  // flushes it unexecuted
        EXPECT_EQ(box.queued(), 0u);
    }
    EXPECT_TRUE(tally_.order().empty());
    tally_.expect_each_destroyed_once(1);
}

TEST_F(MailboxTest, SendReturnsOnlyAfterTheConsumerExecutedAndCompleted) {
    {
        Mailbox box;
        // A plain bool is enough: it is written before complete() and read after send() has
        // returned, and that hand-over orders the two threads.
        bool completing = false;
        RalTestThread consumer([&] {
            MessageBase* m = nullptr;
            ASSERT_EQ(box.receive(&m, 0, nullptr), 1);
            sysSleepMs(50);  // a late consumer: a send that did not wait would return now
            m->execute();
            m->setHandled(true);
            completing = true;
            box.complete(m);
            m->release();
        });
        TallyMessage* m = TallyMessage::make(&tally_, 0);
        EXPECT_EQ(box.send(m), kMailboxDone);
        EXPECT_TRUE(completing);
        EXPECT_EQ(tally_.order(), std::vector<int>{0});
        // The consumer releases its reference after complete(), so send() can return while that
        // reference is still held. Without this join the count below could read 2.
        consumer.join();
        EXPECT_EQ(m->referenceCount(), 1);  // the sender's and the queue's are gone
        m->release();
    }
    tally_.expect_each_destroyed_once(1);
}

TEST_F(MailboxTest, CloseWakesTheSenderOfAQueuedMessageWithTwo) {
    {
        Mailbox box;
        TallyMessage* m = TallyMessage::make(&tally_, 0);
        std::atomic<int> answer{-1};
        RalTestThread sender([&] { answer = box.send(m); });
        // A count of 3 shows that the message is in the queue. Closing earlier could have send()
        // refused at the door, which gives the same answer without ever waking a waiting sender.
        wait_until([&] { return m->referenceCount() == 3; });  // creator, sender, queue
        box.close();
        sender.join();
        EXPECT_EQ(answer.load(), kMailboxClosed);
        EXPECT_TRUE(tally_.order().empty());
        EXPECT_EQ(m->referenceCount(), 1);
        m->release();
    }
    tally_.expect_each_destroyed_once(1);
}

TEST_F(MailboxTest, CloseDuringExecutionLetsTheSenderGetOne) {
    {
        Mailbox box;
        // These two flags hold the message in mid-execution: inside tells the test that the body
        // has begun, go_on lets it end. So close() falls between receive() and complete().
        std::atomic<bool> inside{false};
        std::atomic<bool> go_on{false};
        TallyMessage* m = TallyMessage::make(&tally_, 0, [&] {
            inside = true;
            wait_until([&] { return go_on.load(); });
        });
        std::atomic<int> answer{-1};
        RalTestThread sender([&] { answer = box.send(m); });
        bool done = false;
        RalTestThread consumer([&] { consume_one(box, done); });
        wait_until([&] { return inside.load(); });
        box.close();  // nothing queued to flush; the message is in hand
        go_on = true;
        sender.join();
        consumer.join();
        EXPECT_EQ(answer.load(), kMailboxDone);
        m->release();
    }
    tally_.expect_each_destroyed_once(1);
}

TEST_F(MailboxTest, ManySendersOneConsumerEveryMessageRunsAndDiesOnce) {
    constexpr int kSenders = 4;
    constexpr int kEach = 25;
    {
        Mailbox box;
        std::atomic<int> ones{0};
        std::vector<std::unique_ptr<RalTestThread>> senders;
        for (int s = 0; s < kSenders; ++s) {
            senders.push_back(std::make_unique<RalTestThread>([&, s] {
                for (int i = 0; i < kEach; ++i) {
                    // Ids do not overlap between senders: sender 3 at i = 24 makes 3 * 25 + 24 =
                    // 99, the last of 100.
                    TallyMessage* m = TallyMessage::make(&tally_, s * kEach + i);
                    // Each sender waits for its message before making the next, so at most four
                    // are queued at once and the ring never has to grow.
                    if (box.send(m) == kMailboxDone) ++ones;
                    m->release();
                }
            }));
        }
        RalTestThread consumer([&] {
            // The consumer takes exactly as many messages as are sent. If one send were refused,
            // the last receive would wait for a message that never comes.
            for (int i = 0; i < kSenders * kEach; ++i) {
                bool done = false;
                consume_one(box, done);
            }
        });
        for (auto& s : senders) s->join();
        consumer.join();
        EXPECT_EQ(ones.load(), kSenders * kEach);
    }
    EXPECT_EQ(tally_.order().size(), static_cast<std::size_t>(kSenders * kEach));
    tally_.expect_each_destroyed_once(kSenders * kEach);
}

TEST_F(MailboxTest, APostTheRingCannotTakeAnswersZeroAndTakesNoReference) {
    {
        Mailbox box;
        std::vector<TallyMessage*> mine;
        // All messages are made before the drought, so the only memory the failing post needs is
        // for the larger ring.
        for (int id = 0; id < 64; ++id) mine.push_back(TallyMessage::make(&tally_, id));
        for (int id = 0; id < 63; ++id) ASSERT_EQ(box.post(mine[id]), kMailboxDone);
        {
            test::ArenaDrought drought;
            EXPECT_EQ(box.post(mine[63]), kMailboxFailed);  // would have to grow
        }
        EXPECT_EQ(mine[63]->referenceCount(), 1);
        EXPECT_EQ(box.queued(), 63u);
        // The same message goes in once the drought's block has ended, so the failed growth left
        // the ring usable.
        EXPECT_EQ(box.post(mine[63]), kMailboxDone);
        for (TallyMessage* m : mine) m->release();
        // The creators' references are gone by now, so this flush destroys all 64 messages
        // unexecuted.
        box.close();
    }
    EXPECT_TRUE(tally_.order().empty());
    tally_.expect_each_destroyed_once(64);
}

}  // namespace
}  // namespace lorvana
