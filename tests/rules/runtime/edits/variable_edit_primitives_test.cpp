/*
 * Builds tokens and field marks from the raw bytes of a rule variable, then reads the stream back
 * to see what was stored. Each test sets lpta and rpta around a span, fills a Cell with a type tag
 * and a value, and passes the cell's bytes to the call under test. The trace tests check the line
 * that an insertion writes to a file named by the environment. Their insertions run in a child
 * process, and parent and child agree on the file through a second environment variable.
 */
#include "rules/runtime/edits/variable_edit_primitives.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "rules/program/stream_schema.h"
#include "rules/runtime/edits/insert_trace.h"
#include "rules/runtime/structure/ruvel.h"
#include "rules/runtime/structure/structure_edits.h"
#include "rules/runtime/structure_test_support.h"
#include "rules/runtime/structure/sync_mark.h"
#include "rules/runtime/test_language.h"
#include "rules/runtime/structure/unit_record.h"
#include "rules/runtime/values/value_text.h"

namespace lorvana {
namespace {

// Variable cells as the globals lay them out.
struct Cell {
    // The tag is in bytes 0-1. A short follows at 2 and a long at 4; a token variable has its
    // selector at 2 and its token data from 4 on.
    alignas(8) std::uint8_t bytes[64] = {};
    void set_short(std::int16_t type, std::int16_t v) {
        std::memcpy(bytes, &type, 2);
        std::memcpy(bytes + 2, &v, 2);
    }
    void set_long(std::int16_t type, std::int32_t v) {
        std::memcpy(bytes, &type, 2);
        std::memcpy(bytes + 4, &v, 4);
    }
    // A token variable of stream s made from a name value, selector k.
    void set_token(int s, std::uint32_t name, std::int16_t k) {
        // A token variable's tag is the stream number itself.
        const auto type = static_cast<std::int16_t>(s);
        std::memcpy(bytes, &type, 2);
        std::memcpy(bytes + 2, &k, 2);
        // The value is passed by pointer and type, so it must sit in an object of the width that
        // the name field's type calls for. Both widths are made and the type picks one.
        std::uint8_t b = static_cast<std::uint8_t>(name);
        std::int16_t w = static_cast<std::int16_t>(name);
        const std::int16_t t = program_streams()[s].fields[0].type;
        init_token_value(s, bytes + 4, TypedValue{t == kTypeByteEnum ? static_cast<void*>(&b) : &w, t, 0});
    }
    std::int16_t selector() const {
        std::int16_t k;
        std::memcpy(&k, bytes + 2, 2);
        return k;
    }
};

class VariableEdits : public testing::Test {
protected:
    void SetUp() override {
        sc.create();
        test::install_program_schema();
    }
    void TearDown() override { sc.destroy(); }
    RuleContext* ctx() { return sc.ctx; }
    std::uint32_t begin() { return ruvel_of(sc.ctx).begin_sync; }
    std::uint32_t end() { return ruvel_of(sc.ctx).end_sync; }
    // Covers the whole stream. An insertion over this span replaces what was there, so after
    // inserting 70 and then 2 only 2 is left.
    void span(int s) {
        ctx()->lpta = Pta{begin(), static_cast<std::uint8_t>(s), 0, kPtaResolved};
        ctx()->rpta = Pta{end(), static_cast<std::uint8_t>(s), 0, kPtaResolved};
    }
    // Each name is followed by a space, the last one too, so a single token 70 reads as "70 ".
    std::string names(int s) {
        std::string out;
        for (std::uint32_t t : test::stream_tokens(ctx(), s)) out += std::string(value_text(s, t, 0)) + " ";
        return out;
    }
    test::StructureContext sc;
};

TEST_F(VariableEdits, TokensFromEachKindOfVariable) {
    Cell shorty;
    shorty.set_short(kTypeInt16, 70);
    span(kStreamMs);
    EXPECT_EQ(insert_2ptv(ctx(), kStreamMs, shorty.bytes, 0), 0);  // same type: as it is
    EXPECT_EQ(names(kStreamMs), "70 ");
    Cell fixed;
    // Fixed values are scaled by 10000, so 25000 is 2.5.
    fixed.set_long(kTypeFixed, 25000);
    span(kStreamMs);
    EXPECT_EQ(insert_2ptv(ctx(), kStreamMs, fixed.bytes, 0), 0);  // converted: 2.5 -> 2
    EXPECT_EQ(names(kStreamMs), "2 ");

    // A token variable's field, taken as the name without conversion.
    Cell token;
    token.set_token(kStreamPhone, 5, 11);  // duration
    // Differs from the name 5, so that "9 " below can only come from the selected field.
    const std::int16_t duration = 9;
    program_streams()[kStreamPhone].setters[11](token.bytes + 4, &duration);
    span(kStreamMs);
    EXPECT_EQ(insert_2ptv(ctx(), kStreamMs, token.bytes, 0), 0);
    EXPECT_EQ(names(kStreamMs), "9 ");
    // The call puts the selector back to -1, which stands for the whole token, so a field has to
    // be selected again before each use.
    EXPECT_EQ(token.selector(), -1);
    // The whole token.
    token.set_token(kStreamPhone, 5, -1);
    span(kStreamPhone);
    EXPECT_EQ(insert_lv(ctx(), kStreamPhone, token.bytes, 0), 0);
    const std::vector<std::uint32_t> phones = test::stream_tokens(ctx(), kStreamPhone);
    ASSERT_EQ(phones.size(), 1u);
    // Compares the full unit size, so fields other than the name must have been copied too.
    EXPECT_EQ(std::memcmp(token_data(phones[0]), token.bytes + 4, program_streams()[kStreamPhone].unit_size), 0);
    EXPECT_EQ(ctx()->rpta.unit, end());
    EXPECT_EQ(test::validate_structure(ctx()), "");

    // Span not prepared: 1, and the selector is reset all the same.
    token.set_token(kStreamPhone, 5, 11);
    // With both pointers on one sync there is no span to insert into.
    ctx()->lpta = ctx()->rpta;
    EXPECT_EQ(insert_2ptv(ctx(), kStreamPhone, token.bytes, 0), 1);
    EXPECT_EQ(token.selector(), -1);
}

// Insertion converts the variable to the name's type, but marking wants the field's own type. A
// mismatch still answers 0 and leaves the field as it was, so the return value does not tell
// whether a mark was made.
TEST_F(VariableEdits, MarkingWithAVariableNeedsItsType) {
    span(kStreamPhone);
    Cell shorty;
    shorty.set_short(kTypeInt16, 0);
    ASSERT_EQ(insert_2ptv(ctx(), kStreamPhone, shorty.bytes, 0), 0);  // a byte name from a short: low byte
    // Puts the pointers around the new token. The three marks below share this span without
    // setting it again.
    span(kStreamPhone);
    shorty.set_short(kTypeInt16, 33);
    EXPECT_EQ(mark_v(ctx(), kStreamPhone, 11, shorty.bytes, 0), 0);   // duration is -4
    Cell fixed;
    fixed.set_long(kTypeFixed, 50000);
    EXPECT_EQ(mark_v(ctx(), kStreamPhone, 8, fixed.bytes, 0), 0);     // stress is -4, the variable -5: nothing
    const std::uint32_t t = test::stream_tokens(ctx(), kStreamPhone)[0];
    EXPECT_STREQ(value_text(kStreamPhone, t, 11), "33");
    EXPECT_STREQ(value_text(kStreamPhone, t, 8), "0");
    Cell token;
    token.set_token(kStreamPhone, 5, 1);  // class of a phone
    EXPECT_EQ(mark_v(ctx(), kStreamPhone, 1, token.bytes, 0), 0);
    // The expected class is read from the variable's own data, so the test holds no constant from
    // the phone table.
    EXPECT_EQ(read_field_value(program_streams()[kStreamPhone], 1, token_data(t)),
              read_field_value(program_streams()[kStreamPhone], 1, token.bytes + 4));
    EXPECT_EQ(token.selector(), -1);
}

// The type decides how the pointer is read: -3 keeps its sign as a word, while the byte 200 stays
// 200 and does not turn negative. A type it does not take, and a null pointer, give 0.
TEST(InsertTrace, ValuesByType) {
    std::int16_t w = -3;
    std::int32_t l = -70000;
    std::uint8_t b = 200;
    EXPECT_EQ(insert_trace_value(TypedValue{&w, kTypeInt16, 0}), -3);
    EXPECT_EQ(insert_trace_value(TypedValue{&w, kTypeWordEnum, 0}), -3);
    EXPECT_EQ(insert_trace_value(TypedValue{&l, kTypeInt32, 0}), -70000);
    EXPECT_EQ(insert_trace_value(TypedValue{&b, kTypeByteEnum, 0}), 200);
    EXPECT_EQ(insert_trace_value(TypedValue{&b, 4, 0}), 0);
    EXPECT_EQ(insert_trace_value(TypedValue{nullptr, kTypeInt16, 0}), 0);
}

// A file for the child process to write: made by the test, and named to
// the child (which runs the test body again) through the environment.
std::string trace_path() {
    // Found in the child, which inherits the parent's environment. The tests unset it at the end,
    // or the next one would be given a path already removed.
    if (const char* given = std::getenv("LORVANA_TEST_TAP_PATH")) return given;
    char path[] = "/tmp/lorvana_insert_tap_XXXXXX";
    // mkstemp writes the final name into the array, so it cannot be a string literal. Only the
    // name is needed, hence the close.
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    setenv("LORVANA_TEST_TAP_PATH", path, 1);
    return path;
}

// In a fresh process (the variable is read once per process): three
// insertions by variable, one refused.
[[noreturn]] void three_traced_insertions(const char* path) {
    // Has to come before the first insertion, which is when the variable is read.
    setenv("QLM_INSERT_TAP", path, 1);
    test::StructureContext sc;
    sc.create();
    test::install_program_schema();
    RuleContext* ctx = sc.ctx;
    Cell shorty;
    for (int i = 0; i < 3; ++i) {
        shorty.set_short(kTypeInt16, static_cast<std::int16_t>(10 * (i + 1)));
        ctx->lpta = Pta{ruvel_of(ctx).begin_sync, kStreamMs, 0, kPtaResolved};
        ctx->rpta = Pta{ruvel_of(ctx).end_sync, kStreamMs, 0, kPtaResolved};
        // Codes 3 and 4 tell which step failed; either one fails the parent's check for 0.
        if (insert_2ptv(ctx, kStreamMs, shorty.bytes, 0) != 0) std::_Exit(3);
    }
    ctx->lpta = ctx->rpta;
    if (insert_2ptv(ctx, kStreamMs, shorty.bytes, 0) != 1) std::_Exit(4);  // no span: no line
    // Unlike _Exit, exit flushes open stdio streams, so buffered lines would still reach the file.
    std::exit(0);
}

TEST(InsertTrace, OneLinePerInsertionWhileTheVariableNamesAFile) {
    // The threadsafe style starts the test program anew for the child, so nothing read earlier in
    // this process carries over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = trace_path();
    EXPECT_EXIT(three_traced_insertions(path.c_str()), testing::ExitedWithCode(0), "");
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // File and variable are cleaned up before the ASSERTs, which leave the test at once on
    // failure.
    std::remove(path.c_str());
    unsetenv("LORVANA_TEST_TAP_PATH");
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        int s = -1, k = 0, v = 0;
        long left = 0, right = 0;
        char tab;
        // rfind from position 0 is a prefix test. It also pins the first two tabs, which %c below
        // would accept as any character.
        ASSERT_EQ(lines[i].rfind("ins field 8\tkind -4\tvalue ", 0), 0u) << lines[i];
        // Eight conversions: three numbers, three separators and the two units.
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "ins field %d%ckind %d%cvalue %d%cbetween %ld %ld", &s, &tab, &k, &tab,
                              &v, &tab, &left, &right),
                  8);
        EXPECT_EQ(v, 10 * (i + 1));
        EXPECT_NE(left, 0);
        EXPECT_NE(right, 0);
    }
}

