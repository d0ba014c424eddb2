// The openers of annotations and of phonetic input that a case text cannot
// hold: the pair of second backquotes (value 84), which no reading of text
// produces, and a word with an accented letter after a glued annotation.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../program/stream_walk.h"
#include "context_globals.h"
#include "platform/region/region.h"
#include "procedure_test_support.h"
#include "rules/program/procedure_table.h"
#include "rules/runtime/edits/edit_primitives.h"
#include "rules/runtime/pointers/pta_primitives.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/ruvel_header.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"

namespace lorvana::test {
namespace {

constexpr std::uint8_t kSecondBackquote = 84;

class AnnotationOpeners : public ProcedureTest {
protected:
    void SetUp() override {
        ProcedureTest::SetUp();
        ASSERT_EQ(run(procedure_numbered("set_global_constants")), kProcedureSucceeded);
    }

    // The structure holds `text` (one unit per character of the engine's
    // character set) and nothing else, its first `pairs` units made second
    // backquotes; the input ends after it.
    void put(const char* text, int pairs = 0) {
        clear_stream_span(ctx_, kStreamInp, begin_sync(), end_sync());
        ASSERT_EQ(insert_stream_text(ctx_, kStreamInp, end_sync(), text), 1);
        if (pairs > 0) {
            const std::uint32_t from = place(0);
            const std::uint32_t to = place(pairs);
            lpta_rpta_loadp(ctx_, cell_at(from), cell_at(to));
            ASSERT_EQ(mark_s(ctx_, kStreamInp, 0, kSecondBackquote, 0), 0);
        }
        set_pointer(ctx_, global::input_end, place(static_cast<int>(std::string(text).size())));
        set_pointer(ctx_, global::input_start, begin_sync());
    }

    // The sync right after the k-th inp unit (the begin sync for 0).
    std::uint32_t place(int k) const {
        const int n = stream_count_of(ctx_);
        std::uint32_t u = begin_sync();
        for (int seen = 0; seen < k && u != end_sync();) {
            const std::uint32_t next = sync_view(u, n).fwd(kStreamInp);
            if (is_token(next)) {
                ++seen;
                u = token_right(next);
            } else {
                u = next;
            }
        }
        return u;
    }

    // A caller's pointer cell holding `sync`.
    void* cell_at(std::uint32_t sync) {
        void* c = region_address(caller_cell(kTypeUnitRef, 0));
        set_pointer_cell_unit(c, sync);
        return c;
    }
    static std::uint32_t word(void* c) { return region_value(c); }

    std::string inp() const { return stream_field_text(ctx_, kStreamInp, 0); }
};

TEST_F(AnnotationOpeners, IsSprKnowsThePhoneticInputOpenersAndNoAbbreviation) {
    struct Case {
        const char* text;
        int pairs;  // leading units made second backquotes
        bool holds;
        int end;  // units before the end it answers
    };
    const Case cases[] = {
        {"`[a", 0, true, 2},   // the backquote and the bracket
        {"``[a", 2, true, 3},  // the pair and the bracket
        {"``[a", 0, false, 0}, // two plain backquotes are no pair
        {"``a", 2, false, 0},  // the pair needs the bracket
        {"Dr", 0, false, 0},
        {"Sra", 0, false, 0},
    };
    for (const Case& c : cases) {
        put(c.text, c.pairs);
        void* at = cell_at(place(0));
        void* end = cell_at(place(1));
        EXPECT_EQ(run(procedure_numbered("is_spr"), {word(at), word(end)}),
                  c.holds ? kProcedureSucceeded : kProcedureFailed)
            << c.text << " " << c.pairs;
        EXPECT_EQ(pointer_cell_unit(end), place(c.holds ? c.end : 1)) << c.text << " " << c.pairs;
    }
}

TEST_F(AnnotationOpeners, ThePairOpensAnAnnotationAsTheBackquoteDoes) {
    stand_in_for(procedure_numbered("voice_anno"));
    put("``v1 x", 2);
    void* tok = cell_at(place(0));
    void* end = cell_at(0);
    ASSERT_EQ(run(procedure_numbered("process_annotation"), {word(tok), word(end)}), kProcedureSucceeded);
    ASSERT_EQ(stand_in().calls, 1);
    // Start, after the pair, after the letters and digits.
    ASSERT_EQ(stand_in().values.size(), 3u);
    EXPECT_EQ(static_cast<std::uint32_t>(stand_in().values[0]), place(0));
    EXPECT_EQ(static_cast<std::uint32_t>(stand_in().values[1]), place(2));
    EXPECT_EQ(static_cast<std::uint32_t>(stand_in().values[2]), place(4));
    EXPECT_EQ(pointer_cell_unit(end), place(4));
    EXPECT_EQ(inp(), "` ` v 1 ' ' x");  // no break before the space
}

// "`v1Olá": the voice annotation is taken, a break goes between it and
// the word, and the letters after the break are read as a word.
TEST_F(AnnotationOpeners, AGluedVoiceAnnotationIsBrokenOffTheWordAfterIt) {
    put("`v1Ol\xE1");
    void* tok = cell_at(place(0));
    void* end = cell_at(0);
    ASSERT_EQ(run(procedure_numbered("process_annotation"), {word(tok), word(end)}), kProcedureSucceeded);
    EXPECT_EQ(pointer_cell_unit(end), place(3));
    EXPECT_EQ(inp(), "` v 1 ' ' ' ' O l \xE1");

    // The readings of a run of letters other than a word decline it.
    stand_in().answer = kProcedureFailed;
    for (const std::uint32_t number :
         {procedure_numbered("process_final_parenthetical"), procedure_numbered("process_final_apostrophe"),
          procedure_numbered("monetary_exp"), procedure_numbered("abbreviation"),
          procedure_numbered("convert_roman_num"), procedure_numbered("acronym"),
          procedure_numbered("normalize_letters")}) {
        stand_in_for(number);
    }
    void* letters = cell_at(place(5));
    void* letters_end = cell_at(0);
    ASSERT_EQ(run(procedure_numbered("letter_sequence"), {word(letters), word(letters_end)}), kProcedureSucceeded);
    EXPECT_EQ(pointer_cell_unit(letters_end), place(8));
    EXPECT_EQ(short_of(global::token_class), 1);      // letters, which make words
    EXPECT_EQ(short_of(global::letter_seq_kind), 1);  // a word
}

}  // namespace
}  // namespace lorvana::test
