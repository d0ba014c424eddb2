// TextBuffer: capacities, overwrite and insert puts, the cursor, deletion,
// copying out, a put that cannot grow, and puts of the buffer's own text.
#include "rules/runtime/logical_files/text_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/mailbox_test_support.h"
#include "platform/region/region.h"

namespace lorvana {
namespace {

// Built by length, so zero bytes inside the text are kept.
std::string text_of(const TextBuffer* b) { return std::string(b->characters, b->length); }

// Every public operation leaves these true.
void expect_sound(const TextBuffer* b) {
    // The terminator is not counted in length, which is why capacity must be strictly greater: 16
    // bytes hold at most 15 characters.
    EXPECT_EQ(b->characters[b->length], '\0');
    EXPECT_EQ(b->capacity % 16, 0u);
    EXPECT_GT(b->capacity, b->length);
    EXPECT_LE(b->position, b->length);
}

// A buffer holding `text`, with the position at `position`.
class Filled {
public:
    // A position of -1 leaves the cursor at the end of the text.
    explicit Filled(const char* text, std::int32_t position = -1) : b_(textbuf_create(0)) {
        // EXPECT because the fatal ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_NE(b_, nullptr);
        EXPECT_EQ(textbuf_put_string(b_, text, 0), 1);
        textbuf_set_position(b_, -1);
        // The move is relative to the end: position 2 in "abcdef" is a move of 2 - 6 = -4. The
        // cast keeps the subtraction signed.
        if (position >= 0) textbuf_move(b_, position - static_cast<std::int32_t>(b_->length));
    }
    ~Filled() { textbuf_free(b_); }
    // The destructor frees the buffer, so a copy would free it twice.
    Filled(const Filled&) = delete;
    Filled& operator=(const Filled&) = delete;
    TextBuffer* operator->() const { return b_; }
    TextBuffer* get() const { return b_; }

private:
    TextBuffer* b_;
};

// The hint counts characters without the terminator: 15 needs 16 bytes and gets 16, while 16 needs
// 17 and gets 32. A hint of -1 is treated like 0.
TEST(TextBuffer, CreateRoundsTheHintUpToTheNextSixteen) {
    struct Case {
        std::int32_t hint;
        std::uint32_t capacity;  // 0: no buffer
    };
    const Case cases[] = {
        {0, 16}, {-1, 16}, {1, 16}, {15, 16}, {16, 32}, {31, 32}, {100, 112},
        // Taken as unsigned, these sums wrap to 0.
        {-16, 0}, {-2, 0},
    };
    for (const Case& c : cases) {
        // Taken before the create and checked after the free, so it brackets what one case
        // allocates.
        test::Baseline baseline;
        TextBuffer* b = textbuf_create(c.hint);
        if (c.capacity == 0) {
            EXPECT_EQ(b, nullptr) << "hint " << c.hint;
        } else {
            ASSERT_NE(b, nullptr) << "hint " << c.hint;
            EXPECT_EQ(b->capacity, c.capacity) << "hint " << c.hint;
            EXPECT_EQ(textbuf_length(b), 0u);
            EXPECT_EQ(b->position, 0u);
            expect_sound(b);
        }
        EXPECT_EQ(textbuf_free(b), nullptr);
        baseline.check();
    }
    EXPECT_EQ(textbuf_free(nullptr), nullptr);
}

TEST(TextBuffer, GrowsOnlyWhenTheTerminatorNoLongerFits) {
    Filled b("");
    // Fifteen characters and the terminator fill the 16 bytes exactly; the sixteenth character
    // needs a 17th byte.
    for (int i = 0; i < 15; ++i) ASSERT_EQ(textbuf_put_char(b.get(), 'a' + i, 0), 1);
    EXPECT_EQ(b->capacity, 16u);
    EXPECT_EQ(textbuf_put_char(b.get(), 'p', 0), 1);
    EXPECT_EQ(b->capacity, 32u);
    EXPECT_EQ(text_of(b.get()), "abcdefghijklmnop");
    expect_sound(b.get());
    // Clearing keeps the storage: a buffer never shrinks.
    textbuf_clear(b.get());
    EXPECT_EQ(b->capacity, 32u);
    EXPECT_EQ(text_of(b.get()), "");
    expect_sound(b.get());
}

// With a last argument of 0 the put writes over the text from the position on. The length becomes
// the larger of the old length and position plus count: 1 + 3 = 4 for "ab", but still 6 for
// "abcdef". The position ends after the last byte written.
TEST(TextBuffer, OverwritePutsReplaceAndExtend) {
    {
        // A three-byte string at position 1 of "ab": keeps 'a', replaces
        // 'b' and runs two past the end.
        Filled b("ab", 1);
        EXPECT_EQ(textbuf_put_string(b.get(), "xyz", 0), 1);
        EXPECT_EQ(text_of(b.get()), "axyz");
        EXPECT_EQ(b->position, 4u);
        expect_sound(b.get());
    }
    {
        // Inside the text nothing grows.
        Filled b("abcdef", 1);
        EXPECT_EQ(textbuf_put_string(b.get(), "XY", 0), 1);
        EXPECT_EQ(textbuf_put_char(b.get(), 'Z', 0), 1);
        EXPECT_EQ(text_of(b.get()), "aXYZef");
        EXPECT_EQ(b->position, 4u);
        expect_sound(b.get());
    }
}

// With a last argument of 1 the length grows by the full count, and the position ends after the
// inserted text.
TEST(TextBuffer, InsertPutsShiftTheRestRight) {
    {
        Filled b("ab", 0);
        EXPECT_EQ(textbuf_put_char(b.get(), 'c', 1), 1);
        EXPECT_EQ(text_of(b.get()), "cab");
        EXPECT_EQ(b->position, 1u);
        expect_sound(b.get());
    }
    {
        Filled b("abcdef", 2);
        // 6 + 16 = 22 characters need 23 bytes, so the capacity goes from 16 to 32, and the
        // position from 2 to 18.
        EXPECT_EQ(textbuf_put_string(b.get(), "0123456789ABCDEF", 1), 1);  // grows
        EXPECT_EQ(text_of(b.get()), "ab0123456789ABCDEFcdef");
        EXPECT_EQ(b->position, 18u);
        EXPECT_EQ(b->capacity, 32u);
        expect_sound(b.get());
        // An empty insert changes nothing.
        EXPECT_EQ(textbuf_put_string(b.get(), "", 1), 1);
        EXPECT_EQ(b->position, 18u);
        EXPECT_EQ(b->length, 22u);
    }
}

TEST(TextBuffer, NumbersAndBuffersArePutLikeStrings) {
    Filled b("[]", 1);
    // The lowest 32-bit value, written as a difference because 2147483648 does not fit an int. Its
    // negation does not fit either, so the digits cannot come from simply flipping the sign.
    EXPECT_EQ(textbuf_put_number(b.get(), -2147483647 - 1, 1), 1);
    EXPECT_EQ(text_of(b.get()), "[-2147483648]");
    // A source buffer is put by its length, zero bytes included.
    Filled source("xy");
    ASSERT_EQ(textbuf_put_char(source.get(), '\0', 0), 1);
    ASSERT_EQ(textbuf_put_char(source.get(), 'z', 0), 1);
    textbuf_set_position(b.get(), -1);
    EXPECT_EQ(textbuf_put_buffer(b.get(), source.get(), 0), 1);
    // The explicit 17 is needed because the zero byte would otherwise end the string at 15.
    EXPECT_EQ(text_of(b.get()), std::string("[-2147483648]xy\0z", 17));
    EXPECT_EQ(b->position, 17u);
    expect_sound(b.get());
}

TEST(TextBuffer, PutsOfItsOwnTextSurviveGrowth) {
    {
        // Inserting the whole text into itself grows the storage, which may
        // move it.
        Filled b("0123456789", 4);
        // The source is the buffer being changed: 20 characters do not fit 16 bytes, and the shift
        // moves part of the source as well. The result must be built from the text as it was
        // before the put.
        EXPECT_EQ(textbuf_put_buffer(b.get(), b.get(), 1), 1);
        EXPECT_EQ(text_of(b.get()), "0123" "0123456789" "456789");
        EXPECT_EQ(b->position, 14u);
        expect_sound(b.get());
    }
    {
        Filled b("0123456789", 6);
        // Writing starts at 6 while bytes 6 to 9 are still to be read as source, so a plain
        // forward copy would pick up its own output.
        EXPECT_EQ(textbuf_put_buffer(b.get(), b.get(), 0), 1);
        EXPECT_EQ(text_of(b.get()), "012345" "0123456789");
        expect_sound(b.get());
    }
    {
        // A tail of the text that straddles the position.
        Filled b("abcdefghijklmno", 5);
        // The source starts at 3, before the insert position 5. The shift leaves "de" in place and
        // moves the rest 12 to the right, so the source ends up in two pieces.
        EXPECT_EQ(textbuf_put_string(b.get(), textbuf_data(b.get()) + 3, 1), 1);
        EXPECT_EQ(text_of(b.get()), "abcde" "defghijklmno" "fghijklmno");
        expect_sound(b.get());
    }
}

TEST(TextBuffer, APutThatCannotGrowChangesNothing) {
    Filled b("0123456789abcde", 15);  // full: capacity 16, length 15
    ASSERT_EQ(b->capacity, 16u);
    // Both buffers are made before the drought, since making one allocates.
    Filled mid("0123456789abcde", 3);
    test::ArenaDrought drought;
    EXPECT_EQ(textbuf_put_char(b.get(), 'x', 0), 0);
    EXPECT_EQ(textbuf_put_string(b.get(), "xy", 0), 0);
    // An insert in the middle needs room just like a put at the end, and must not have shifted
    // anything before it finds there is none.
    EXPECT_EQ(textbuf_put_char(mid.get(), 'x', 1), 0);
    EXPECT_EQ(textbuf_put_string(mid.get(), "xy", 1), 0);
    EXPECT_EQ(textbuf_put_number(mid.get(), 7, 1), 0);
    EXPECT_EQ(textbuf_put_buffer(mid.get(), mid.get(), 1), 0);
    for (const Filled* f : {&b, &mid}) {
        EXPECT_EQ(text_of(f->get()), "0123456789abcde");
        EXPECT_EQ((*f)->capacity, 16u);
        expect_sound(f->get());
    }
    EXPECT_EQ(b->position, 15u);
    EXPECT_EQ(mid->position, 3u);
    // What fits the storage still works.
    EXPECT_EQ(textbuf_put_char(mid.get(), 'X', 0), 1);
    EXPECT_EQ(text_of(mid.get()), "012X456789abcde");
    // Shows that the drought was still on during the put above.
    EXPECT_EQ(textbuf_create(0), nullptr);
    drought.end();
    test::Baseline baseline;
    // The failed puts leave the buffer usable: once memory is back, the same put grows it.
    ASSERT_EQ(textbuf_put_char(b.get(), 'x', 0), 1);
    EXPECT_EQ(text_of(b.get()), "0123456789abcdex");
}

TEST(TextBuffer, ACreateThatFailsHalfwayLeavesNothing) {
    test::Baseline baseline;
    // A hole of one 48-byte block: room for the record, none for its text.
    void* hole = region_malloc(sizeof(TextBuffer));
    ASSERT_NE(hole, nullptr);
    {
        test::ArenaDrought drought;
        region_free(hole);
        // Taken after the hole is freed, so equal figures mean that the record was given back when
        // its text could not be had.
        const ArenaCensus before = arena_census();
        EXPECT_EQ(textbuf_create(0), nullptr);
        const ArenaCensus after = arena_census();
        EXPECT_EQ(after.used_bytes, before.used_bytes);
        EXPECT_EQ(after.free_bytes, before.free_bytes);
        // The hole is really usable for the record alone.
        hole = region_malloc(sizeof(TextBuffer));
        EXPECT_NE(hole, nullptr);
        region_free(hole);
    }
    // Checked outside the block, after the drought's destructor has run.
    baseline.check();
}

// Moves are relative and answer the new position, held between 0 and the length: 3 - 5 gives 0 and
// 3 + 5 gives 4. The extreme distances check that the sum does not wrap round.
TEST(TextBuffer, TheCursorStopsAtBothEnds) {
    Filled b("abcd", 3);
    EXPECT_EQ(textbuf_move(b.get(), -5), 0u);
    textbuf_move(b.get(), 3);
    EXPECT_EQ(textbuf_move(b.get(), 5), 4u);
    EXPECT_EQ(textbuf_at_end(b.get()), 1);
    EXPECT_EQ(textbuf_move(b.get(), -2147483647 - 1), 0u);
    EXPECT_EQ(textbuf_at_end(b.get()), 0);
    EXPECT_EQ(textbuf_move(b.get(), 2147483647), 4u);
    EXPECT_EQ(textbuf_set_position(b.get(), 0), 0u);
    EXPECT_EQ(textbuf_set_position(b.get(), -1), 4u);
    // Beyond the end stops at the end.
    EXPECT_EQ(textbuf_set_position(b.get(), 9), 4u);
    EXPECT_EQ(textbuf_set_position(b.get(), 2), 2u);
}

TEST(TextBuffer, ReadsByIndexAndAtTheCursor) {
    Filled b("ab\xE9", 0);
    EXPECT_EQ(textbuf_char_at(b.get(), 2), 0xE9);  // unsigned
    EXPECT_EQ(textbuf_char_at(b.get(), 3), 0);     // the terminator
    // An index outside the text answers 0, as the terminator does, so 0 alone does not tell the
    // two apart.
    EXPECT_EQ(textbuf_char_at(b.get(), 4), 0);
    EXPECT_EQ(textbuf_char_at(b.get(), -1), 0);
    // The last argument says whether the cursor advances after the read.
    EXPECT_EQ(textbuf_read_char(b.get(), 0), 'a');
    EXPECT_EQ(b->position, 0u);
    EXPECT_EQ(textbuf_read_char(b.get(), 1), 'a');
    EXPECT_EQ(textbuf_read_char(b.get(), 1), 'b');
    EXPECT_EQ(textbuf_read_char(b.get(), 1), 0xE9);
    EXPECT_EQ(textbuf_read_char(b.get(), 1), 0);  // at the end it stays
    EXPECT_EQ(b->position, 3u);
}

// The position and the capacity stay put; only what follows the cursor moves left. Deleting 3 at 2
// in "abcdef" brings 'f' from 5 to 2 and leaves a length of 3. At the end there is nothing to
// delete.
TEST(TextBuffer, DeleteRemovesAtTheCursor) {
    struct Case {
        const char* text;
        std::int32_t position;
        std::uint32_t count;
        const char* left;
    };
    const Case cases[] = {
        {"abcdef", 2, 10, "ab"},   // more than follows: cut at the position
        {"abcdef", 2, 4, "ab"},    // exactly what follows
        {"abcdef", 2, 3, "abf"},
        {"abcdef", 2, 0, "abcdef"},
        {"abcdef", 6, 1, "abcdef"},
        {"abcdef", 0, 1, "bcdef"},
    };
    for (const Case& c : cases) {
        Filled b(c.text, c.position);
        textbuf_delete(b.get(), c.count);
        EXPECT_EQ(text_of(b.get()), c.left) << c.position << " " << c.count;
        EXPECT_EQ(b->position, static_cast<std::uint32_t>(c.position));
        EXPECT_EQ(b->capacity, 16u);
        expect_sound(b.get());
    }
}

// The count leaves out the terminator, so the target needs room for one byte more. A start equal
// to the length is allowed and gives an empty string; one beyond it, or a negative one, is
// refused.
TEST(TextBuffer, CopyOutWritesTheTerminatorAfterWhatItCopied) {
    struct Case {
        std::int32_t start;
        std::uint32_t count;
        const char* expected;  // null: refused
        std::size_t written;   // bytes, terminator included
    };
    const Case cases[] = {
        {0, 3, "abc", 4}, {4, 10, "ef", 3}, {6, 5, "", 1}, {2, 0, "", 1},
        {7, 1, nullptr, 0}, {-1, 1, nullptr, 0},
    };
    Filled b("abcdef");
    for (const Case& c : cases) {
        char out[16];
        // The filler shows which bytes were left untouched.
        std::memset(out, '#', sizeof out);
        char* const answer = textbuf_copy_out(b.get(), c.start, out, c.count);
        if (c.expected == nullptr) {
            EXPECT_EQ(answer, nullptr) << c.start;
            EXPECT_EQ(out[0], '#');
            continue;
        }
        EXPECT_EQ(answer, out);
        EXPECT_STREQ(out, c.expected) << c.start;
        EXPECT_EQ(out[c.written], '#') << "wrote past the terminator from " << c.start;
    }
}

}  // namespace
}  // namespace lorvana