// An empty variable: nothing, and a value set after the first look is not
// read.
[[noreturn]] void untraced_insertions(const char* path) {
    setenv("QLM_INSERT_TAP", "", 1);
    test::StructureContext sc;
    sc.create();
    test::install_program_schema();
    Cell shorty;
    shorty.set_short(kTypeInt16, 5);
    sc.ctx->lpta = Pta{ruvel_of(sc.ctx).begin_sync, kStreamMs, 0, kPtaResolved};
    sc.ctx->rpta = Pta{ruvel_of(sc.ctx).end_sync, kStreamMs, 0, kPtaResolved};
    insert_2ptv(sc.ctx, kStreamMs, shorty.bytes, 0);
    // The insertion above has already made the one look, so this path comes too late.
    setenv("QLM_INSERT_TAP", path, 1);
    sc.ctx->lpta = Pta{ruvel_of(sc.ctx).begin_sync, kStreamMs, 0, kPtaResolved};
    insert_2ptv(sc.ctx, kStreamMs, shorty.bytes, 0);
    std::exit(0);
}

TEST(InsertTrace, NothingWithoutTheVariable) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = trace_path();
    EXPECT_EXIT(untraced_insertions(path.c_str()), testing::ExitedWithCode(0), "");
    std::ifstream in(path);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    unsetenv("LORVANA_TEST_TAP_PATH");
    EXPECT_EQ(all, "");
}

}  // namespace
}  // namespace lorvana
