// Dictionary lookups over the structure: the key of a span of `inp`,
// membership of a set row, the entry of an action row, and the walk of an
// entry's moves.
#include "rules/runtime/dictionaries/dictionaries.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/region/region.h"
#include "rules/runtime/dictionaries/dictionary_search.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana {
namespace {

// The string ends at the first 0 byte, so the buffer must hold a terminated key.
std::string as_text(const std::uint8_t* key) { return reinterpret_cast<const char*>(key); }

// A structure context per test, plus rows built by hand. fill_inp lays out the stream, set_row and
// row build the dictionaries, and the region blocks behind the rows stay in `blocks` until
// TearDown, so a row is usable for the whole test.
class DictionaryTest : public testing::Test {
protected:
    void SetUp() override { sc.create(); }
    void TearDown() override {
        for (void* block : blocks) region_free(block);
        sc.destroy();
    }
    RuleContext* ctx() { return sc.ctx; }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }

    // Fills `inp` from the begin to the end sync: each character a token,
    // each '_' a gap between two syncs. Answers the syncs in order.
    std::vector<std::uint32_t> fill_inp(const std::string& text) {
        std::vector<std::uint32_t> at{begin()};
        // Starts at 1 because n characters need n + 1 syncs and the begin and end syncs are two of
        // them. "casas" inserts four, and character i then lies between at[i] and at[i + 1].
        for (std::size_t i = 1; i < text.size(); ++i) at.push_back(insert_sync(ctx(), kStreamInp, at.back(), end()));
        at.push_back(end());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // A gap creates no token but keeps its two syncs, so the index of a character in the
            // text is still the index of the sync on its left.
            if (text[i] == '_') continue;
            std::uint8_t v = static_cast<std::uint8_t>(text[i]);
            EXPECT_EQ(create_token(ctx(), kStreamInp, at[i], at[i + 1], TypedValue{&v, kTypeByteEnum, 1}), 1);
        }
        return at;
    }

    // A row over data copied into the region.
    template <std::size_t N>
    std::array<std::uint8_t, N> row(const std::vector<std::uint8_t>& data, std::uint32_t keys, std::uint32_t length) {
        // Zeroed first, so row bytes that are not set below read as 0.
        std::array<std::uint8_t, N> r{};
        // One byte more than the data, so that an empty dictionary also asks for a block of
        // nonzero size and its row holds a real address.
        void* copy = region_malloc(data.size() + 1);
        blocks.push_back(copy);
        // An empty vector may give a null data(), which memcpy must not be handed even for 0
        // bytes.
        if (!data.empty()) std::memcpy(copy, data.data(), data.size());
        // The row holds the 32-bit region value of the block, not a pointer. It is copied in
        // bytewise, as the fields are plain offsets into a byte array.
        const std::uint32_t v = region_value(copy);
        std::memcpy(r.data() + kDictRowData, &v, 4);
        r[kDictRowStream] = kStreamInp;
        std::memcpy(r.data() + kDictRowKeyCount, &keys, 4);
        std::memcpy(r.data() + kDictRowKeyLength, &length, 4);
        r[kDictRowWidth] = 1;
        return r;
    }
    // The keys must come in ascending byte order, since nothing here sorts them and the search
    // relies on it. The key length counts the 0 bytes too: {"cas", "casas", "de"} gives 4 + 6 + 3
    // = 13 with a key count of 3.
    std::array<std::uint8_t, kSetDictRowBytes> set_row(const std::vector<std::string>& sorted_keys) {
        std::vector<std::uint8_t> data;
        for (const std::string& k : sorted_keys) {
            data.insert(data.end(), k.begin(), k.end());
            data.push_back(0);
        }
        return row<kSetDictRowBytes>(data, static_cast<std::uint32_t>(sorted_keys.size()),
                                     static_cast<std::uint32_t>(data.size()));
    }
    // Answers "(none)" when span_key fails, so that a failure can be told from a span whose key is
    // empty.
    std::string key_of(std::uint32_t from, std::uint32_t to) {
        std::uint8_t key[kSpanKeyBufferBytes];
        // Filled with a nonzero byte, so that a 0 found in the key was written by span_key and was
        // not there by chance.
        std::memset(key, 0xEE, sizeof key);
        if (span_key(ctx(), from, to, kStreamInp, key, 1) == 0) return "(none)";
        return as_text(key);
    }

    test::StructureContext sc;
    std::vector<void*> blocks;
};

TEST_F(DictionaryTest, SpanKeyHoldsTheNamesOfTheTokensPassed) {
    // Tokens lie at 0 (c), 1 (a), 3 (s) and 6 (a). The span at[1] to at[4] therefore passes a, a
    // gap and s, while at[4] to at[6] passes two gaps.
    const std::vector<std::uint32_t> at = fill_inp("ca_s__a");
    EXPECT_EQ(key_of(at[0], at[7]), "casa");   // gaps write nothing
    EXPECT_EQ(key_of(at[1], at[4]), "as");
    EXPECT_EQ(key_of(at[3], at[3]), "");        // one sync: the empty key
    EXPECT_EQ(key_of(at[4], at[6]), "");        // syncs only
    EXPECT_EQ(key_of(at[5], end()), "a");
    // Toward a sync that lies before: the walk stops at the end sync.
    EXPECT_EQ(key_of(at[4], at[1]), "a");
}

