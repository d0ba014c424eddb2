// The rule-data compiler on the sample sources of tests/ferramentas/data and
// on the program's own sources: the stored bytes, the lookups' order, and the
// stores read back to the text they came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "ferramentas/rule_data/encoding.h"
#include "rule_data_test_support.h"
#include "rules/program/language_stores.h"

namespace lorvana::rule_data {
namespace {

using testing::compile_folder;
using testing::Compiled;

// Compiles the sample folder once for the whole suite and hands each test the same result by const
// reference. The tests read it without changing it, so they can run alone or in any order.
class SampleSources : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A plain pointer holds the result, so it is built when the suite starts and not during
        // static initialisation; c() may be called only between this point and TearDownTestSuite.
        compiled_ = new Compiled(compile_folder(LORVANA_RULE_DATA_SAMPLES, "sample_lengths.txt"));
    }
    static void TearDownTestSuite() {
        delete compiled_;
        compiled_ = nullptr;
    }
    static const Compiled& c() { return *compiled_; }

    // The source line of a constant, without index and role: what its first
    // view reads back to.
    static std::string source_content(int index) {
        std::ifstream in(std::string(LORVANA_RULE_DATA_SAMPLES) + "/sample.const");
        std::string line;
        while (std::getline(in, line)) {
            // std::stoi reads the leading digits and stops at the blank, so "23 inp ..." gives 23.
            // It throws on a line without a number, so each line of sample.const must be a comment
            // or begin with an index.
            if (line.rfind("//", 0) == 0 || std::stoi(line) != index) continue;
            auto content = line.substr(line.find_first_not_of("0123456789 "));
            // Cuts at whichever comes first, a comment or the " =" before a second reading. When
            // neither is there both finds give npos, and substr keeps the whole line.
            content = content.substr(0, std::min(content.find("//"), content.find(" =")));
            return content.substr(0, content.find_last_not_of(' ') + 1);
        }
        // Reached when no line defines the index.
        return "";
    }

private:
    static inline Compiled* compiled_ = nullptr;
};

TEST_F(SampleSources, CompileWithoutDiagnostics) {
    // Reports each diagnostic as its own failure, so one run shows all the faults in the samples.
    for (const auto& d : c().diags) ADD_FAILURE() << format(d);
}

TEST_F(SampleSources, ConstantsAreStoredInTheirEncodings) {
    struct Case {
        int index;
        Bytes bytes;
    };
    // The expected bytes are written out by hand, so that an error shared by the encoder and the
    // decoder, which a round trip would not show, is caught here.
    const Case cases[] = {
        {1, {1}},
        {2, {1, 151, 127, 4}},  // a ç ã o
        {3, {72}},
        {4, {96, 93}},
        {5, {25, 4}},  // "os" stored leftward: s o
        {6, {39, 25}},
        {7, {2, 3}},
        {8, {0, 76, 84, 255}},
        {9, {2, 5}},
        {10, {}},
        {11, {0x00, 0x00, 0x80, 0x03, 0x7F, 0xFF}},
        {12, {0x80, 0x01, 0x86, 0xA0}},
        {13, {0xC7, 1, 11}},
        {14, {0xC8, 0x00, 0x05}},
        {15, {0xC9, 0x80, 0x00, 0x00, 0x01}},
        {16, {0xCA, 0x80, 0x02, 0x00, 0x07}},
        {17, {0xC7}},
        {18, {0xCA, 0x00, 0x02, 0x00, 0x01}},
        {19, {1}},
        {20, {192}},
        {21, {76}},
        {23, {25, 2}},  // "se", and "es" matched leftward
        {24, {25, 2}},  // the same, the leftward reading first
        {25, {2, 25}},  // "es" rightward, and "se" matched leftward
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        // Must be an assertion that stops the test, because the next line dereferences the
        // constant.
        ASSERT_TRUE(c().data.constants[k.index]);
        EXPECT_EQ(c().data.constants[k.index]->bytes, k.bytes);
        // The offset counts from the start of the one store all constants share. Constant 10 has
        // no bytes and still needs an offset of 0 or more: an empty constant is defined, while -1
        // means that there is none.
        const std::int32_t at = c().images.constant_offsets[k.index];
        ASSERT_GE(at, 0);
        EXPECT_EQ(c().images.constant_lengths[k.index], k.bytes.size());
        EXPECT_EQ(Bytes(c().images.constant_store.begin() + at,
                        c().images.constant_store.begin() + at + static_cast<std::ptrdiff_t>(k.bytes.size())),
                  k.bytes);
    }
    EXPECT_EQ(c().images.constant_offsets[0], -1);  // no source defines it: null
    EXPECT_EQ(c().images.constant_offsets[22], -1);
    EXPECT_EQ(c().images.constant_offsets[26], -1);
    // Views are the readings of one constant. All of them must encode to the same bytes, so three
    // views still store the single byte 1.
    EXPECT_EQ(c().data.constants[19]->views.size(), 3u);
    // `leftward` belongs to the reading it precedes.
    ASSERT_EQ(c().data.constants[23]->views.size(), 2u);
    // The views keep the order of the source: 23 and 24 store the same two bytes and differ in
    // which reading is written first.
    EXPECT_FALSE(c().data.constants[23]->views[0].leftward);
    EXPECT_TRUE(c().data.constants[23]->views[1].leftward);
    EXPECT_TRUE(c().data.constants[24]->views[0].leftward);
    EXPECT_FALSE(c().data.constants[24]->views[1].leftward);
}

