/*
 * Tests how the rules look up a span of the inp stream and put the original word back, called
 * through the same argument cells the rules use. A hit answers 0 and swaps the span for the value;
 * anything else answers 1 and leaves the text as it was. The dictionary in use is asked first,
 * then the engine's built-in lexicon, and volume 0 also has derived answers for English
 * possessives and for mixed-case words. Each lookup leaves behind what a later put-back needs, so
 * the two calls are tested as a pair. The text helpers and the lexicon search are also tested on
 * their own.
 */
#include "engine/user_dictionary/user_dictionary_lookup.h"

#include <cstring>
#include <string>

#include "engine/user_dictionary/user_dictionary_active.h"
#include "engine/user_dictionary/user_dictionary_mixed_case.h"
#include "engine/user_dictionary/user_dictionary_possessive.h"
#include "rules/runtime/values/cell_access.h"
#include "rules/runtime/dictionaries/user_dictionary_calls.h"
#include "user_dictionary_test_support.h"

namespace lorvana {
namespace {

// A short cell and two pointer cells as the rules pass them.
struct Cells {
    std::uint8_t volume[8] = {};
    std::uint8_t left[8] = {};
    std::uint8_t right[8] = {};
    // Each cell begins with a 16-bit tag. The volume cell has -4 and then its number at offset 2;
    // the two pointer cells have -6 and then a 32-bit position at offset 4. For volume 1 the first
    // cell thus holds -4, 1.
    Cells(std::int16_t n, std::uint32_t l, std::uint32_t r) {
        cell_write16(volume, -4);
        cell_write16(volume + 2, n);
        cell_write16(left, -6);
        cell_write32(left + 4, static_cast<std::int32_t>(l));
        cell_write16(right, -6);
        cell_write32(right + 4, static_cast<std::int32_t>(r));
    }
};

// Rows are searched by bisection, so the keys must stay in byte order: "casa" comes before "cat"
// because 's' is below 't'.
constexpr LexiconEntry kWords[] = {{"casa", "kaza"}, {"cat", "`[kat]"}, {"rua", "xua"}};
// Row 1 serves to recognise words that must not be split. Its keys are in lower case, and
// "PowerPoint" in a text still matches "powerpoint".
constexpr LexiconEntry kKnown[] = {{"iphone", ""}, {"powerpoint", ""}};
// The list has no count beside it; the null marks its end.
const char* const kPrefixes[] = {"Mc", nullptr};
// The second group gives the row lengths, 3, 2 and 0, and has to follow the arrays. Row 2 has no
// array, so its length must stay 0.
constexpr BuiltinLexicon kLexicon = {{kWords, kKnown, nullptr}, {3, 2, 0}, 1, kPrefixes};

class DictionaryLookup : public DictionaryEngine {
protected:
    // Builds new cells for every call, so nothing a call might write into them reaches the next
    // one.
    std::int32_t lookup(std::int16_t n, std::uint32_t l, std::uint32_t r) {
        Cells c(n, l, r);
        return callUserDictLookup(ctx(), c.volume, c.left, c.right);
    }
    std::int32_t put_back(std::int16_t n, std::uint32_t l, std::uint32_t r) {
        Cells c(n, l, r);
        return callInsertLastDictString(ctx(), c.volume, c.left, c.right);
    }
    // The whole inp text as one span.
    std::int32_t lookup_all(std::int16_t n) { return lookup(n, begin(), end()); }
    std::int32_t put_back_all(std::int16_t n) { return put_back(n, begin(), end()); }
    // Makes a dictionary and puts it in use. The test that asks for it deletes it through the
    // engine at its end.
    UserDictionary* active() {
        UserDictionary* d = engine->newDictionary();
        EXPECT_NE(d, nullptr);
        EXPECT_EQ(engine->setActiveDictionary(d), 0);
        return d;
    }
    // Looks at the structure behind the streams, which a comparison of the text alone would not
    // cover.
    void expect_sound() { EXPECT_EQ(test::validate_structure(ctx()), ""); }
};

TEST_F(DictionaryLookup, NothingToLookInLeavesTheStreamAlone) {
    put_text("casa");
    // Cleared after put_text, so that a non-zero value at the end could come only from the
    // lookups.
    status_of(ctx()).structure_changed = 0;
    for (std::int16_t n = 0; n < 3; ++n) {
        EXPECT_EQ(lookup_all(n), 1) << n;
        EXPECT_EQ(put_back_all(n), 1) << n;
    }
    EXPECT_EQ(inp_text(), "casa");
    EXPECT_EQ(status_of(ctx()).structure_changed, 0);
    // Bad arguments answer 1 as well.
    EXPECT_EQ(lookup(3, begin(), end()), 1);
    EXPECT_EQ(lookup(-1, begin(), end()), 1);
    // A missing cell is answered with 1 like any other failure, for the volume cell and for a
    // position cell alike.
    Cells c(0, begin(), end());
    EXPECT_EQ(callUserDictLookup(ctx(), nullptr, c.left, c.right), 1);
    EXPECT_EQ(callInsertLastDictString(ctx(), c.volume, nullptr, c.right), 1);
    EXPECT_EQ(inp_text(), "casa");
}

TEST_F(DictionaryLookup, TheDictionaryInUseReplacesTheSpanAndPutsItBack) {
    UserDictionary* d = active();
    ASSERT_EQ(d->update(1, "casa", "kaza"), 0);
    put_text("xcasay");
    const std::vector<std::uint32_t> s = syncs();
    // Six letters have a position before each of them and one at the end, seven in all. "casa"
    // therefore lies between s[1] and s[5].
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(lookup(0, s[1], s[5]), 1);  // volume 0 lacks it
    EXPECT_EQ(inp_text(), "xcasay");
    status_of(ctx()).structure_changed = 0;
    EXPECT_EQ(lookup(1, s[1], s[5]), 0);
    EXPECT_EQ(inp_text(), "xkazay");
    EXPECT_EQ(status_of(ctx()).structure_changed, 1);
    // The volume remembers the word it replaced, and that is what the put-back reads.
    EXPECT_STREQ(d->volume(1)->word, "casa");
    // The mark belongs to the built-in lexicon, so a hit in the dictionary in use leaves it 0.
    EXPECT_EQ(out()->user_dict_applied[1], 0);
    expect_sound();
    // The word goes back in place of the span the value took.
    const std::vector<std::uint32_t> t = syncs();
    // The positions are read again because the swap replaced the span. "kaza" is as long as
    // "casa", so the indices 1 and 5 still enclose it.
    EXPECT_EQ(put_back(1, t[1], t[5]), 0);
    EXPECT_EQ(inp_text(), "xcasay");
    expect_sound();
    // A volume that looked nothing up has nothing to put back.
    EXPECT_EQ(put_back(2, t[1], t[5]), 1);
    EXPECT_EQ(engine->deleteDictionary(d), 0);
}

TEST_F(DictionaryLookup, AValueTheStreamCannotHoldLeavesTheSpanWhole) {
    UserDictionary* d = active();
    // The dictionary accepts the byte 1 inside the value; the refusal comes only when the value is
    // put into the stream. The word must then still be there whole, not half replaced.
    ASSERT_EQ(d->update(0, "casa", "ka\x01za"), 0);
    put_text("casa");
    EXPECT_EQ(lookup_all(0), 1);
    EXPECT_EQ(inp_text(), "casa");
    expect_sound();
    EXPECT_EQ(engine->deleteDictionary(d), 0);
}

TEST_F(DictionaryLookup, WithoutTheCallsInstalledTheRulesFindNothing) {
    UserDictionary* d = active();
    ASSERT_EQ(d->update(0, "casa", "kaza"), 0);
    put_text("casa");
    // The calls are installed without naming a context, so this reaches beyond the one engine.
    // They are put back before the test ends, and only non-fatal checks stand between, so a
    // failure cannot skip that.
    install_user_dictionary_calls(nullptr);
    EXPECT_EQ(lookup_all(0), 1);
    install_user_dictionary_primitives();
    EXPECT_EQ(inp_text(), "casa");
    EXPECT_EQ(lookup_all(0), 0);
    EXPECT_EQ(inp_text(), "kaza");
    EXPECT_EQ(engine->deleteDictionary(d), 0);
}

TEST_F(DictionaryLookup, TheBuiltInLexiconComesAfterTheDictionaryInUse) {
    make_engine("ptbr", &kLexicon);
    put_text("rua");
    EXPECT_EQ(lookup_all(0), 0);
    EXPECT_EQ(inp_text(), "xua");
    EXPECT_EQ(out()->user_dict_applied[0], 1);
    // The lexicon is constant and cannot remember a word, so the replaced one is kept in the
    // output record and put back from there.
    EXPECT_STREQ(out()->user_dict_words[0], "rua");
    EXPECT_EQ(put_back_all(0), 0);
    EXPECT_EQ(inp_text(), "rua");
    // A new lookup clears the mark first.
    EXPECT_EQ(lookup_all(2), 1);
    EXPECT_EQ(out()->user_dict_applied[2], 0);
    expect_sound();

    // The dictionary in use goes first.
    UserDictionary* d = active();
    ASSERT_EQ(d->update(0, "rua", "hua"), 0);
    // Both sources know "rua": the dictionary says "hua", the lexicon "xua". The text shows which
    // was asked first.
    EXPECT_EQ(lookup_all(0), 0);
    EXPECT_EQ(inp_text(), "hua");
    EXPECT_EQ(out()->user_dict_applied[0], 0);
    EXPECT_EQ(engine->deleteDictionary(d), 0);

    // Switched off, the lexicon is not consulted.
    userDictSetBuiltin(ctx(), 0);
    EXPECT_EQ(out()->user_dict_builtin_off, 1);
    put_text("casa");
    const std::vector<std::uint32_t> s = syncs();
    // put_text adds to the stream, which now reads "huacasa". The new word runs from s[3] to the
    // last position. No dictionary is in use any more, so only the lexicon could answer.
    EXPECT_EQ(lookup(0, s[3], s.back()), 1);
    userDictSetBuiltin(ctx(), 1);
    EXPECT_EQ(lookup(0, s[3], s.back()), 0);
    EXPECT_EQ(inp_text(), "huakaza");
    userDictSetBuiltin(nullptr, 0);  // ignored
}

TEST_F(DictionaryLookup, PossessiveValues) {
    // The last symbol before the closing bracket decides the ending. "t" and "f" take s, and "g"
    // takes z. After "s" or "J" a syllable is added: ".0" goes in front of that symbol and "Xz"
    // behind it, so bOs becomes bO.0sXz. Only the last block of a value changes. A value that does
    // not end in a block, or has an empty or badly nested one, is refused.
    struct Case {
        const char* value;
        const char* form;  // null: not a phonetic block
    } const kCases[] = {
        {"`[kat]", "`[kats]"},        {"`[dOg]", "`[dOgz]"},          {"`[bOs]", "`[bO.0sXz]"},
        {"`[xJ]", "`[x.0JXz]"},       {"`[bif]", "`[bifs]"},          {"abc`[x]", "abc`[xz]"},
        {"`[a]`[b]", "`[a]`[bz]"},    {"kat", nullptr},               {"`[]", nullptr},
        {"`[ka]t", nullptr},          {"`[k]a]", nullptr},            {"`[k`a]", nullptr},
        {"`[k[a]", nullptr},          {"", nullptr},                  {"]", nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.value);
        char out[kPossessiveValueSize];
        ASSERT_EQ(possessive_value(c.value, out), c.form != nullptr);
        if (c.form != nullptr) {
            EXPECT_STREQ(out, c.form);
        }
    }
    // The longest block that is taken, and one too long.
    std::string longest = "`[" + std::string(533, 'a') + "]";
    // Two opening characters, 533 letters and the bracket make 536, exactly the limit. The ending
    // z then gives a result one longer than the limit.
    ASSERT_EQ(longest.size(), kPossessiveValueLimit);
    char out[kPossessiveValueSize];
    EXPECT_TRUE(possessive_value(longest.c_str(), out));
    EXPECT_EQ(std::strlen(out), kPossessiveValueLimit + 1);
    // Inserted at the front so that the last symbol stays the same and only the length, now 537,
    // can cause the refusal.
    longest.insert(2, "s");
    EXPECT_FALSE(possessive_value(longest.c_str(), out));
}

TEST_F(DictionaryLookup, ThePossessiveRuleActsOnlyForEnglish) {
    make_engine("enus", &kLexicon);
    put_text("cat's");
    // "cat's" is in no dictionary. Its stem "cat" is found in the lexicon, and the ending is added
    // to that value.
    EXPECT_EQ(lookup_all(0), 0);
    EXPECT_EQ(inp_text(), "`[kats]");
    EXPECT_EQ(out()->user_dict_applied[0], 1);
    EXPECT_EQ(put_back_all(0), 0);
    // The whole word comes back with its 's, not just the stem that was looked up.
    EXPECT_EQ(inp_text(), "cat's");
    expect_sound();
    // Only volume 0; not without "'s", a stem, or a stem whose value is a
    // phonetic block. The dictionary in use gives stem values too.
    EXPECT_EQ(lookup_all(1), 1);
    // Only "dog's" meets every condition. "dogs" has no apostrophe, "'s" has no stem, and the
    // value of "bus" is plain text with no phonetic block to extend.
    for (const char* word : {"dog's", "dogs", "'s", "bus's"}) {
        // A new engine for each word, because text would otherwise be added after that of the
        // round before.
        make_engine("enus", &kLexicon);
        UserDictionary* d = active();
        ASSERT_EQ(d->update(0, "dog", "`[dOg]"), 0);
        ASSERT_EQ(d->update(0, "bus", "bus"), 0);
        put_text(word);
        const bool applies = std::strcmp(word, "dog's") == 0;
        EXPECT_EQ(lookup_all(0), applies ? 0 : 1) << word;
        EXPECT_EQ(inp_text(), applies ? "`[dOgz]" : word);
        EXPECT_EQ(engine->deleteDictionary(d), 0);
    }

    // The same words in the built-in language stay as they are.
    make_engine("ptbr", &kLexicon);
    put_text("cat's");
    EXPECT_EQ(lookup_all(0), 1);
    EXPECT_EQ(inp_text(), "cat's");
}

TEST_F(DictionaryLookup, MixedCaseTexts) {
    // Answers 1 when the text was split, 0 when there is nothing to split and -1 when the result
    // does not fit. In a run of capitals the last one starts the next word, so HTMLParser becomes
    // "HTML Parser". No lexicon is passed in, so "McDonald" is split here although a lookup leaves
    // it alone.
    struct Case {
        const char* word;
        int answer;
        const char* split;
    } const kCases[] = {
        {"PowerPoint", 1, "Power Point"}, {"HTMLParser", 1, "HTML Parser"}, {"iPhone", 1, "i Phone"},
        {"McDonald", 1, "Mc Donald"},     {"URLs", 0, nullptr},             {"URLs'", 0, nullptr},
        {"ABCDef", 1, "ABC Def"},         {"casa", 0, nullptr},             {"CASA", 0, nullptr},
        {"", 0, nullptr},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        char out[kSplitTextSize];
        ASSERT_EQ(split_mixed_case_text(c.word, out, sizeof out), c.answer);
        if (c.answer == 1) {
            EXPECT_STREQ(out, c.split);
        }
    }
    char small[6];
    // "Power Point" needs 12 bytes with its terminator, and the buffer has 6. "a B" needs 4, so a
    // size of 3 fails and 4 is just enough.
    EXPECT_EQ(split_mixed_case_text("PowerPoint", small, sizeof small), -1);
    EXPECT_EQ(split_mixed_case_text("aB", small, 3), -1);
    EXPECT_EQ(split_mixed_case_text("aB", small, 4), 1);
}

TEST_F(DictionaryLookup, MixedCaseWordsAreSplitUnlessKnown) {
    // The separator put into the stream is a quote, a space and a quote, where the text helper
    // writes a space alone.
    struct Case {
        const char* word;
        const char* after;
    } const kCases[] = {
        {"HTMLParser", "HTML' 'Parser"},
        {"McDonald", "McDonald"},       // a listed prefix before a capital
        {"PowerPoint", "PowerPoint"},   // known in row 1
        {"PowerPoints", "PowerPoints"}, // known without its s
        {"IPhone's", "IPhone's"},       // known without its 's
        {"URLs", "URLs"},               // nothing to split
        {"MacDonald", "Mac' 'Donald"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.word);
        make_engine("ptbr", &kLexicon);
        put_text(c.word);
        const bool split = std::strcmp(c.word, c.after) != 0;
        EXPECT_EQ(lookup_all(0), split ? 0 : 1);
        EXPECT_EQ(inp_text(), c.after);
        // A split counts as the lexicon's work even though no entry was found, and the mark goes
        // with a word that can be put back.
        EXPECT_EQ(out()->user_dict_applied[0], split ? 1 : 0);
        if (split) {
            EXPECT_EQ(put_back_all(0), 0);
            EXPECT_EQ(inp_text(), c.word);
        }
        expect_sound();
    }
    // Not for other volumes, not with the lexicon switched off, not in the
    // built-in language (its lexicon does not ask for it).
    make_engine("ptbr", &kLexicon);
    put_text("HTMLParser");
    // Row 1 and volume 1 help to decide about a split, but a lookup in volume 1 never makes one.
    EXPECT_EQ(lookup_all(1), 1);
    userDictSetBuiltin(ctx(), 0);
    EXPECT_EQ(lookup_all(0), 1);
    make_engine("ptbr", nullptr);
    put_text("HTMLParser");
    EXPECT_EQ(lookup_all(0), 1);
    EXPECT_EQ(inp_text(), "HTMLParser");
    // The dictionary in use knows words too: its volume 1, and a stem's
    // value in volume 0.
    make_engine("ptbr", &kLexicon);
    UserDictionary* d = active();
    // The key is in lower case and sits in volume 1, while the lookup is made in volume 0. The
    // entry keeps the word from being split, and its value does not reach the stream.
    ASSERT_EQ(d->update(1, "htmlparser", "-"), 0);
    put_text("HTMLParser");
    EXPECT_EQ(lookup_all(0), 1);
    EXPECT_EQ(inp_text(), "HTMLParser");
    EXPECT_EQ(engine->deleteDictionary(d), 0);
}

// Three keys let the search end at the first, the middle and the last entry. The misses are a
// prefix of a key, a word past the end, an empty row, a row out of range and no lexicon at all.
TEST(DictionaryLexicon, BisectionFindsEveryKey) {
    EXPECT_STREQ(lexicon_find(&kLexicon, 0, "casa"), "kaza");
    EXPECT_STREQ(lexicon_find(&kLexicon, 0, "rua"), "xua");
    EXPECT_STREQ(lexicon_find(&kLexicon, 0, "cat"), "`[kat]");
    EXPECT_EQ(lexicon_find(&kLexicon, 0, "cas"), nullptr);
    EXPECT_EQ(lexicon_find(&kLexicon, 0, "zzz"), nullptr);
    EXPECT_EQ(lexicon_find(&kLexicon, 2, "casa"), nullptr);
    EXPECT_EQ(lexicon_find(&kLexicon, 3, "casa"), nullptr);
    EXPECT_EQ(lexicon_find(nullptr, 0, "casa"), nullptr);
}

}  // namespace
}  // namespace lorvana
