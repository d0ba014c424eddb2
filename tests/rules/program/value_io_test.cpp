// Value I/O on logical files: read_tvar over engine text handed to
// "wordsin" (fields, quotes, escapes, numbers, bounded fields), and the
// printers writing on "sprout".
#include "rules/runtime/value_io/value_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/region/region.h"
#include "rules/runtime/language/language_streams.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/dictionaries/stream_text.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/structure/unit_record.h"
#include "started_context.h"

namespace lorvana {
namespace {

// A token variable's cell of stream s in the region: {type, field
// selector -1, unit data}.
class TokenCell {
public:
    explicit TokenCell(int s) : s_(s) {
        cell_ = static_cast<std::uint8_t*>(region_calloc(1, 4 + stream_descriptor(s).unit_size + 4));
        const auto type = static_cast<std::int16_t>(s);
        const std::int16_t whole = -1;
        std::memcpy(cell_, &type, 2);
        std::memcpy(cell_ + 2, &whole, 2);
    }
    ~TokenCell() { region_free(cell_); }
    TokenCell(const TokenCell&) = delete;
    TokenCell& operator=(const TokenCell&) = delete;

    void* cell() const { return cell_; }
    std::int16_t selector() const {
        std::int16_t v;
        std::memcpy(&v, cell_ + 2, 2);
        return v;
    }
    void select(std::int16_t field) { std::memcpy(cell_ + 2, &field, 2); }
    std::int64_t name() const { return read_field_value(stream_descriptor(s_), 0, cell_ + 4); }
    // The value name of `name` for an enumerated stream.
    std::string name_text() const {
        const char* n = field_value_name(stream_descriptor(s_).fields[0], name());
        return n != nullptr ? n : "?";
    }

private:
    int s_;
    std::uint8_t* cell_;
};

class ValueIO : public test::StartedContext {
protected:
    int wordsin() const { return row("wordsin"); }
    int sprout() const { return row("sprout"); }
    // New text, and the rest of the line in hand dropped as a restart does.
    void hand_in(const char* text) {
        ASSERT_EQ(setBufferText(input_pair(), text), 1);
        clearLogicalFileBuffer(ctx_, wordsin());
    }