TEST_F(SampleSources, ConstantsReadBackToTheirSourceText) {
    for (int n = 1; n <= 25; ++n) {
        if (n == 22) continue;  // no source defines it
        SCOPED_TRACE(n);
        const Constant& k = *c().data.constants[n];
        const std::int32_t at = c().images.constant_offsets[n];
        // Taken from the finished store by offset and length, and not from the parsed constant, so
        // that the layout is tested as well.
        const Bytes stored(c().images.constant_store.begin() + at,
                           c().images.constant_store.begin() + at + c().images.constant_lengths[n]);
        // The first view is the one turned back into text, as source_content cuts the source line
        // before its second reading.
        const std::string text = view_text(k.views[0], stored);
        EXPECT_EQ(text, source_content(n));
        // And the text read back compiles to the same bytes.
        std::vector<Diagnostic> diags;
        RuleData again;
        // The text is read under index 0 into an empty RuleData, so it cannot clash with a
        // constant already defined.
        read_source_text("again.const", "0 " + text, again, diags);
        EXPECT_TRUE(diags.empty());
        ASSERT_TRUE(again.constants[0]);
        EXPECT_EQ(again.constants[0]->bytes, stored);
    }
}

TEST_F(SampleSources, SetKeysSortAsTheLookupRequiresAndReadBack) {
    // The keys stand here out of order on purpose, and set 3 includes the empty key; every set not
    // named must come out empty.
    const std::map<int, std::vector<std::string>> sources = {
        {3, {"casa", "ab c", "a", "ab", "ação", ""}},
        {7, {"x"}},
    };
    // The sets lie one after the other without gaps, so each position is the sum of the lengths
    // before it. An empty set adds nothing and shares its position with the set that follows: set
    // 7, with the one key "x", takes 2 bytes and moves the later sets on by 2.
    std::size_t next_position = 0;
    for (int n = 0; n < static_cast<int>(kSetDictionaryCount); ++n) {
        SCOPED_TRACE(n);
        const std::uint8_t* row = c().images.set_rows[n].data();
        const std::vector<Bytes> keys = decode_set(c().images, n);
        EXPECT_EQ(row_word(row, kDictionaryRowStream), 1u);
        EXPECT_EQ(row_word(row, kDictionaryRowPosition), next_position);
        EXPECT_EQ(row_word(row, 0) | row_word(row, 4), 0u);  // reserved; data filled at set-up
        for (std::size_t b = 24; b < kSetDictionaryRowSize; ++b) EXPECT_EQ(row[b], 0);
        EXPECT_EQ(row_word(row, kDictionaryRowKeyCount), keys.size());
        std::size_t total = 0;
        // Each key takes one byte more than its characters: "casa" counts 5 and the empty key 1.
        for (const Bytes& k : keys) total += k.size() + 1;
        EXPECT_EQ(row_word(row, kDictionaryRowKeyLength), total);
        next_position += total;

        // Strictly ascending, unsigned bytewise, a prefix first.
        for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_LT(keys[i - 1], keys[i]);

        const auto want = sources.find(n);
        // A multiset compares the texts without regard to order, which the loop above has checked,
        // and still notices a key that is missing or repeated.
        std::multiset<std::string> texts;
        for (const Bytes& k : keys) texts.insert(key_text(1, k));
        if (want == sources.end()) {
            EXPECT_TRUE(keys.empty());
            continue;
        }
        EXPECT_EQ(texts, std::multiset<std::string>(want->second.begin(), want->second.end()));
        const std::uint8_t* data = c().images.set_store.data() + row_word(row, kDictionaryRowPosition);
        // Looks up each decoded key again, so the order is tested by a search and not by
        // comparison alone.
        for (const Bytes& k : keys) EXPECT_TRUE(testing::set_search(data, total, k));
    }
}