TEST_F(DictionaryTest, SpanKeyNeedsBothSyncsOnTheStream) {
    const std::vector<std::uint32_t> at = fill_inp("ab");
    // This sync is on the phone stream but not on `inp`, so it can serve neither as the start nor
    // as the end of a span there.
    const std::uint32_t phone_only = insert_sync(ctx(), kStreamPhone, begin(), end());
    std::uint8_t key[kSpanKeyBufferBytes] = {'x', 0};
    EXPECT_EQ(span_key(ctx(), phone_only, at[2], kStreamInp, key, 1), 0);
    EXPECT_EQ(span_key(ctx(), at[0], phone_only, kStreamInp, key, 1), 0);
    // Both syncs are good here; the width of 0 alone makes the call fail.
    EXPECT_EQ(span_key(ctx(), at[0], at[2], kStreamInp, key, 0), 0);
    EXPECT_EQ(as_text(key), "x");  // left alone
}

TEST_F(DictionaryTest, ALongSpanIsCutAt254Values) {
    const std::vector<std::uint32_t> at = fill_inp(std::string(300, 'a'));
    EXPECT_EQ(key_of(begin(), end()), std::string(254, 'a'));
    // The cut key is an ordinary key: the span of 300 values matches a stored key of 254, while
    // the span up to at[253] has 253 values and does not.
    const auto cut = set_row({std::string(254, 'a')});
    EXPECT_EQ(set_search(ctx(), cut.data(), begin(), end(), kStreamInp), 1);
    EXPECT_EQ(set_search(ctx(), cut.data(), begin(), at[253], kStreamInp), 0);
}

TEST_F(DictionaryTest, SetMembershipOfASpan) {
    const std::vector<std::uint32_t> at = fill_inp("casas");
    const std::uint32_t casa = at[4];
    const auto words = set_row({"cas", "casas", "de"});
    EXPECT_EQ(set_search(ctx(), words.data(), begin(), end(), kStreamInp), 1);
    EXPECT_EQ(set_search(ctx(), words.data(), begin(), at[3], kStreamInp), 1);
    // "casa": a prefix of "casas", and "cas" a prefix of it: neither matches.
    EXPECT_EQ(set_search(ctx(), words.data(), begin(), casa, kStreamInp), 0);
    // From a sync to itself the key is empty, which matches only where the set stores an empty
    // key, as `with_empty` does below.
    EXPECT_EQ(set_search(ctx(), words.data(), casa, casa, kStreamInp), 0);
    const auto with_empty = set_row({"", "casa"});
    EXPECT_EQ(set_search(ctx(), with_empty.data(), casa, casa, kStreamInp), 1);
    EXPECT_EQ(set_search(ctx(), with_empty.data(), begin(), casa, kStreamInp), 1);
    // With a key count and length of 0 not even the empty key is a member.
    const auto none = set_row({});
    EXPECT_EQ(set_search(ctx(), none.data(), casa, casa, kStreamInp), 0);
}

TEST_F(DictionaryTest, ARowOfAStreamWithoutByteValuesNeverMatches) {
    fill_inp("de");
    auto words = set_row({"de"});
    // Shows that the row matches as built, so the misses below come from the one byte changed
    // before each of them.
    ASSERT_EQ(set_search(ctx(), words.data(), begin(), end(), kStreamInp), 1);
    words[kDictRowStream] = kStreamMs;  // 16-bit integer names
    // The stream passed in is still `inp`; the stream byte in the row is what rules the match out.
    EXPECT_EQ(set_search(ctx(), words.data(), begin(), end(), kStreamInp), 0);
    words[kDictRowStream] = kStreamInp;
    words[kDictRowWidth] = 0;
    EXPECT_EQ(set_search(ctx(), words.data(), begin(), end(), kStreamInp), 0);
}

TEST_F(DictionaryTest, ActionEntryOfASpanAndTheWalkOfItsMoves) {
    const std::vector<std::uint32_t> at = fill_inp("de_um");
    // Offsets in key order, then "um" {255, 255, 2} and "de" {0, 2, 1}.
    const std::vector<std::uint8_t> data = {7, 0, 0, 0, 'u', 'm', 0, 255, 255, 2, 0, 'd', 'e', 0, 0, 2, 1, 0};
    // The offsets count from the end of the 4-byte offset table: 7 leads to "de" and 0 to "um",
    // whose key, 0 byte and entry take 7 bytes. The length of 6 covers the two keys with their 0
    // bytes, not the offsets or entries.
    const auto actions = row<kActionDictRowBytes>(data, 2, 6);
    const std::uint8_t* de = dict_lookup(ctx(), actions.data(), begin(), at[2]);
    ASSERT_NE(de, nullptr);
    EXPECT_EQ(action_entry(de).label, 1);
    EXPECT_EQ(action_entry(de).move_b, 2);
    const std::uint8_t* um = dict_lookup(ctx(), actions.data(), at[3], end());
    ASSERT_NE(um, nullptr);
    EXPECT_EQ(action_entry(um).label, 2);
    EXPECT_EQ(action_entry(um).move_a, kNoMove);
    EXPECT_EQ(dict_lookup(ctx(), actions.data(), begin(), at[1]), nullptr);  // "d"
    EXPECT_EQ(dict_lookup(ctx(), actions.data(), begin(), end()), nullptr);  // "deum"

    // Tokens are counted, not syncs. Two steps pass d and e and stop at at[2], before the gap; the
    // third crosses the gap to at[3] and passes u to reach at[4].
    EXPECT_EQ(walk_tokens(ctx(), begin(), kStreamInp, 0), begin());
    EXPECT_EQ(walk_tokens(ctx(), begin(), kStreamInp, 2), at[2]);
    EXPECT_EQ(walk_tokens(ctx(), begin(), kStreamInp, 3), at[4]);  // across the gap
    EXPECT_EQ(walk_tokens(ctx(), begin(), kStreamInp, 9), end());  // no further link
}

}  // namespace
}  // namespace lorvana
