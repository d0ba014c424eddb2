// LinkedList and ListIterator.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "platform/containers/linked_list.h"
#include "platform/containers/value_list.h"
#include "platform/ral/ral.h"
#include "platform/region/region.h"
#include "platform/ral_test_support.h"

namespace lorvana {
namespace {

// Exercises a linked list of 64-bit values and its iterator, comparing whole contents with a
// vector read from the head along next. Edits are checked on the head and tail pointers as well as
// on the values, since a stale tail can stay hidden until the next append. The memory tests
// compare an arena census taken before and after, so they wait for earlier threads first, and a
// node that is not given back shows as extra used memory.
std::vector<std::uint64_t> values_of(const LinkedList& list) {
    std::vector<std::uint64_t> out;
    for (const ListNode* n = list.head(); n != nullptr; n = n->next) out.push_back(n->value);
    return out;
}

TEST(LinkedList, PushAndPopKeepHeadAndTail) {
    LinkedList list;
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.count(), 0u);
    list.popFront();  // nothing on an empty list

    ASSERT_EQ(list.pushFront(5), 1);
    EXPECT_EQ(list.head(), list.tail());
    list.popFront();
    EXPECT_TRUE(list.isEmpty());
    EXPECT_EQ(list.head(), nullptr);
    EXPECT_EQ(list.tail(), nullptr);

    // The list has just been emptied by popFront, so this append must set the head as well as the
    // tail. A tail still pointing at the freed node would be linked to instead.
    ASSERT_EQ(list.pushBack(2), 1);
    ASSERT_EQ(list.pushBack(3), 1);
    ASSERT_EQ(list.pushFront(1), 1);
    EXPECT_EQ(values_of(list), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(list.count(), 3u);
    EXPECT_EQ(list.tail()->value, 3u);
    EXPECT_EQ(list.tail()->next, nullptr);
    list.popFront();
    EXPECT_EQ(values_of(list), (std::vector<std::uint64_t>{2, 3}));
}

TEST(LinkedList, InsertAndRemoveAfterAnIterator) {
    LinkedList list;
    list.pushBack(1);
    list.pushBack(3);
    ListIterator it(&list);
    ASSERT_EQ(list.insertAfter(&it, 2), 1);  // middle
    EXPECT_EQ(values_of(list), (std::vector<std::uint64_t>{1, 2, 3}));

    it.toTail();
    ASSERT_EQ(list.insertAfter(&it, 4), 1);  // on the tail: appends and moves the tail
    EXPECT_EQ(list.tail()->value, 4u);
    EXPECT_EQ(values_of(list), (std::vector<std::uint64_t>{1, 2, 3, 4}));

    it.rewind();
    it.advance();  // on 2
    list.removeAfter(&it);  // removes 3
    EXPECT_EQ(values_of(list), (std::vector<std::uint64_t>{1, 2, 4}));
    // The iterator stays on 2 through both removals, because removeAfter takes out the following
    // node and not the current one.
    list.removeAfter(&it);  // removes the tail: 2 becomes the tail
    EXPECT_EQ(list.tail(), it.node());
    EXPECT_EQ(values_of(list), (std::vector<std::uint64_t>{1, 2}));
    list.removeAfter(&it);  // nothing after the tail
    EXPECT_EQ(list.count(), 2u);
    ASSERT_EQ(list.pushBack(9), 1);  // the new tail links correctly
    EXPECT_EQ(values_of(list), (std::vector<std::uint64_t>{1, 2, 9}));

    it.advance();
    it.advance();  // past the end
    EXPECT_FALSE(it.isValid());
    // With no current node there is no place to insert, so the call answers 0 and the count stays
    // at 3.
    EXPECT_EQ(list.insertAfter(&it, 7), 0);
    EXPECT_EQ(list.count(), 3u);
}

TEST(ListIterator, WalksTheList) {
    LinkedList list;
    for (std::uint64_t v : {10, 20, 30}) list.pushBack(v);
    ListIterator* it = list.iterator();
    ASSERT_NE(it, nullptr);
    EXPECT_EQ(it->node(), list.head());
    EXPECT_EQ(it->following()->value, 20u);
    EXPECT_FALSE(it->atTail());
    EXPECT_EQ(it->next()->value, 10u);     // answers, then steps
    // The next() above left the iterator on 20, so this moves to 30 and answers it.
    EXPECT_EQ(it->advance()->value, 30u);  // steps, then answers
    EXPECT_TRUE(it->atTail());
    EXPECT_EQ(it->following(), nullptr);
    EXPECT_EQ(it->next()->value, 30u);
    EXPECT_FALSE(it->isValid());
    EXPECT_EQ(it->next(), nullptr);
    EXPECT_EQ(it->advance(), nullptr);
    it->rewind();
    EXPECT_EQ(it->node()->value, 10u);
    it->toTail();
    EXPECT_EQ(it->node(), list.tail());
    // The caller owns what iterator() returns and gives its memory back to ral.
    ralMemFree(it);
}

TEST(LinkedList, NodesGoBackToTheArena) {
    ASSERT_TRUE(test::quiesce());  // no earlier thread still giving memory back
    const ArenaCensus before = arena_census();
    {
        LinkedList list;
        for (int i = 0; i < 50; ++i) list.pushBack(i);
        EXPECT_GT(arena_census().used_blocks, before.used_blocks);
        // Flag 0 gives back the nodes but not the list object, which is on the stack here. The
        // node pushed afterwards is left for the end of the scope.
        list.destroy(0);  // cleared, still usable
        EXPECT_TRUE(list.isEmpty());
        list.pushFront(1);
    }
    // destroy(1) also frees the list's own memory, so the object is built in a block from
    // ralMemAlloc and must not be used after that call.
    void* memory = ralMemAlloc(sizeof(LinkedList));
    ASSERT_NE(memory, nullptr);
    auto* placed = new (memory) LinkedList();
    placed->pushBack(1);
    placed->pushBack(2);
    placed->destroy(1);  // nodes and the list itself
    const ArenaCensus after = arena_census();
    EXPECT_TRUE(after.sound);
    EXPECT_EQ(after.used_blocks, before.used_blocks);
    EXPECT_EQ(after.used_bytes, before.used_bytes);
}

TEST(ValueList, WorksAsAListAndGivesEveryNodeBackWhenEndedThroughTheBase) {
    ASSERT_TRUE(test::quiesce());  // no earlier thread still giving memory back
    const ArenaCensus before = arena_census();
    void* memory = ralMemAlloc(sizeof(ValueList));
    ASSERT_NE(memory, nullptr);
    // Held through the base pointer, so the used bytes match again only if destroy gives back the
    // three nodes and the whole ValueList block.
    LinkedList* list = new (memory) ValueList;
    for (std::uint64_t v : {1u, 2u, 3u}) ASSERT_EQ(list->pushBack(v), 1);
    EXPECT_EQ(list->count(), 3u);
    EXPECT_EQ(list->head()->value, 1u);
    list->destroy(1);
    EXPECT_EQ(arena_census().used_bytes, before.used_bytes);
}

}  // namespace
}  // namespace lorvana