TEST_F(SampleSources, SetSearchFindsExactKeysOnly) {
    const std::uint8_t* row3 = c().images.set_rows[3].data();
    const std::uint8_t* data3 = c().images.set_store.data() + row_word(row3, kDictionaryRowPosition);
    // The search is given the length in bytes, not the number of keys; it is what bounds the
    // search within the shared store.
    const std::size_t total3 = row_word(row3, kDictionaryRowKeyLength);
    const std::uint8_t* row7 = c().images.set_rows[7].data();
    const std::uint8_t* data7 = c().images.set_store.data() + row_word(row7, kDictionaryRowPosition);
    const std::size_t total7 = row_word(row7, kDictionaryRowKeyLength);
    EXPECT_FALSE(testing::set_search(data3, total3, {12, 1}));        // "ca", a prefix of "casa"
    EXPECT_FALSE(testing::set_search(data3, total3, {12, 1, 25, 1, 25}));  // "casas": a key is its prefix
    EXPECT_TRUE(testing::set_search(data3, total3, {}));              // set 3 holds the empty key
    EXPECT_FALSE(testing::set_search(data7, total7, {}));             // set 7 does not
}

TEST_F(SampleSources, ActionEntriesSortAndReadBack) {
    // One expected entry: the key as text, and the label and two moves that must be stored with
    // it. The entries below are in no sorted order, as each is looked up by its key.
    struct Entry {
        std::string key;
        std::uint16_t label;
        std::uint8_t move_a, move_b;
    };
    const std::map<int, std::vector<Entry>> want = {
        {3, {{"a", 1, 255, 255}, {"-", 2, 255, 255}, {"%", 3, 0, 255}, {"+", 2, 255, 255}}},
        {5, {{"etc", 1, 255, 255}}},
    };
    for (int n = 0; n < static_cast<int>(kActionDictionaryCount); ++n) {
        SCOPED_TRACE(n);
        const std::uint8_t* row = c().images.action_rows[n].data();
        const std::uint8_t tail[11] = {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0};
        // The tail covers bytes 29 to 39 of the row, so a row must have at least 40 bytes.
        EXPECT_EQ(std::memcmp(row + 29, tail, sizeof tail), 0);
        EXPECT_EQ(row_word(row, kDictionaryRowStream), 1u);
        const std::size_t at = row_word(row, kDictionaryRowPosition);
        EXPECT_EQ(at % 2, 0u);  // the offset table is 16-bit
        const auto entries = decode_actions(c().images, n);
        EXPECT_EQ(row_word(row, kDictionaryRowKeyCount), entries.size());
        std::size_t total = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            // As with the sets, a key counts one byte more than its characters. The moves and
            // labels are not part of this length.
            total += entries[i].key.size() + 1;
            if (i > 0) {
                EXPECT_LT(entries[i - 1].key, entries[i].key);
            }
        }
        EXPECT_EQ(row_word(row, kDictionaryRowKeyLength), total);

        const auto w = want.find(n);
        if (w == want.end()) {
            EXPECT_TRUE(entries.empty());
            continue;
        }
        // Stops here on a wrong count, since the searches below are given the number of entries.
        ASSERT_EQ(entries.size(), w->second.size());
        for (const Entry& e : w->second) {
            SCOPED_TRACE(e.key);
            Encoded key;
            std::string error;
            // The key is encoded in the same way as a source's, because the store holds character
            // codes and not UTF-8.
            ASSERT_TRUE(encode_text(1, Token{e.key, true}, key, error)) << error;
            // The search returns a place in the whole store and not one relative to the
            // dictionary, so it indexes action_store directly.
            const auto found = testing::dict_bsearch(c().images.action_store, at, entries.size(), key.bytes(false));
            ASSERT_TRUE(found);
            const Bytes& s = c().images.action_store;
            EXPECT_EQ(s[*found], e.move_a);
            EXPECT_EQ(s[*found + 1], e.move_b);
            // Four bytes belong to an entry: the two moves, then the label with its low byte
            // first, so label 2 is stored as 2, 0.
            EXPECT_EQ(s[*found + 2] | (s[*found + 3] << 8), e.label);
        }
        // A key that no entry has must give no result, not the nearest entry.
        EXPECT_FALSE(testing::dict_bsearch(c().images.action_store, at, entries.size(), {99}));
    }
}

