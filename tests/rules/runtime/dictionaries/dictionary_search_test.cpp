// The dictionary searches over stored bytes: set membership by binary
// search over byte positions, and the action dictionaries' offset table.
#include "rules/runtime/dictionaries/dictionary_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace lorvana {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Set data as the compiler stores it: the keys in ascending order, each
// ended by a 0 byte (std::string orders like the lookup: unsigned bytes,
// a prefix first).
Bytes set_data(std::set<std::string> keys) {
    Bytes data;
    for (const std::string& k : keys) {
        data.insert(data.end(), k.begin(), k.end());
        data.push_back(0);
    }
    return data;
}

bool member(const Bytes& data, const std::string& key) {
    return set_keys_contain(data.data(), static_cast<std::uint32_t>(data.size()),
                            reinterpret_cast<const std::uint8_t*>(key.c_str()));
}

TEST(SetSearch, FindsExactKeysOnly) {
    const Bytes data = set_data({"a", "abc", "b", "ba", "\xC8z"});
    for (const char* key : {"a", "abc", "b", "ba", "\xC8z"}) EXPECT_TRUE(member(data, key)) << key;
    // A prefix of a stored key, a stored key's extension, neighbours in the
    // order, a high byte compared unsigned.
    for (const char* key : {"ab", "abcd", "bb", "c", "\xC8", "\xC8zz", "", "0"}) {
        EXPECT_FALSE(member(data, key)) << key;
    }
}

TEST(SetSearch, EmptyKeyIsAMemberOnlyOfASetThatHoldsOne) {
    EXPECT_TRUE(member(set_data({"", "a", "b"}), ""));
    EXPECT_TRUE(member(set_data({""}), ""));
    EXPECT_FALSE(member(set_data({"a", "b"}), ""));
    EXPECT_FALSE(member(set_data({""}), "a"));
}

TEST(SetSearch, EmptyDataHoldsNothing) {
    // The first probe of an empty set would fall on data[0], the byte
    // after the set, and an empty key would match a 0 there.
    const std::uint8_t after[] = {0, 'a', 0};
    const std::uint8_t empty_key[] = {0};
    EXPECT_FALSE(set_keys_contain(after, 0, empty_key));
    EXPECT_FALSE(set_keys_contain(after, 0, after + 1));
    EXPECT_FALSE(set_keys_contain(nullptr, 0, empty_key));
    EXPECT_TRUE(set_keys_contain(after, 1, empty_key));
}

// Every set of up to four keys over a small alphabet, probed with every key
// of up to three values: the search agrees with a plain lookup.
TEST(SetSearch, AgreesWithAPlainLookupOverManySets) {
    std::vector<std::string> candidates{""};
    for (std::size_t i = 0; i < candidates.size() && candidates[i].size() < 3; ++i) {
        for (char c : {'a', 'b', '\xFF'}) candidates.push_back(candidates[i] + c);
    }
    std::uint32_t seed = 12345;
    for (int round = 0; round < 3000; ++round) {
        std::set<std::string> keys;
        seed = seed * 1103515245u + 12345u;
        const std::size_t count = (seed >> 16) % 5;
        for (std::size_t k = 0; k < count; ++k) {
            seed = seed * 1103515245u + 12345u;
            keys.insert(candidates[(seed >> 8) % candidates.size()]);
        }
        const Bytes data = set_data(keys);
        for (const std::string& probe : candidates) {
            ASSERT_EQ(member(data, probe), keys.count(probe) == 1) << "probe '" << probe << "' in a set of " << keys.size();
        }
    }
}

struct ActionKey {
    std::string key;
    std::uint8_t move_a, move_b;
    std::int16_t label;
};

// Action data as the compiler stores it: the offset table in key order,
// then each key, its 0 byte and its entry, in the order given.
Bytes action_data(const std::vector<ActionKey>& entries) {
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return entries[a].key < entries[b].key; });
    Bytes area;
    std::vector<std::int16_t> offsets(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        offsets[i] = static_cast<std::int16_t>(area.size());
        const ActionKey& e = entries[i];
        area.insert(area.end(), e.key.begin(), e.key.end());
        area.push_back(0);
        area.push_back(e.move_a);
        area.push_back(e.move_b);
        area.push_back(static_cast<std::uint8_t>(e.label & 0xFF));
        area.push_back(static_cast<std::uint8_t>((e.label >> 8) & 0xFF));
    }
    Bytes data;
    for (std::size_t i : order) {
        data.push_back(static_cast<std::uint8_t>(offsets[i] & 0xFF));
        data.push_back(static_cast<std::uint8_t>(offsets[i] >> 8));
    }
    data.insert(data.end(), area.begin(), area.end());
    return data;
}

const std::uint8_t* lookup(const Bytes& data, std::uint32_t count, const std::string& key) {
    return dict_bsearch(data.data(), data.data() + 2 * count, count, reinterpret_cast<const std::uint8_t*>(key.c_str()));
}

TEST(ActionSearch, LabelsAndMovesOfTheEntries) {
    // Stored out of key order on purpose: only the offset table is sorted.
    const std::vector<ActionKey> entries = {
        {"casa", 255, 255, 3}, {"a", 255, 255, 1}, {"casas", 0, 2, 3}, {"de", 1, 255, 2}, {"\xE9", 255, 7, 300},
    };
    const Bytes data = action_data(entries);
    const auto count = static_cast<std::uint32_t>(entries.size());
    for (const ActionKey& e : entries) {
        const std::uint8_t* found = lookup(data, count, e.key);
        ASSERT_NE(found, nullptr) << e.key;
        const ActionEntry entry = action_entry(found);
        EXPECT_EQ(entry.move_a, e.move_a) << e.key;
        EXPECT_EQ(entry.move_b, e.move_b) << e.key;
        EXPECT_EQ(entry.label, e.label) << e.key;
    }
    for (const char* miss : {"cas", "casass", "b", "", "dez", "\xEA"}) EXPECT_EQ(lookup(data, count, miss), nullptr) << miss;
}

TEST(ActionSearch, EmptyKeyAndEmptyDictionary) {
    const Bytes data = action_data({{"", 255, 255, 9}, {"x", 255, 255, 4}});
    const std::uint8_t* found = lookup(data, 2, "");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(action_entry(found).label, 9);
    EXPECT_EQ(lookup(data, 0, ""), nullptr);
    EXPECT_EQ(dict_bsearch(nullptr, nullptr, 0, reinterpret_cast<const std::uint8_t*>("")), nullptr);
}

}  // namespace
}  // namespace lorvana