    // Every inp value read until the input ends (at most 50).
    std::vector<std::string> read_inp() {
        TokenCell v(kStreamInp);
        std::vector<std::string> values;
        while (values.size() < 50 && read_tvar(ctx_, wordsin(), v.cell()) == 0) {
            values.push_back(v.name_text());
            EXPECT_EQ(v.selector(), -1);
        }
        return values;
    }
};

using Values = std::vector<std::string>;

TEST_F(ValueIO, InpReadsEveryCharacterThenTheLinesBlank) {
    hand_in("abc");
    EXPECT_EQ(read_inp(), (Values{"a", "b", "c", " "}));
    hand_in("o\xE9 \nx");
    EXPECT_EQ(read_inp(), (Values{"o", "\xE9", " ", "x", " "}));
}

struct InpCase {
    const char* text;
    Values values;     // read before the first answer of 1
    Values after;      // read after that answer, to the end
};

TEST_F(ValueIO, InpQuotesAndEscapes) {
    const InpCase cases[] = {
        // A run between two "|" is one field: a value when it is a name.
        {"|GAP|a", {"GAP", "a", " "}, {}},
        {"|ab|c", {}, {"c", " "}},
        {"||c", {}, {"c", " "}},
        // Octal and hexadecimal escapes; \| \\ and "\ " quote a character.
        {"\\101\\x41\\x4a", {"A", "A", "J", " "}, {}},
        // The escaped blank ends the line: no second blank is added.
        {"\\|\\\\\\ ", {"|", "\\", " "}, {}},
        // \b is the backspace, no inp value; the field is consumed.
        {"\\bz", {}, {"z", " "}},
        // An x with no digit is 0: the end of the field, as at the end.
        {"\\xq", {}, {"q", " "}},
    };
    for (const InpCase& c : cases) {
        SCOPED_TRACE(c.text);
        hand_in(c.text);
        EXPECT_EQ(read_inp(), c.values);
        EXPECT_EQ(read_inp(), c.after);
    }
}

TEST_F(ValueIO, EscapesYieldTheirCharacters) {
    struct Case {
        const char* text;  // what follows the backslash
        std::int32_t value;
        int next;          // the character read after it
    };
    const Case cases[] = {
        {"a", 7, ' '},  {"b", 8, ' '},   {"f", 12, ' '},   {"n", 10, ' '},  {"r", 13, ' '},
        {"t", 9, ' '},  {"v", 11, ' '},  {"101x", 65, 'x'}, {"7", 7, ' '},  {"x41g", 65, 'g'},
        {"XfF", 255, ' '}, {"xg", 0, 'g'}, {"|", '|', ' '},  {"q", 'q', ' '}, {"400", 256, ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        hand_in(c.text);
        EXPECT_EQ(read_escape(ctx_, wordsin()), c.value);
        EXPECT_EQ(readLogicalFileChar(ctx_, wordsin()), c.next);
    }
    hand_in("");
    EXPECT_EQ(read_escape(ctx_, wordsin()), -1);  // the end of the input
}

TEST_F(ValueIO, AnEscapedNewlineIsAFieldNotALineEnd) {
    char field[kFieldChars + 1];
    std::int32_t length = -5;
    hand_in("\\na");
    EXPECT_EQ(read_field(ctx_, kStreamInp, wordsin(), field, &length), '\n');
    EXPECT_EQ(length, 1);
    EXPECT_STREQ(field, "\n");
    // inp has no newline value: read_tvar answers 1 and goes on after it.
    hand_in("\\na");
    EXPECT_EQ(read_inp(), Values{});
    EXPECT_EQ(read_inp(), (Values{"a", " "}));
}

struct NumberCase {
    const char* text;
    std::vector<std::int64_t> values;  // read before the first answer of 1
};

// word's `name` is a 16-bit integer: blank-separated numbers.
TEST_F(ValueIO, IntegerFieldsAreSignedDigits) {
    const NumberCase cases[] = {
        {"-12", {-12}},
        {"+", {0}},
        {"-", {0}},
        {"1a 5", {}},
        {"  7   8\n\n9", {7, 8, 9}},
        {"'1 2' 3", {}},  // quotes group blanks: "1 2" is no number
        {"'12' 3", {12, 3}},
        {"'' 3", {}},  // an empty field is no number
        {"70000", {70000 - 65536}},  // the low 16 bits
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        hand_in(c.text);
        TokenCell v(kStreamWord);
        std::vector<std::int64_t> values;
        while (values.size() < 10 && read_tvar(ctx_, wordsin(), v.cell()) == 0) values.push_back(v.name());
        EXPECT_EQ(values, c.values);
    }
}

// A field longer than the field buffer is consumed and refused; nothing is
// written past the 40 bytes (the address sanitizer watches the buffer).
TEST_F(ValueIO, LongFieldsAreRefusedWithoutOverflow) {
    const std::string forty(40, '1');
    const std::string thirty_nine(39, '1');
    std::vector<char> field(kFieldChars + 1);  // exactly the reader's buffer, on the heap
    std::int32_t length = 0;
    hand_in((forty + " 5").c_str());
    EXPECT_EQ(read_field(ctx_, kStreamWord, wordsin(), field.data(), &length), ' ');
    EXPECT_EQ(length, -1);
    EXPECT_EQ(std::string(field.data()), thirty_nine);
    EXPECT_EQ(read_field(ctx_, kStreamWord, wordsin(), field.data(), &length), ' ');
    EXPECT_EQ(length, 1);
    EXPECT_STREQ(field.data(), "5");

    TokenCell w(kStreamWord);
    hand_in((forty + " 5").c_str());
    EXPECT_EQ(read_tvar(ctx_, wordsin(), w.cell()), 1);
    EXPECT_EQ(read_tvar(ctx_, wordsin(), w.cell()), 0);
    EXPECT_EQ(w.name(), 5);
    hand_in((std::string(39, '0') + "7").c_str());  // 40 characters, however small
    EXPECT_EQ(read_tvar(ctx_, wordsin(), w.cell()), 1);
    hand_in((std::string(38, '0') + "7").c_str());  // 39 fit
    EXPECT_EQ(read_tvar(ctx_, wordsin(), w.cell()), 0);
    EXPECT_EQ(w.name(), 7);

    // Quoted inp text: a run longer than the buffer reads as no value.
    hand_in(("|" + std::string(60, 'a') + "|b").c_str());
    EXPECT_EQ(read_inp(), Values{});
    EXPECT_EQ(read_inp(), (Values{"b", " "}));
}

TEST_F(ValueIO, AStopRequestOrAVariableThatIsNoTokenReadsNothing) {
    TokenCell v(kStreamInp);
    hand_in("ab");
    ioSetStopRequest(ctx_, 1);
    EXPECT_EQ(read_tvar(ctx_, wordsin(), v.cell()), 1);
    ioSetStopRequest(ctx_, 0);
    EXPECT_EQ(read_inp(), (Values{"b", " "}));

    hand_in("ab");
    v.select(0);  // a field selected: no room for a unit
    EXPECT_EQ(read_tvar(ctx_, wordsin(), v.cell()), 1);
    EXPECT_EQ(v.selector(), -1);
    std::int16_t number[4] = {kTypeInt16, 0, 0, 0};
    EXPECT_EQ(read_tvar(ctx_, wordsin(), number), 1);
    EXPECT_EQ(number[1], 0);
    // A row that is no row ends the input.
    EXPECT_EQ(read_tvar(ctx_, 40, v.cell()), 1);
    EXPECT_EQ(read_inp(), (Values{"a", "b", " "}));
}

TEST_F(ValueIO, ReadingStoresTheNamesFeatures) {
    TokenCell v(kStreamInp);
    hand_in("A");
    ASSERT_EQ(read_tvar(ctx_, wordsin(), v.cell()), 0);
    // Field 1 is letcase: "upper" for A, from the inp feature row.
    const FieldDescriptor& letcase = stream_descriptor(kStreamInp).fields[1];
    const std::int64_t value = read_field_value(stream_descriptor(kStreamInp), 1, static_cast<std::uint8_t*>(v.cell()) + 4);
    EXPECT_STREQ(field_value_name(letcase, value), "upper");
}

TEST_F(ValueIO, PrintVarWritesEachKindOfValue) {
    struct Cell {
        std::int16_t type;
        std::int16_t second;
        std::int32_t word;
    };
    TokenCell a(kStreamInp);
    hand_in("a");
    ASSERT_EQ(read_tvar(ctx_, wordsin(), a.cell()), 0);
    const struct {
        Cell cell;
        const char* text;
    } cases[] = {
        {{kTypeInt16, -5, 0}, "-5"},
        {{kTypeInt16, 255, 0}, "255"},
        {{kTypeInt32, 0, -70000}, "-70000"},
        {{kTypeUnitRef, 0, 0}, "NULL"},
        {{kTypeUnitRef, 0, 1}, "dangling"},
        {{kTypeFixed, 0, 25000}, ""},
    };
    for (const auto& c : cases) {
        Cell cell = c.cell;
        print_var(ctx_, sprout(), &cell);
        EXPECT_EQ(take_output(input_pair()), c.text);
    }
    // A unit reference prints the unit's number: the begin sync is 1.
    Cell begin{kTypeUnitRef, 0, static_cast<std::int32_t>(first_sync(ctx_))};
    print_var(ctx_, sprout(), &begin);
    EXPECT_EQ(take_output(input_pair()), "1");

    a.select(0);
    print_var(ctx_, sprout(), a.cell());
    EXPECT_EQ(a.selector(), -1);
    print_var(ctx_, sprout(), a.cell());  // the whole token: empty text
    a.select(255);
    print_var(ctx_, sprout(), a.cell());  // nothing
    EXPECT_EQ(take_output(input_pair()), "a");
    EXPECT_EQ(print_lit(ctx_, sprout(), "literal"), 1);
    EXPECT_EQ(take_output(input_pair()), "literal");
    EXPECT_EQ(print_lit(ctx_, row("prmout"), "x"), 0);  // closed
}

TEST_F(ValueIO, TokenFieldTextOfNoStreamOrFieldIsEmpty) {
    TokenCell a(kStreamInp);
    char text[16] = "junk";
    token_field_text(static_cast<std::uint8_t*>(a.cell()) + 4, kStreamInp, 0, text, sizeof text);
    EXPECT_STREQ(text, "GAP");
    const struct {
        int s, k;
    } none[] = {{-1, 0}, {9, 0}, {kStreamInp, -1}, {kStreamInp, 99}};
    for (const auto& c : none) {
        std::strcpy(text, "junk");
        token_field_text(static_cast<std::uint8_t*>(a.cell()) + 4, c.s, c.k, text, sizeof text);
        EXPECT_STREQ(text, "");
    }
}

TEST_F(ValueIO, PrintStreamWritesTextsAndErasesTheLastSeparator) {
    ASSERT_EQ(insert_stream_text(ctx_, kStreamInp, last_sync(ctx_), "abc"), 1);
    print_stream_units(ctx_, sprout(), first_sync(ctx_), 0, kStreamInp, 0, ",");
    EXPECT_EQ(take_output(input_pair()), "a,b,c,\b ");
    // The primitive prints between the two stream pointers.
    ctx_->lpta = Pta{first_sync(ctx_), kStreamInp, 0, kPtaResolved};
    ctx_->rpta = Pta{last_sync(ctx_), kStreamInp, 0, kPtaResolved};
    print_stream(ctx_, sprout(), kStreamInp, 0, "+");
    EXPECT_EQ(take_output(input_pair()), "a+b+c+\b ");
    print_stream(ctx_, sprout(), kStreamInp, 0, "");
    EXPECT_EQ(take_output(input_pair()), "abc");
    // Up to a sync: the units before it.
    const int n = stream_count_of(ctx_);
    const std::uint32_t after_a = token_right(sync_view(first_sync(ctx_), n).fwd(kStreamInp));
    print_stream_units(ctx_, sprout(), first_sync(ctx_), after_a, kStreamInp, 0, "--");
    EXPECT_EQ(take_output(input_pair()), "a--\b\b  ");
    // A separator longer than the printer's line is cut.
    const std::string long_separator(100, '.');
    print_stream_units(ctx_, sprout(), first_sync(ctx_), after_a, kStreamInp, 0, long_separator.c_str());
    const std::string out = take_output(input_pair());
    EXPECT_EQ(out.substr(0, 80), "a" + std::string(78, '.') + "\b");
}

TEST_F(ValueIO, OpeningPrimitivesOpenByRow) {
    EXPECT_EQ(open_input(ctx_, wordsin()), 1);  // open already: nothing changes
    LogicalDevice buffer = text_buffer_device();
    TextBuffer* sink = textbuf_create(0);
    ASSERT_EQ(assignOutputFile(ctx_, "buffer", row("prmout"), &buffer, sink, 0), 1);
    EXPECT_EQ(open_output(ctx_, row("prmout")), 1);
    EXPECT_EQ(logical_files_of(ctx_)->rows[row("prmout")].state, kFileOutput);
    EXPECT_EQ(rule_state_of(ctx_).abort_flag.load(), 0);
    // Without any landing the abort only sets the flag.
    EXPECT_EQ(open_input(ctx_, row("sprout")), 1);
    EXPECT_NE(rule_state_of(ctx_).abort_flag.load(), 0);
    unassignAllFiles(ctx_, row("prmout"), 0);
    textbuf_free(sink);
}

}  // namespace
}  // namespace lorvana