// The stores linked into the program are what rules/data compiles to.
TEST(ProgramRuleData, LinkedStoresAreTheCompiledSources) {
    // Compiles the program's sources afresh while the test runs, so stores linked from older
    // sources show up as a difference.
    const Compiled c = compile_folder(LORVANA_RULE_DATA_DIR, "constant_lengths.txt");
    for (const auto& d : c.diags) ADD_FAILURE() << format(d);
    // The word se and the plural ending -es matched leftward are one
    // constant: s, then e.
    ASSERT_TRUE(c.data.constants[981]);
    EXPECT_EQ(c.data.constants[981]->bytes, (Bytes{25, 2}));
    EXPECT_EQ(c.data.constants[981]->views.size(), 2u);

    EXPECT_EQ(std::memcmp(kConstantStore, c.images.constant_store.data(), kConstantStoreSize), 0);
    for (std::size_t n = 0; n < kConstantCount; ++n) {
        const std::int32_t at = c.images.constant_offsets[n];
        // Compares addresses, not bytes: each defined constant must point to its own offset within
        // the linked store, and an undefined one must be null.
        EXPECT_EQ(kConstants[n], at < 0 ? nullptr : kConstantStore + at) << n;
    }
    EXPECT_EQ(std::memcmp(kSetDictionaryStore, c.images.set_store.data(), kSetDictionaryStoreSize), 0);
    EXPECT_EQ(std::memcmp(kActionDictionaryStore, c.images.action_store.data(), kActionDictionaryStoreSize), 0);
    // Rows are compared by content and refs by address, since a ref has to point at the position
    // its row records.
    for (std::size_t n = 0; n < kSetDictionaryCount; ++n) {
        EXPECT_EQ(kSetDictionaryRows[n], c.images.set_rows[n]) << n;
        EXPECT_EQ(kSetDictionaryRefs[n],
                  kSetDictionaryStore + row_word(c.images.set_rows[n].data(), kDictionaryRowPosition));
    }
    // The same two checks for the action dictionaries, whose positions count from the start of
    // their own store.
    for (std::size_t n = 0; n < kActionDictionaryCount; ++n) {
        EXPECT_EQ(kActionDictionaryRows[n], c.images.action_rows[n]) << n;
        EXPECT_EQ(kActionDictionaryRefs[n],
                  kActionDictionaryStore + row_word(c.images.action_rows[n].data(), kDictionaryRowPosition));
    }
}

}  // namespace
}  // namespace lorvana::rule_data
