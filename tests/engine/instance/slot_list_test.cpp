/*
 * Tests a growing pool of fixed-size slots that are known by number, from 1 up. Taking a slot
 * moves it from the free ones to the head of the used chain, and giving it back reverses that,
 * with both counts kept in step. The array comes into being with the first take, so calls before
 * it must cope with an empty list.
 */
#include "engine/instance/slot_list.h"

#include <gtest/gtest.h>

#include <set>

namespace lorvana {
namespace {

class SlotListTest : public ::testing::Test {
protected:
    void SetUp() override { slot_list_init(&list, 8); }
    void TearDown() override { slot_list_destroy(&list); }
    SlotList list{};
};

TEST_F(SlotListTest, GrowsToAKilobyteThenDoubles) {
    EXPECT_EQ(list.capacity, 0);
    std::set<std::int32_t> taken;
    for (int i = 0; i < 51; ++i) taken.insert(slot_list_take(&list));
    // 20-byte elements: 51 fit in 1024 bytes.
    EXPECT_EQ(list.capacity, 51);
    EXPECT_EQ(taken.size(), 51u);
    EXPECT_EQ(*taken.begin(), 1);
    EXPECT_EQ(*taken.rbegin(), 51);
    EXPECT_EQ(list.free_count, 0);
    // The 52nd take finds no free slot, so the capacity doubles from 51 to 102, leaving 102 - 52 =
    // 50 free.
    EXPECT_EQ(slot_list_take(&list), 52);
    EXPECT_EQ(list.capacity, 102);
    EXPECT_EQ(list.used_count, 52);
    EXPECT_EQ(list.free_count, 50);
}

TEST_F(SlotListTest, ASlotGivenBackIsTheNextTakenAndComesBackZeroed) {
    for (int i = 0; i < 10; ++i) slot_list_take(&list);
    auto* payload = static_cast<std::uint32_t*>(slot_list_payload(&list, 7));
    ASSERT_NE(payload, nullptr);
    payload[0] = 4;
    payload[1] = 99;
    slot_list_give_back(&list, 7);
    EXPECT_EQ(list.used_count, 9);
    EXPECT_EQ(slot_list_take(&list), 7);
    payload = static_cast<std::uint32_t*>(slot_list_payload(&list, 7));
    EXPECT_EQ(payload[0], 0u);
    EXPECT_EQ(payload[1], 0u);
    // The used chain keeps the newest first and stays whole.
    EXPECT_EQ(list.used_head, 7);
    int walked = 0;
    for (std::int32_t s = list.used_head; s != 0; ++walked) {
        // Slots count from 1 because 0 ends the chain, so slot 7 lies 6 * 20 = 120 bytes into the
        // array.
        auto* h = reinterpret_cast<SlotHeader*>(list.elements + (s - 1) * list.element_size);
        s = h->next;
    }
    EXPECT_EQ(walked, 10);
}

TEST_F(SlotListTest, UnknownSlotsAreIgnoredAndResetFreesAll) {
    EXPECT_EQ(slot_list_payload(&list, 1), nullptr);
    slot_list_give_back(&list, 3);  // no array yet
    EXPECT_EQ(slot_list_take(&list), 1);
    EXPECT_EQ(slot_list_take(&list), 2);
    // None of these may touch the counts: 0 is no slot, 52 lies past the capacity of 51, and 5 is
    // still free.
    slot_list_give_back(&list, 0);
    slot_list_give_back(&list, 52);
    slot_list_give_back(&list, 5);  // never taken
    EXPECT_EQ(list.used_count, 2);
    slot_list_give_back(&list, 2);
    slot_list_give_back(&list, 2);  // twice
    EXPECT_EQ(list.used_count, 1);
    EXPECT_EQ(list.free_count, 50);
    // Reset keeps the capacity: all 51 slots are free again and the numbers start over at 1.
    slot_list_reset(&list);
    EXPECT_EQ(list.used_count, 0);
    EXPECT_EQ(list.free_count, 51);
    EXPECT_EQ(slot_list_take(&list), 1);
}

}  // namespace
}  // namespace lorvana
